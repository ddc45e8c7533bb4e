#pragma once
// Fixtures of the content tool's tests: data folders written from level sources, a copy of the
// built demo folder, and the tool run as a process.
#include "LevelSource.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <vector>

namespace quib::test {

inline const std::filesystem::path kDemoSource = QUIB_DEMO_SOURCE;
inline const std::filesystem::path kDemoData = QUIB_DEMO_DATA;

inline std::string ReadText(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline void WriteText(const std::filesystem::path& p, const std::string& text) {
    std::filesystem::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out << text;
}

// Compiles a level source; the test fails when the source has errors.
inline std::vector<std::uint8_t> BuildLevel(const std::string& source) {
    leveltool::ParseResult r = leveltool::ParseLevelSource(source, "fixture.txt");
    for (const auto& e : r.errors)
        ADD_FAILURE() << e.Format();
    return r.level.Encode();
}

// The demo data folder copied into tmp/<name>: play writes its high-score file there.
inline std::filesystem::path CopyDemo(const TempDir& tmp, const std::string& name = "demo") {
    std::filesystem::path to = tmp.path() / name;
    std::filesystem::copy(kDemoData, to, std::filesystem::copy_options::recursive);
    return to;
}

// A small data folder: the given level sources (level number -> source), a rating file with
// one group, and the pictures named (each a tiny GIF header).
inline std::filesystem::path MakeFolder(const TempDir& tmp, const std::map<int, std::string>& levels,
                                        const std::vector<std::string>& pictures = {},
                                        const std::string& name = "data") {
    std::filesystem::path dir = tmp.path() / name;
    std::filesystem::create_directories(dir / "QuibPics");
    for (const auto& [n, source] : levels) {
        char file[16];
        std::snprintf(file, sizeof file, "Level%03d.qib", n);
        WriteBytes(dir / file, BuildLevel(source));
    }
    WriteText(dir / "HighScr2.qib", "#0#\r\nNull.\r\nr.gif\r\n");
    std::vector<std::string> all = pictures;
    all.push_back("r.gif");
    all.push_back("IQPic_00.gif");
    for (const std::string& p : all)
        WriteText(dir / "QuibPics" / p, "GIF89a");
    return dir;
}

struct ProcessResult {
    int code = -1;
    std::string out, err;
};

// Runs a built program with the arguments (no shell quoting needed for the test's own paths).
inline ProcessResult RunProgram(const std::string& program, const TempDir& tmp,
                                const std::vector<std::string>& args) {
    std::string cmd = "'" + program + "'";
    for (const std::string& a : args)
        cmd += " '" + a + "'";
    std::filesystem::path out = tmp.path() / "stdout.txt", err = tmp.path() / "stderr.txt";
    cmd += " >'" + out.string() + "' 2>'" + err.string() + "'";
    int status = std::system(cmd.c_str());
    ProcessResult r;
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = ReadText(out);
    r.err = ReadText(err);
    return r;
}

inline ProcessResult RunToolProcess(const TempDir& tmp, const std::vector<std::string>& args) {
    return RunProgram(QUIB_LEVEL_TOOL, tmp, args);
}

} // namespace quib::test
