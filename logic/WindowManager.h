#pragma once
// The windows' life, once for both hosts: which windows are loaded, shown and active, their
// order, where the keyboard goes when a window goes away, what the close box does, centring,
// the message box's modality, Tab kept inside a window, and the game's keys in every window.
//
// A host forwards what the player asks for (show, hide, close box, a key) and what really
// happened (a window became active, a window was hidden by someone else, a control took the
// keyboard); the manager answers with commands the host carries out in order. It never assumes
// that a command worked: a Wayland compositor may refuse to raise or focus a window, so a window
// counts as active only once the host reports it ("Activated"), and only then does its
// activation routine run.
#include "logic/Forms.h"
#include "logic/MainMenu.h"
#include "logic/Outcome.h"

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quib::logic {

// Every window, in the order of the enum.
inline constexpr std::array<Window, 9> kWindows{
    Window::Intro,     Window::Daten,     Window::Main, Window::SAV, Window::HighScore,
    Window::Bewertung, Window::Statistik, Window::Info, Window::Help};

// The window's name in both hosts, from its description: the Qt form's object name and the
// page's element id ("frmMain", ...).
std::string_view WindowName(Window window);
std::optional<Window> WindowNamed(std::string_view name);

// The window's own rules, from its description (logic/Forms): what the close box (or Alt+F4, or
// the system menu) does, and when the window is centred.
struct WindowRules {
    CloseAction closeBox;
    Position centre;
};
WindowRules RulesOf(Window window);

struct WindowCommand {
    enum class Kind {
        Load,       // create the window and run its load routine
        Centre,     // centre it on the screen by its outer size
        Show,       // make it visible
        Raise,      // bring it to the front
        Focus,      // give the keyboard to `control` in it (empty: its first control in tab order)
        Activate,   // ask for it to become the active window (the host reports when it has)
        Activation, // run its activation routine (it has become the active window)
        Hide,       // make it invisible, keep it
        Unload,     // run its unload routine and discard it
        EndProcess, // the run ends at once; no further unload routine runs
    };
    Kind kind;
    Window window = Window::Main;
    std::string control;
    bool operator==(const WindowCommand&) const = default;
};
using WindowCommands = std::vector<WindowCommand>;

// A key as the host saw it: "Tab", "Escape", "Enter", "F5", or one character ("a").
struct KeyPress {
    std::string key;
    bool shift = false;
    bool alt = false;
    bool ctrl = false;
};

// What the host tells about the window that has the keyboard: its controls that take Tab, in tab
// order (a group of option buttons counts once), the one that has the keyboard, the controls
// with an access key ("&Laden": 'l'), and for a message box its cancel button.
struct KeyContext {
    std::vector<std::string> tabStops;
    std::string current;
    std::vector<std::pair<char, std::string>> accessKeys; // lower-case letter, control
    std::string cancel;
};

struct KeyResult {
    bool handled = false; // the host blocks the key's default (the browser's, the toolkit's)
    std::optional<MenuCommand> command; // run this menu command of the main window
    std::string openMenu;               // open this menu of the main window ("mnuDatei")
    std::string press;                  // click this control
    std::string focus;                  // give the keyboard to this control
    bool operator==(const KeyResult&) const = default;
};

// The game's own keys: F1, F2, F4, F5 and F9. In every window and in a message box they belong to
// the game, never to the browser (with Shift or Ctrl too: the browser's reloads); Alt+F4 stays
// the window system's close request.
bool IsGameKey(std::string_view key);

class WindowManager {
  public:
    // Requests.
    // Loads the window when it is not loaded yet (it stays hidden).
    WindowCommands Load(Window window);
    WindowCommands Show(Window window);
    WindowCommands Hide(Window window);
    WindowCommands Unload(Window window);
    // A decision's outcome: its steps in order, then the end of the run.
    WindowCommands Apply(const Outcome& outcome);
    // The close box of `window` (see CloseBox).
    WindowCommands CloseBoxPressed(Window window);

    // Reports.
    // The window has become the active one of ours (a return from another program finds it
    // active already and runs nothing).
    WindowCommands Activated(Window window);
    // The window went out of sight without a request (the host hid it itself). When it had the
    // keyboard, the window below gets it back.
    WindowCommands Hidden(Window window);
    // A control of the window has taken the keyboard: it gets it back when the window does.
    void Focused(Window window, std::string control);
    // A message box opened or closed: while one is open it has every key.
    void MessageBoxOpened() { ++boxes_; }
    void MessageBoxClosed() {
        if (boxes_ > 0)
            --boxes_;
    }

    // A key pressed while `window` has the keyboard (nullopt: the message box, or no window).
    KeyResult Key(std::optional<Window> window, const KeyPress& key,
                  const KeyContext& context) const;

    // What the manager knows.
    bool IsLoaded(Window window) const { return State(window).loaded; }
    bool IsShown(Window window) const { return State(window).shown; }
    std::optional<Window> Active() const { return active_; }
    bool MessageBoxOpen() const { return boxes_ > 0; }
    bool Ended() const { return ended_; }
    // The control that last had the keyboard in the window ("" none yet).
    const std::string& LastFocus(Window window) const { return State(window).lastFocus; }
    // The shown window that was active most recently, other than `leaving`.
    std::optional<Window> Below(std::optional<Window> leaving) const;

  private:
    struct PerWindow {
        bool loaded = false;
        bool shown = false;
        std::string lastFocus;
    };
    PerWindow& State(Window w) { return windows_[static_cast<std::size_t>(w)]; }
    const PerWindow& State(Window w) const { return windows_[static_cast<std::size_t>(w)]; }
    void LoadInto(Window w, WindowCommands& out);
    void ToTop(Window w);
    void KeyboardBack(Window leaving, WindowCommands& out);

    std::array<PerWindow, kWindows.size()> windows_{};
    std::vector<Window> order_; // most recently active last
    std::optional<Window> active_;
    int boxes_ = 0;
    bool ended_ = false;
};

} // namespace quib::logic
