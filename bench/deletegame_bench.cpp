// DeleteGame with 10, 100 and 1,000 saved games, against the floor of the same work: copying
// both save files once as a crash-safe replace does it (read the file whole, write it to a new
// file, flush it, rename it over the old one). Reports the median times and their ratio.
#include "data/SaveStore.h"
#include "engine/Records.h"
#include "platform/Files.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace fs = std::filesystem;
using namespace quib;

namespace {

// A data folder with `games` saved games, restored before every measured run.
class SaveFolder {
public:
    explicit SaveFolder(int games) {
        state.DataPath = temp_.path.string() + "\\";
        for (int g = 1; g <= games; ++g) {
            SaveRecord r;
            r.SaveName = "Spiel " + std::to_string(g);
            r.PlayerName = "Spieler";
            r.IQ = static_cast<std::int16_t>(g);
            auto raw = r.Encode();
            header_.insert(header_.end(), raw.begin(), raw.end());
            for (int k = 1; k <= kInventorySlots; ++k) {
                ItemRecord item;
                item.Name = "Ding " + std::to_string(k);
                item.Count = static_cast<std::int16_t>(k % 3);
                auto rawItem = item.Encode();
                items_.insert(items_.end(), rawItem.begin(), rawItem.end());
            }
        }
    }
    // Flushed, so that the measured flushes write only the measured work.
    void Reset() {
        Write(Header(), header_);
        Write(Items(), items_);
        SyncFolder(temp_.path);
    }
    fs::path Header() const { return temp_.path / "QuibGame.Sav"; }
    fs::path Items() const { return temp_.path / "Items.Sav"; }
    const fs::path& Path() const { return temp_.path; }

    GameState state;

private:
    static void Write(const fs::path& file, const std::vector<std::uint8_t>& bytes) {
        RecordFile f(file, 1);
        f.Truncate(0);
        f.WriteRecords(1, bytes);
        f.Sync();
    }
    bench::TempFolder temp_{"quib-deletebench-"};
    std::vector<std::uint8_t> header_, items_;
};

void CopyOnce(const fs::path& file, const fs::path& temporary) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(file);
    {
        RecordFile out(temporary, 1);
        out.Truncate(0);
        out.WriteRecords(1, bytes);
        out.Sync();
    }
    RenameFile(temporary, file);
    SyncFolder(file.parent_path());
}

double Milliseconds(std::chrono::steady_clock::duration d) {
    return std::chrono::duration<double, std::milli>(d).count();
}

double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

// The two are measured in turns within one run, so that the load of a shared machine and its
// disk drifts over both alike; the benchmark's own time is DeleteGame's.
void BM_DeleteGameAgainstFloor(benchmark::State& st) {
    SaveFolder folder(static_cast<int>(st.range(0)));
    std::vector<double> deleteMs, floorMs;
    for (auto _ : st) {
        folder.Reset();
        auto t0 = std::chrono::steady_clock::now();
        DeleteGame(folder.state, 1);
        auto t1 = std::chrono::steady_clock::now();
        folder.Reset();
        auto t2 = std::chrono::steady_clock::now();
        CopyOnce(folder.Items(), folder.Path() / "QuibSAV2.tmp");
        CopyOnce(folder.Header(), folder.Path() / "QuibSAV1.tmp");
        auto t3 = std::chrono::steady_clock::now();
        st.SetIterationTime(std::chrono::duration<double>(t1 - t0).count());
        deleteMs.push_back(Milliseconds(t1 - t0));
        floorMs.push_back(Milliseconds(t3 - t2));
    }
    double d = Median(deleteMs), f = Median(floorMs);
    st.counters["DeleteGame_ms"] = d;
    st.counters["floor_ms"] = f;
    st.counters["ratio"] = f > 0 ? d / f : 0;
}

BENCHMARK(BM_DeleteGameAgainstFloor)
    ->Arg(10)
    ->Arg(100)
    ->Arg(1000)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(1.0);

// Keeps the medians of every run to print a table at the end.
class RatioReporter : public benchmark::ConsoleReporter {
public:
    struct Row {
        long games;
        double deleteMs, floorMs, ratio;
    };
    std::vector<Row> rows;

    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& r : runs)
            if (!r.error_occurred && r.run_type == Run::RT_Iteration)
                rows.push_back({std::stol(r.run_name.args), r.counters.at("DeleteGame_ms"),
                                r.counters.at("floor_ms"), r.counters.at("ratio")});
    }
};

} // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();

    std::printf("\nmedians  %8s %14s %14s %8s\n", "games", "DeleteGame ms", "floor ms", "ratio");
    for (const auto& row : reporter.rows)
        std::printf("         %8ld %14.3f %14.3f %8.2f\n", row.games, row.deleteMs, row.floorMs,
                    row.ratio);
    return 0;
}
