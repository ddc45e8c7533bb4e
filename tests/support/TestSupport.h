#pragma once
// Fixtures shared by the tests: a temporary folder that also serves as XDG_CONFIG_HOME, a
// scripted message box, a recorded end of the process and a recording main view.
#include "engine/GameState.h"
#include "engine/RecordingView.h"
#include "platform/Ports.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

namespace quib::test {

// A fresh temporary folder, removed at the end; XDG_CONFIG_HOME points into it so the tests
// never touch the real settings file.
class TempDir {
public:
    TempDir() {
        std::random_device rd;
        path_ = std::filesystem::temp_directory_path() /
                ("quibtest-" + std::to_string(rd()) + std::to_string(rd()));
        std::filesystem::create_directories(path_ / "config");
        oldConfig_ = std::getenv("XDG_CONFIG_HOME") ? std::getenv("XDG_CONFIG_HOME") : "";
        setenv("XDG_CONFIG_HOME", (path_ / "config").c_str(), 1);
    }
    ~TempDir() {
        if (oldConfig_.empty())
            unsetenv("XDG_CONFIG_HOME");
        else
            setenv("XDG_CONFIG_HOME", oldConfig_.c_str(), 1);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }
    // DataPath form of a subfolder: UTF-8 ending in "\".
    std::string DataPath(const std::string& sub = "") const {
        auto p = sub.empty() ? path_ : path_ / sub;
        std::filesystem::create_directories(p);
        return p.string() + "\\";
    }

private:
    std::filesystem::path path_;
    std::string oldConfig_;
};

inline std::vector<std::uint8_t> ReadBytes(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteBytes(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <std::size_t N>
std::vector<std::uint8_t> ToVector(const std::array<std::uint8_t, N>& a) {
    return {a.begin(), a.end()};
}

// Records every message box and answers from a script (OK for OK boxes; Yes/No as scripted,
// Yes when the script is empty).
// A random port that hands out the values given, then 0.
struct ScriptedRandom : RandomPort {
    std::deque<double> values;
    double Next01() override {
        if (values.empty())
            return 0.0;
        double v = values.front();
        values.pop_front();
        return v;
    }
};

struct ScriptedMessages : MessagePort {
    struct Shown {
        std::string text;
        std::optional<std::string> title;
        MsgIcon icon;
        MsgButtons buttons;
    };
    std::vector<Shown> shown;
    std::deque<MsgResult> answers;

    MsgResult Show(std::string_view text, std::optional<std::string_view> title, MsgIcon icon,
                   MsgButtons buttons) override {
        shown.push_back({std::string(text),
                         title ? std::optional<std::string>(std::string(*title)) : std::nullopt,
                         icon, buttons});
        if (buttons == MsgButtons::Ok)
            return MsgResult::Ok;
        if (answers.empty())
            return MsgResult::Yes;
        MsgResult r = answers.front();
        answers.pop_front();
        return r;
    }
};

struct RecordedEnd : ProcessEndPort {
    int calls = 0;
    void EndNow() override { ++calls; }
};

// The recording main view, with what only the tests need: a test decides a picture's fate
// itself (by default any regular file loads, whatever it holds; `loader` stands in for a
// decoder that fails or throws), and the player can switch to the inventory list.
struct FakeView : RecordingView {
    PictureLoadResult (*loader)(const std::filesystem::path&) = nullptr;

    // The player's view switch to the inventory (Option2_Click).
    void ShowInventoryView() {
        pictureView = false;
        pictureVisible = false;
    }

protected:
    PictureLoadResult Decode(const std::filesystem::path& file, std::string&) override {
        return loader ? loader(file) : ProbePictureFile(file);
    }
};

} // namespace quib::test
