// InsertHighScore and HighScoreLines on tables of 1,000 and 100,000 records, each against the
// floor of the same work: reading the table file once, and (for the insertion) writing it once.
// After the runs a table of ratios is printed.
//
// The insertion replaces the file atomically, which includes one fsync; so it is measured
// against two floors: a plain read and in-place write, and a read plus the same durable write.
// The record-by-record tail move (one read and one write call per moved record) runs as a
// reference, to show what block I/O saves; a replacement without the fsync shows what the flush
// to the disk costs.
#include "engine/GameState.h"
#include "engine/HighScores.h"
#include "engine/Level.h"
#include "engine/Records.h"
#include "platform/Files.h"

#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <malloc.h>
#include <map>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <sys/resource.h>
#include <vector>

using namespace quib;
namespace fs = std::filesystem;

namespace {


long MinorFaults() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt;
}

// Page faults per iteration: on a virtual machine where a fault is expensive, the fresh heap
// pages of a long list can cost more than everything else.
template <typename Body> void CountFaults(benchmark::State& bs, Body body) {
    const long before = MinorFaults();
    body();
    bs.counters["faults"] = benchmark::Counter(static_cast<double>(MinorFaults() - before),
                                               benchmark::Counter::kAvgIterations);
}

bench::TempFolder& BenchFolder() {
    static bench::TempFolder folder("quib-hsbench-");
    return folder;
}

GameState StateFor(std::int64_t n) {
    GameState st;
    fs::path dir = BenchFolder().path / std::to_string(n);
    fs::create_directories(dir);
    st.DataPath = dir.string() + "\\";
    return st;
}

// n records with scores descending from 200 to -99, as InsertHighScore keeps them: IQ values of
// this game, about 300 distinct scores and so about 300 header lines.
const std::vector<std::uint8_t>& TableBytes(std::int64_t n) {
    static std::map<std::int64_t, std::vector<std::uint8_t>> tables;
    auto& bytes = tables[n];
    if (bytes.empty()) {
        for (std::int64_t i = 0; i < n; ++i) {
            HighScoreRecord r{FixedText<60>("Spieler " + std::to_string(i)),
                              static_cast<std::int16_t>(200 - i * 300 / n)};
            auto raw = r.Encode();
            bytes.insert(bytes.end(), raw.begin(), raw.end());
        }
    }
    return bytes;
}

void WriteTable(const fs::path& path, std::int64_t n) {
    const auto& bytes = TableBytes(n);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
}

// Puts the table back to n records before each timed step, outside the timing.
template <typename Step> void EachIteration(benchmark::State& bs, Step step) {
    const std::int64_t n = bs.range(0);
    GameState st = StateFor(n);
    const fs::path path = DataFile(st, "HighScr1.qib");
    for (auto _ : bs) {
        bs.PauseTiming();
        WriteTable(path, n);
        bs.ResumeTiming();
        step(st, path);
    }
    bs.SetBytesProcessed(bs.iterations() * n * static_cast<std::int64_t>(HighScoreRecord::kSize));
}

void BM_InsertHighScore(benchmark::State& bs) {
    EachIteration(bs, [](GameState& st, const fs::path&) {
        InsertHighScore(st, FixedText<60>("Neu"), 0); // lands in the middle of the table
    });
}

void BM_FloorReadWrite(benchmark::State& bs) {
    EachIteration(bs, [](GameState&, const fs::path& path) {
        RecordFile file(path, HighScoreRecord::kSize);
        std::vector<std::uint8_t> bytes;
        const auto n = static_cast<std::int64_t>(file.Length() / HighScoreRecord::kSize);
        file.ReadRecords(1, n, bytes);
        file.WriteRecords(1, bytes);
        benchmark::DoNotOptimize(bytes.data());
    });
}

void BM_FloorReadDurableWrite(benchmark::State& bs) {
    EachIteration(bs, [](GameState&, const fs::path& path) {
        std::vector<std::uint8_t> bytes;
        {
            RecordFile file(path, HighScoreRecord::kSize);
            file.ReadRecords(1, static_cast<std::int64_t>(file.Length() / HighScoreRecord::kSize),
                             bytes);
        }
        AtomicReplace(path, bytes);
    });
}

// The same replacement without the flush to the disk: what the fsync costs.
void BM_FloorReadReplaceNoSync(benchmark::State& bs) {
    EachIteration(bs, [](GameState&, const fs::path& path) {
        std::vector<std::uint8_t> bytes;
        {
            RecordFile file(path, HighScoreRecord::kSize);
            file.ReadRecords(1, static_cast<std::int64_t>(file.Length() / HighScoreRecord::kSize),
                             bytes);
        }
        fs::path tmp = path;
        tmp += ".tmp";
        {
            RecordFile out(tmp, HighScoreRecord::kSize);
            out.WriteRecords(1, bytes);
        }
        RenameFile(tmp, path);
    });
}

// The tail moved down one record per read and write call, in place.
void BM_InsertRecordByRecord(benchmark::State& bs) {
    EachIteration(bs, [](GameState&, const fs::path& path) {
        RecordFile file(path, HighScoreRecord::kSize);
        const auto n = static_cast<std::int64_t>(file.Length() / HighScoreRecord::kSize);
        std::array<std::uint8_t, HighScoreRecord::kSize> rec{};
        for (std::int64_t i = 1; i <= n; ++i) {
            file.Read(i, rec);
            if (GetI16(rec.data() + 60) <= 0) {
                for (std::int64_t j = n; j >= i; --j) {
                    file.Read(j, rec);
                    file.Write(j + 1, rec);
                }
                file.Write(i, HighScoreRecord{FixedText<60>("Neu"), 0}.Encode());
                return;
            }
        }
        file.Write(n + 1, HighScoreRecord{FixedText<60>("Neu"), 0}.Encode());
    });
}

void BM_HighScoreLines(benchmark::State& bs) {
    const std::int64_t n = bs.range(0);
    GameState st = StateFor(n);
    WriteTable(DataFile(st, "HighScr1.qib"), n);
    CountFaults(bs, [&] {
        for (auto _ : bs) {
            auto lines = HighScoreLines(st);
            benchmark::DoNotOptimize(lines.data());
        }
    });
    bs.SetBytesProcessed(bs.iterations() * n * static_cast<std::int64_t>(HighScoreRecord::kSize));
}

void BM_FloorRead(benchmark::State& bs) {
    const std::int64_t n = bs.range(0);
    GameState st = StateFor(n);
    const fs::path path = DataFile(st, "HighScr1.qib");
    WriteTable(path, n);
    CountFaults(bs, [&] {
        for (auto _ : bs) {
            RecordFile file(path, HighScoreRecord::kSize);
            std::vector<std::uint8_t> bytes;
            file.ReadRecords(1, static_cast<std::int64_t>(file.Length() / HighScoreRecord::kSize),
                             bytes);
            benchmark::DoNotOptimize(bytes.data());
        }
    });
    bs.SetBytesProcessed(bs.iterations() * n * static_cast<std::int64_t>(HighScoreRecord::kSize));
}

// The list of lines as such: the table read once and one string of the same length per line,
// with the name copied in. What is left above this is the lines' own formatting.
void BM_FloorReadAndStrings(benchmark::State& bs) {
    const std::int64_t n = bs.range(0);
    GameState st = StateFor(n);
    const fs::path path = DataFile(st, "HighScr1.qib");
    WriteTable(path, n);
    const std::size_t headers = HighScoreLines(st).size() - static_cast<std::size_t>(n);
    CountFaults(bs, [&] {
        for (auto _ : bs) {
            RecordFile file(path, HighScoreRecord::kSize);
            std::vector<std::uint8_t> bytes;
            file.ReadRecords(1, static_cast<std::int64_t>(file.Length() / HighScoreRecord::kSize),
                             bytes);
            std::vector<std::string> lines;
            lines.reserve(static_cast<std::size_t>(n) + headers);
            for (std::size_t i = 0; i < headers; ++i)
                lines.emplace_back(30, ' ');
            for (std::int64_t i = 0; i < n; ++i) {
                std::string line(70, ' ');
                std::memcpy(line.data() + 3, bytes.data() + i * HighScoreRecord::kSize, 60);
                lines.push_back(std::move(line));
            }
            benchmark::DoNotOptimize(lines.data());
        }
    });
}

// The list benchmarks run first, on the heap of a fresh process: the lines are one small
// allocation each, and what fresh heap pages cost is part of what a player waits for. With
// --keep-heap the allocator keeps freed memory (no trimming), which shows the code's own cost
// apart from the page faults of the machine.
#define SIZES Arg(1000)->Arg(100000)->Unit(benchmark::kMillisecond)->UseRealTime()
BENCHMARK(BM_HighScoreLines)->SIZES;
BENCHMARK(BM_FloorRead)->SIZES;
BENCHMARK(BM_FloorReadAndStrings)->SIZES;
BENCHMARK(BM_InsertHighScore)->SIZES;
BENCHMARK(BM_FloorReadWrite)->SIZES;
BENCHMARK(BM_FloorReadDurableWrite)->SIZES;
BENCHMARK(BM_FloorReadReplaceNoSync)->SIZES;
BENCHMARK(BM_InsertRecordByRecord)->SIZES;

} // namespace

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i) {
        if (std::string_view(argv[i]) == "--keep-heap") {
            mallopt(M_TRIM_THRESHOLD, 1 << 30);
            mallopt(M_MMAP_THRESHOLD, 1 << 30);
            for (int j = i; j + 1 < argc; ++j)
                argv[j] = argv[j + 1];
            --argc;
            break;
        }
    }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    // With --benchmark_repetitions the median stands for the benchmark: the machine's disk
    // flushes vary from run to run.
    bench::RatioReporter reporter(
        {
            {"InsertHighScore / read+write", "BM_InsertHighScore", "BM_FloorReadWrite"},
            {"InsertHighScore / read+durable write", "BM_InsertHighScore",
             "BM_FloorReadDurableWrite"},
            {"replace without fsync / read+write", "BM_FloorReadReplaceNoSync",
             "BM_FloorReadWrite"},
            {"record-by-record insert / read+write", "BM_InsertRecordByRecord",
             "BM_FloorReadWrite"},
            {"HighScoreLines / read", "BM_HighScoreLines", "BM_FloorRead"},
            {"HighScoreLines / read+same strings", "BM_HighScoreLines", "BM_FloorReadAndStrings"},
        },
        {"1000", "100000"});
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    benchmark::Shutdown();
    return 0;
}
