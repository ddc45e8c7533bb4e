#pragma once
// Before the Qt application exists: which window system the game's windows go to. Qt aborts the
// process when the platform plugin it picked cannot start (a Wayland desktop without Qt's
// Wayland plugin, a terminal without any display); the game checks first, falls back from one
// window system to the other where the choice was Qt's own, and otherwise ends with a message.

namespace quib {

// Returns true when a window system can be reached; QT_QPA_PLATFORM is then set where the
// choice fell on a fallback. Otherwise says why on stderr and, where a session bus answers, in
// a desktop notification, and returns false.
bool ChooseWindowSystem(int argc, char** argv);
// Closes what the check kept open; called once the Qt application has connected.
void EndWindowSystemCheck();

} // namespace quib
