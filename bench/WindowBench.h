#pragma once
// Shared by the benchmarks that measure windows: a session of the game on a temporary data
// folder with silent ports, and the main.
#include "BenchSupport.h"
#include "engine/GameState.h"
#include "ui/Session.h"

#include <QApplication>

#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quib::bench {

// A game on an empty temporary data folder; Open() makes the session once the folder is filled.
struct WindowSession {
    TempFolder folder;
    Game game;
    NoMessages messages;
    NoEnd end;
    NoRandom random;
    std::unique_ptr<Session> session;

    explicit WindowSession(const std::string& prefix) : folder(prefix) {
        game.state.DataPath = folder.path.string() + "\\";
    }
    void Open() { session = std::make_unique<Session>(game, messages, end, random); }
};

// The main of a window benchmark: an offscreen Qt application (unless the caller chose a
// platform), the benchmarks run with a RatioReporter, then `cleanUp` while the application still
// exists (windows must go before it).
inline int RunWindowBenchmarks(int argc, char** argv, std::vector<RatioReporter::Pair> pairs,
                               std::vector<std::string> sizes,
                               const std::function<void()>& cleanUp = {}) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    RatioReporter reporter(std::move(pairs), std::move(sizes));
    benchmark::RunSpecifiedBenchmarks(&reporter);
    reporter.PrintRatios();
    if (cleanUp)
        cleanUp();
    benchmark::Shutdown();
    return 0;
}

} // namespace quib::bench
