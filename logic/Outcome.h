#pragma once
// What a decision of a window leaves for its host to do, as plain data: which windows to show,
// hide or unload, and whether the process ends. A host applies the steps in order, after the
// messages the decision showed (a host that queues messages shows them first).
#include <string>
#include <vector>

namespace quib::logic {

// The windows of the game, by their names.
enum class Window { Intro, Daten, Main, SAV, HighScore, Bewertung, Statistik, Info, Help };

enum class WindowAction {
    Show,   // load when needed, make visible, bring to the front, activate
    Hide,   // load when needed (stays hidden), hide, keep
    Unload, // run its unload routine and discard it
};

struct WindowStep {
    WindowAction action;
    Window window;
    bool operator==(const WindowStep&) const = default;
};

struct Outcome {
    // In this order.
    std::vector<WindowStep> steps;
    // After the steps: the process ends at once; no further unload routine runs (the settings
    // record has been written where the run ends in order).
    bool endProcess = false;
    // The control of the deciding window that takes the keyboard next, by its name ("txtName",
    // "cmdSchliessen", ...); empty: the keyboard stays where it is.
    std::string focus;

    bool operator==(const Outcome&) const = default;
    bool Empty() const { return steps.empty() && !endProcess && focus.empty(); }
};

} // namespace quib::logic
