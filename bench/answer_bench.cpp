// One answer as the player gives it: AnswerQuestion with the FillInList and FillInForm that
// follow it (the view does nothing, so picture decoding and widgets are not measured), against
// the floor of the file work it cannot avoid: opening the level file, reading one 1016-byte
// record and closing it. Both run in turns in the same process; the ratio of their medians is
// the figure.
#include "engine/Answering.h"
#include "engine/Level.h"
#include "engine/Records.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace quib;
namespace fs = std::filesystem;

namespace {

struct NullView : MainView {
    int selected = -1;
    void SetQuestionText(const std::string&) override {}
    PictureLoadResult LoadPicture(const fs::path&) override { return PictureLoadResult::Loaded; }
    void SetPictureVisible(bool) override {}
    void SetNoPictureNoticeVisible(bool) override {}
    void SetAnswerCaption(int, const std::string&) override {}
    void SetAnswerVisible(int, bool) override {}
    void SetAnswerSelected(int i, bool s) override {
        if (s || selected == i)
            selected = s ? i : -1;
    }
    int SelectedAnswer() const override { return selected; }
    void SetLevelLabel(const std::string&) override {}
    void SetIQLabel(const std::string&) override {}
    void ClearInventoryList() override {}
    void AddInventoryLine(const std::string&) override {}
    void ShowPictureView() override {}
    void FocusAnswerButton() override {}
};

struct NoMessages : MessagePort {
    MsgResult Show(std::string_view, std::optional<std::string_view>, MsgIcon, MsgButtons) override {
        return MsgResult::Ok;
    }
};

// A data folder whose level 1 has two questions with pictures; answer 1 of each leads to the
// other and adds or takes an item, so the inventory and the question change with every answer.
struct Folder {
    bench::TempFolder temp{"quib-answer-"};
    Folder() {
        const fs::path& path = temp.path;
        fs::create_directories(path / "QuibPics");
        std::ofstream(path / "QuibPics" / "bild.gif") << "GIF89a";
        std::ofstream level(path / "Level001.qib", std::ios::binary);
        for (int q = 1; q <= 2; ++q) {
            QuestionRecord r = QuestionRecord::Blank();
            r.PictureFile = "bild.gif";
            r.QuestionText = "Frage " + std::to_string(q);
            for (std::size_t k = 0; k < 4; ++k)
                r.AnswerText[k] = "Antwort " + std::to_string(k + 1);
            r.NextQuestion[0] = static_cast<std::int16_t>(3 - q);
            r.Action[0] = "Apfel";
            r.Amount[0] = static_cast<std::int16_t>(q == 1 ? 2 : -1);
            auto raw = r.Encode();
            level.write(reinterpret_cast<const char*>(raw.data()), static_cast<long>(raw.size()));
        }
    }
};

Folder& TheFolder() {
    static Folder folder;
    return folder;
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// 200 answers, then 200 floors, in turns, so that the load of a shared machine drifts over both
// alike. The benchmark's own time is that of 200 answers; the counters give the medians of one
// answer and of one floor, and their ratio.
void BM_AnswerAgainstFloor(benchmark::State& st) {
    constexpr int kBatch = 200;
    Game game;
    game.state.DataPath = TheFolder().temp.path.string() + "\\";
    game.state.StartNewGame();
    game.state.Inventory[0].Name = "IQ";
    game.state.Inventory[0].Count = -10;
    NullView view;
    NoMessages messages;
    FillInForm(game.state, view);
    const std::string file = (TheFolder().temp.path / "Level001.qib").string();
    char buf[1016];
    std::vector<double> answerUs, floorUs;
    using Clock = std::chrono::steady_clock;
    for (auto _ : st) {
        auto t0 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            view.SetAnswerSelected(0, true);
            benchmark::DoNotOptimize(AnswerQuestion(game, view, messages));
        }
        auto t1 = Clock::now();
        for (int i = 0; i < kBatch; ++i) {
            int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
            benchmark::DoNotOptimize(::pread(fd, buf, sizeof buf, 1016));
            ::close(fd);
        }
        auto t2 = Clock::now();
        double a = std::chrono::duration<double, std::micro>(t1 - t0).count() / kBatch;
        double f = std::chrono::duration<double, std::micro>(t2 - t1).count() / kBatch;
        st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        answerUs.push_back(a);
        floorUs.push_back(f);
    }
    const double a = Median(answerUs), f = Median(floorUs);
    st.counters["answer_us"] = a;
    st.counters["floor_us"] = f;
    st.counters["ratio"] = f > 0 ? a / f : 0;
}

} // namespace

BENCHMARK(BM_AnswerAgainstFloor)->UseManualTime()->Unit(benchmark::kMicrosecond)->MinTime(1.0);
BENCHMARK_MAIN();
