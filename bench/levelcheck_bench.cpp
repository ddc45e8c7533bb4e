// `quibgame-level check` on a generated content set of 100 levels of 1,000 questions each
// (about 100 MB, random answers), against the floor of reading its bytes once. Both run in the
// same process on a warm page cache; the check runs through the tool's command line with its
// report going nowhere. The set is generated once into --folder (default: a temporary folder).
#include "Cli.h"
#include "engine/Level.h"
#include "engine/Records.h"
#include "BenchSupport.h"

#include <benchmark/benchmark.h>

#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <optional>
#include <random>
#include <streambuf>
#include <unistd.h>

using namespace quib;
namespace fs = std::filesystem;

namespace {

constexpr int kLevels = 100;
constexpr int kQuestions = 1000;

fs::path& Folder() {
    static fs::path folder;
    return folder;
}

// Levels 0..100: answers lead to random questions of their level, name one of 200 items, the IQ
// or (rarely) NEXT LEVEL and GAME OVER, and sometimes require an item; half the questions show
// one of 30 pictures, 25 of which exist.
void Generate(const fs::path& folder) {
    const fs::path stamp = folder / ".generated";
    if (fs::exists(stamp))
        return;
    fs::create_directories(folder / "QuibPics");
    std::mt19937 rng(42);
    auto pick = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(rng); };
    for (int p = 0; p < 25; ++p)
        std::ofstream(folder / "QuibPics" / ("bild" + std::to_string(p) + ".gif")) << "GIF89a";
    std::ofstream(folder / "QuibPics" / "IQPic_00.gif") << "GIF89a";
    std::ofstream ratings(folder / "HighScr2.qib", std::ios::binary);
    for (int v = -100; v <= 300; v += 10)
        ratings << "#" << v << "#\r\nRating " << v << "\r\nbild1.gif\r\n";
    std::vector<std::uint8_t> bytes;
    for (int level = 0; level <= kLevels; ++level) {
        bytes.clear();
        for (int q = 1; q <= kQuestions; ++q) {
            QuestionRecord r = QuestionRecord::Blank();
            if (pick(0, 1))
                r.PictureFile = "bild" + std::to_string(pick(0, 29)) + ".gif";
            r.QuestionText = "Frage " + std::to_string(q) + " von Level " + std::to_string(level);
            for (std::size_t k = 0; k < 4; ++k) {
                if (k >= 2 && pick(0, 3) == 0)
                    continue; // not offered
                r.AnswerText[k] = "Antwort " + std::to_string(k + 1);
                r.NextQuestion[k] = static_cast<std::int16_t>(pick(1, kQuestions));
                int a = pick(0, 199);
                r.Action[k] = a == 0 ? "NEXT LEVEL" : a == 1 ? "GAME OVER" : a < 20 ? "IQ"
                                                           : "Ding " + std::to_string(a);
                r.Amount[k] = static_cast<std::int16_t>(pick(-2, 3));
                if (pick(0, 9) == 0) {
                    r.RequiredItem[k] = "Ding " + std::to_string(pick(20, 199));
                    r.RequiredCount[k] = static_cast<std::int16_t>(pick(0, 3));
                }
            }
            auto raw = r.Encode();
            bytes.insert(bytes.end(), raw.begin(), raw.end());
        }
        std::ofstream out(folder / LevelFileName(static_cast<std::int16_t>(level)), std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<long>(bytes.size()));
    }
    std::ofstream(stamp) << "100 levels of 1000 questions\n";
}

struct NullBuffer : std::streambuf {
    int overflow(int c) override { return c; }
    std::streamsize xsputn(const char*, std::streamsize n) override { return n; }
};

void BM_LevelCheck(benchmark::State& st) {
    NullBuffer nothing;
    std::ostream out(&nothing);
    std::int64_t bytes = 0;
    for (auto _ : st)
        benchmark::DoNotOptimize(leveltool::RunTool({"check", Folder().string()}, out, out));
    for (const auto& e : fs::directory_iterator(Folder()))
        if (e.is_regular_file())
            bytes += static_cast<std::int64_t>(e.file_size());
    st.SetBytesProcessed(st.iterations() * bytes);
}

// Every file of the folder and of its pictures folder read once, as the check reads them.
void BM_ReadFolderOnce(benchmark::State& st) {
    std::vector<char> buf(1 << 20);
    std::int64_t bytes = 0;
    for (auto _ : st) {
        bytes = 0;
        for (const fs::path& dir : {Folder(), Folder() / "QuibPics"}) {
            for (const auto& e : fs::directory_iterator(dir)) {
                if (!e.is_regular_file())
                    continue;
                int fd = ::open(e.path().c_str(), O_RDONLY | O_CLOEXEC);
                for (ssize_t r; (r = ::read(fd, buf.data(), buf.size())) > 0;)
                    bytes += r;
                ::close(fd);
            }
        }
        benchmark::DoNotOptimize(bytes);
    }
    st.SetBytesProcessed(st.iterations() * bytes);
}

} // namespace

BENCHMARK(BM_LevelCheck)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);
BENCHMARK(BM_ReadFolderOnce)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3)->Repetitions(3);

int main(int argc, char** argv) {
    std::vector<char*> rest;
    for (int i = 0; i < argc; ++i) {
        if (std::strcmp(argv[i], "--folder") == 0 && i + 1 < argc)
            Folder() = argv[++i];
        else
            rest.push_back(argv[i]);
    }
    std::optional<bench::TempFolder> temporary;
    if (Folder().empty())
        Folder() = temporary.emplace("quib-levelset-").path;
    Generate(Folder());
    int n = static_cast<int>(rest.size());
    benchmark::Initialize(&n, rest.data());
    if (benchmark::ReportUnrecognizedArguments(n, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
