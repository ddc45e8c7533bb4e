// Activating the high-score window with 1,000 and 100,000 entries in the table file, against the
// floor of filling a bare QListWidget of the same size with the same lines, already in memory.
// Both then let the list lay its items out, as it does before the player sees them. Offscreen
// platform; after the runs the ratio to the floor is printed.
//
// The activation reads the table, builds the header and entry lines, turns them into list
// entries, clears the list and fills it; the floor only clears and fills. Both lists are told
// that their lines are all of one height (one line of text in one font), so that neither
// measures every line; BareListWidgetFillMeasuring shows what measuring costs a list left at
// Qt's defaults.
#include "engine/GameState.h"
#include "engine/HighScores.h"
#include "engine/Level.h"
#include "engine/Records.h"
#include "ui/FrmHighScore.h"
#include "ui/Session.h"

#include "WindowBench.h"

#include <benchmark/benchmark.h>

#include <QApplication>
#include <QListWidget>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace quib;
namespace fs = std::filesystem;

namespace {

// A table of n records with scores descending from 200 to -99 (about 300 header lines), names
// "Spieler <i>", as InsertHighScore keeps them.
void WriteTable(const fs::path& file, std::int64_t n) {
    std::vector<std::uint8_t> bytes;
    bytes.reserve(static_cast<std::size_t>(n) * HighScoreRecord::kSize);
    for (std::int64_t i = 0; i < n; ++i) {
        HighScoreRecord r{FixedText<60>("Spieler " + std::to_string(i)),
                          static_cast<std::int16_t>(200 - i * 300 / n)};
        auto raw = r.Encode();
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// One data folder per table size, and one session whose high-score window is shown.
struct Setup : bench::WindowSession {
    explicit Setup(std::int64_t n) : WindowSession("quib-hswbench-") {
        WriteTable(DataFile(game.state, "HighScr1.qib"), n);
        Open();
        session->frmHighScore.Show();
        QApplication::processEvents();
    }
};

// The windows go before the application object does, in main.
std::map<std::int64_t, std::unique_ptr<Setup>> setups;

Setup& SetupFor(std::int64_t n) {
    auto& s = setups[n];
    if (!s)
        s = std::make_unique<Setup>(n);
    return *s;
}

// What the list does before the player sees the lines: the posted layout of its items.
void LetTheListLayOut() {
    QApplication::processEvents();
}

void HighScoreWindowActivate(benchmark::State& bs) {
    Setup& s = SetupFor(bs.range(0));
    FrmHighScore* window = s.session->frmHighScore.get();
    for (auto _ : bs) {
        window->Form_Activate();
        LetTheListLayOut();
    }
    bs.counters["lines"] = window->lstHighScore->count();
}

void FillBareList(benchmark::State& bs, bool uniformItemSizes) {
    Setup& s = SetupFor(bs.range(0));
    // The same lines as the window shows, in memory before the timing starts.
    const QListWidget* shown = s.session->frmHighScore.get()->lstHighScore;
    QStringList lines;
    lines.reserve(shown->count());
    for (int i = 0; i < shown->count(); ++i)
        lines << shown->item(i)->text();
    QListWidget bare;
    bare.setUniformItemSizes(uniformItemSizes);
    bare.resize(shown->size());
    bare.show();
    QApplication::processEvents();
    for (auto _ : bs) {
        bare.clear();
        bare.addItems(lines);
        LetTheListLayOut();
    }
    bs.counters["lines"] = bare.count();
}

void BareListWidgetFill(benchmark::State& bs) {
    FillBareList(bs, true);
}

void BareListWidgetFillMeasuring(benchmark::State& bs) {
    FillBareList(bs, false);
}

BENCHMARK(HighScoreWindowActivate)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
BENCHMARK(BareListWidgetFill)->Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BareListWidgetFillMeasuring)
    ->Arg(1000)
    ->Arg(100000)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

} // namespace

int main(int argc, char** argv) {
    return quib::bench::RunWindowBenchmarks(
        argc, argv,
        {{"HighScoreWindowActivate / BareListWidgetFill", "HighScoreWindowActivate",
          "BareListWidgetFill"},
         {"BareListWidgetFillMeasuring / BareListWidgetFill", "BareListWidgetFillMeasuring",
          "BareListWidgetFill"}},
        {"1000", "100000"}, [] { setups.clear(); });
}
