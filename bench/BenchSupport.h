#pragma once
// Shared by the benchmarks: a temporary folder, and a console reporter that keeps each run's time
// (the median with --benchmark_repetitions) and prints the ratios of operations to their floors.
#include "platform/Ports.h"

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quib::bench {

// Ports for a window measured without a player: every question is answered No, nothing ends
// the process, and chance is fixed.
struct NoMessages : MessagePort {
    MsgResult Show(std::string_view, std::optional<std::string_view>, MsgIcon,
                   MsgButtons) override {
        return MsgResult::No;
    }
};
struct NoEnd : ProcessEndPort {
    void EndNow() override {}
};
struct NoRandom : RandomPort {
    double Next01() override { return 0.0; }
};

struct TempFolder {
    std::filesystem::path path;
    explicit TempFolder(const std::string& prefix) {
        std::string tmpl = (std::filesystem::temp_directory_path() / (prefix + "XXXXXX")).string();
        if (!::mkdtemp(tmpl.data()))
            std::abort();
        path = tmpl;
    }
    ~TempFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path, ec);
    }
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;
};

class RatioReporter : public benchmark::ConsoleReporter {
  public:
    // One line of the table: the operation's benchmark against its floor's.
    struct Pair {
        const char* what;
        const char* op;
        const char* floor;
    };
    RatioReporter(std::vector<Pair> pairs, std::vector<std::string> sizes)
        : pairs_(std::move(pairs)), sizes_(std::move(sizes)) {}

    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& r : runs) {
            const std::string name = r.run_name.str();
            if (r.run_type == Run::RT_Iteration && !medians_.count(name))
                times_[name] = r.GetAdjustedRealTime();
            if (r.run_type == Run::RT_Aggregate && r.aggregate_name == "median") {
                times_[name] = r.GetAdjustedRealTime();
                medians_.insert(name);
            }
        }
        ConsoleReporter::ReportRuns(runs);
    }

    void PrintRatios() const {
        std::printf("\n%-44s", "ratio to the floor");
        for (const std::string& n : sizes_)
            std::printf(" %12s", n.c_str());
        std::printf("\n");
        for (const Pair& p : pairs_) {
            std::printf("%-44s", p.what);
            for (const std::string& n : sizes_) {
                auto key = [&](const char* b) { return std::string(b) + "/" + n + "/real_time"; };
                auto op = times_.find(key(p.op));
                auto fl = times_.find(key(p.floor));
                if (op != times_.end() && fl != times_.end() && fl->second > 0)
                    std::printf(" %12.2f", op->second / fl->second);
                else
                    std::printf(" %12s", "-");
            }
            std::printf("\n");
        }
        std::fflush(stdout);
    }

  private:
    std::vector<Pair> pairs_;
    std::vector<std::string> sizes_;
    std::map<std::string, double> times_; // "BM_X/1000/real_time" -> ms
    std::set<std::string> medians_;
};

} // namespace quib::bench
