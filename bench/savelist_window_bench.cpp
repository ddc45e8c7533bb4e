// Showing the save and load window in its load mode on a save file of 1 MiB and 1 GiB, against
// the floor of the same window on an empty save file, each a sparse file of nameless games as a
// broken disk or another program may leave it; and then jumping to the last game. Offscreen
// platform. A run counts from the show until the window has been drawn once; peak_MiB is the
// process's peak memory (VmHWM) after the run, so the sizes run from small to large.
//
// At 1 GiB the window must be shown within 3 s and the process stay under 200 MiB.
#include "engine/GameState.h"
#include "engine/Level.h"
#include "engine/Records.h"
#include "ui/FrmSAV.h"
#include "ui/Session.h"

#include "WindowBench.h"

#include <benchmark/benchmark.h>

#include <QAbstractItemView>
#include <QApplication>

#include <fcntl.h>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

using namespace quib;
namespace fs = std::filesystem;

namespace {

double PeakMiB() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0)
            return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

// A data folder whose header file is `bytes` long and holds nothing but zero bytes.
struct Setup : bench::WindowSession {
    explicit Setup(std::int64_t bytes) : WindowSession("quib-savbench-") {
        game.state.SaveDialogMode = "LOAD";
        int fd = ::open(DataFile(game.state, "QuibGame.Sav").c_str(), O_CREAT | O_WRONLY, 0644);
        if (fd < 0 || ::ftruncate(fd, bytes) != 0)
            std::abort();
        ::close(fd);
        Open();
    }
};

QAbstractItemView* List(Setup& s) {
    return s.session->frmSAV.get()->findChild<QAbstractItemView*>(QStringLiteral("lstSAV"));
}

void ShowWindow(benchmark::State& bs, std::int64_t bytes) {
    std::int64_t rows = 0;
    for (auto _ : bs) {
        bs.PauseTiming();
        Setup s(bytes);
        bs.ResumeTiming();
        s.session->frmSAV.Show();
        QApplication::processEvents();
        s.session->frmSAV.get()->grab(); // drawn once, as the player first sees it
        rows = List(s)->model()->rowCount();
        bs.PauseTiming();
        s.session->frmSAV.Hide();
        s.session.reset();
        QApplication::processEvents();
        bs.ResumeTiming();
    }
    bs.counters["rows"] = static_cast<double>(rows);
    bs.counters["peak_MiB"] = PeakMiB();
}

void SaveWindowShow(benchmark::State& bs) {
    ShowWindow(bs, bs.range(0));
}

// The floor: the same window with an empty list (the argument only names the row).
void EmptySaveWindowShow(benchmark::State& bs) {
    ShowWindow(bs, 0);
}

// The list is responsive at any size: the last game is selected and drawn.
void SaveWindowJumpToEnd(benchmark::State& bs) {
    Setup s(bs.range(0));
    s.session->frmSAV.Show();
    QApplication::processEvents();
    QAbstractItemView* list = List(s);
    const int last = list->model()->rowCount() - 1;
    for (auto _ : bs) {
        list->setCurrentIndex(list->model()->index(last, 0));
        list->scrollTo(list->currentIndex());
        list->setCurrentIndex(list->model()->index(0, 0));
        list->scrollTo(list->currentIndex());
        QApplication::processEvents();
        s.session->frmSAV.get()->grab();
    }
    bs.counters["peak_MiB"] = PeakMiB();
}

constexpr std::int64_t kMiB = 1 << 20;

BENCHMARK(EmptySaveWindowShow)
    ->Arg(kMiB)
    ->Arg(1024 * kMiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SaveWindowShow)
    ->Arg(kMiB)
    ->Arg(1024 * kMiB)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(SaveWindowJumpToEnd)
    ->Arg(1024 * kMiB)
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return quib::bench::RunWindowBenchmarks(
        argc, argv,
        {{"SaveWindowShow / EmptySaveWindowShow", "SaveWindowShow", "EmptySaveWindowShow"}},
        {"1048576", "1073741824"});
}
