#include "logic/WindowManager.h"

#include <algorithm>

namespace quib::logic {

namespace {

using Kind = WindowCommand::Kind;

// The descriptions stand in the order of the enum.
const WindowDescription& Entry(Window w) {
    return Windows()[static_cast<std::size_t>(w)];
}

char Lower(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// The access key of a caption ("&Laden": 'l'), 0 when it has none.
char AccessKeyOf(std::string_view caption) {
    const std::size_t at = caption.find('&');
    return at != std::string_view::npos && at + 1 < caption.size() ? Lower(caption[at + 1]) : 0;
}

// The next stop after `current` (before it with `back`), wrapping round; the first (last) when
// `current` is none of them.
std::string NextStop(const std::vector<std::string>& stops, const std::string& current, bool back) {
    if (stops.empty())
        return {};
    const auto at = std::find(stops.begin(), stops.end(), current);
    const std::size_t n = stops.size();
    if (at == stops.end())
        return back ? stops.back() : stops.front();
    const auto i = static_cast<std::size_t>(at - stops.begin());
    return stops[back ? (i + n - 1) % n : (i + 1) % n];
}

std::string ControlWithKey(const KeyContext& context, char key) {
    for (const auto& [k, control] : context.accessKeys)
        if (k == key)
            return control;
    return {};
}

} // namespace

std::string_view WindowName(Window window) {
    return Entry(window).name;
}

std::optional<Window> WindowNamed(std::string_view name) {
    for (Window w : kWindows)
        if (Entry(w).name == name)
            return w;
    return std::nullopt;
}

WindowRules RulesOf(Window window) {
    return {Entry(window).closeAction, Entry(window).position};
}

bool IsGameKey(std::string_view key) {
    return key == "F1" || key == "F2" || key == "F4" || key == "F5" || key == "F9";
}

void WindowManager::LoadInto(Window w, WindowCommands& out) {
    PerWindow& s = State(w);
    if (s.loaded)
        return;
    s.loaded = true;
    out.push_back({Kind::Load, w, {}});
    if (RulesOf(w).centre == Position::CentredOnLoad)
        out.push_back({Kind::Centre, w, {}});
}

void WindowManager::ToTop(Window w) {
    std::erase(order_, w);
    order_.push_back(w);
}

std::optional<Window> WindowManager::Below(std::optional<Window> leaving) const {
    for (auto it = order_.rbegin(); it != order_.rend(); ++it)
        if (*it != leaving && State(*it).shown)
            return *it;
    return std::nullopt;
}

void WindowManager::KeyboardBack(Window leaving, WindowCommands& out) {
    if (active_ != leaving)
        return;
    active_.reset();
    if (ended_)
        return;
    // The window below takes the keyboard where it had it, as from a window manager; without one
    // (offscreen, a browser page) nobody else would give it.
    if (const auto below = Below(leaving)) {
        out.push_back({Kind::Focus, *below, State(*below).lastFocus});
        out.push_back({Kind::Activate, *below, {}});
    }
}

WindowCommands WindowManager::Load(Window w) {
    WindowCommands out;
    if (!ended_)
        LoadInto(w, out);
    return out;
}

WindowCommands WindowManager::Show(Window w) {
    WindowCommands out;
    if (ended_)
        return out;
    LoadInto(w, out);
    PerWindow& s = State(w);
    if (!s.shown) {
        s.shown = true;
        out.push_back({Kind::Show, w, {}});
    }
    ToTop(w);
    out.push_back({Kind::Raise, w, {}});
    // The keyboard first, so that the activation routine, which runs once the host reports the
    // window active, has the last word on it (the save window puts it on the list or the box).
    out.push_back({Kind::Focus, w, s.lastFocus});
    out.push_back({Kind::Activate, w, {}});
    return out;
}

WindowCommands WindowManager::Hide(Window w) {
    WindowCommands out;
    if (ended_)
        return out;
    LoadInto(w, out);
    PerWindow& s = State(w);
    if (s.shown) {
        s.shown = false;
        out.push_back({Kind::Hide, w, {}});
    }
    KeyboardBack(w, out);
    return out;
}

WindowCommands WindowManager::Unload(Window w) {
    WindowCommands out;
    PerWindow& s = State(w);
    if (ended_ || !s.loaded)
        return out;
    out.push_back({Kind::Unload, w, {}});
    s = PerWindow();
    std::erase(order_, w);
    KeyboardBack(w, out);
    return out;
}

WindowCommands WindowManager::Apply(const Outcome& outcome) {
    WindowCommands out;
    auto add = [&out](WindowCommands more) { out.insert(out.end(), more.begin(), more.end()); };
    for (const WindowStep& step : outcome.steps) {
        switch (step.action) {
        case WindowAction::Show:
            add(Show(step.window));
            break;
        case WindowAction::Hide:
            add(Hide(step.window));
            break;
        case WindowAction::Unload:
            add(Unload(step.window));
            break;
        }
    }
    if (outcome.endProcess && !ended_) {
        ended_ = true;
        out.push_back({Kind::EndProcess, Window::Main, {}});
    }
    return out;
}

WindowCommands WindowManager::CloseBoxPressed(Window w) {
    if (ended_ || !State(w).loaded)
        return {};
    switch (RulesOf(w).closeBox) {
    case CloseAction::None:
        return {};
    case CloseAction::Hide:
        return Hide(w);
    case CloseAction::Unload:
        return Unload(w);
    case CloseAction::EndRun:
        return Apply(OrdinaryEnd());
    }
    return {};
}

WindowCommands WindowManager::Activated(Window w) {
    WindowCommands out;
    PerWindow& s = State(w);
    if (ended_ || active_ == w || !s.loaded)
        return out;
    s.shown = true;
    active_ = w;
    ToTop(w);
    if (RulesOf(w).centre == Position::CentredOnActivate)
        out.push_back({Kind::Centre, w, {}});
    out.push_back({Kind::Activation, w, {}});
    return out;
}

WindowCommands WindowManager::Hidden(Window w) {
    WindowCommands out;
    State(w).shown = false;
    KeyboardBack(w, out);
    return out;
}

void WindowManager::Focused(Window w, std::string control) {
    State(w).lastFocus = std::move(control);
}

KeyResult WindowManager::Key(std::optional<Window> window, const KeyPress& key,
                             const KeyContext& context) const {
    KeyResult r;
    // Alt+F4 is the window system's close request, never the game's key.
    const bool gameKey = IsGameKey(key.key) && !key.alt;
    const bool letter = key.key.size() == 1;
    if (boxes_ > 0 || !window) {
        // A message box has every key: its buttons by Tab and by their letters (with or without
        // Alt, as a desktop's box takes them), Escape its cancel button; the game's keys and Alt
        // with another letter do nothing, and reach neither the windows behind nor the browser.
        if (!window && boxes_ == 0) {
            r.handled = gameKey;
            return r;
        }
        if (gameKey || (key.alt && letter)) {
            r.handled = true;
        }
        if (key.key == "Tab" && !key.alt && !key.ctrl) {
            r.handled = true;
            r.focus = NextStop(context.tabStops, context.current, key.shift);
        } else if (key.key == "Escape" && !context.cancel.empty()) {
            r.handled = true;
            r.press = context.cancel;
        } else if (letter && !key.ctrl) {
            if (std::string hit = ControlWithKey(context, Lower(key.key[0])); !hit.empty()) {
                r.handled = true;
                r.press = std::move(hit);
            }
        }
        return r;
    }
    if (gameKey) {
        // Only the main window has the menu; elsewhere the key does nothing, as on the desktop,
        // but never reloads the page or opens the browser's help.
        r.handled = true;
        if (*window == Window::Main && !key.shift && !key.alt && !key.ctrl)
            r.command = CommandForKey(key.key);
        return r;
    }
    if (key.key == "Tab" && !key.alt && !key.ctrl) {
        // Tab goes round the window's own controls and never leaves it.
        r.handled = true;
        r.focus = NextStop(context.tabStops, context.current, key.shift);
        return r;
    }
    if (key.alt && !key.ctrl && letter) {
        r.handled = true;
        const char k = Lower(key.key[0]);
        if (*window == Window::Main) {
            for (const Menu& menu : MenuBar())
                if (AccessKeyOf(menu.caption) == k) {
                    r.openMenu = std::string(menu.name);
                    return r;
                }
        }
        r.press = ControlWithKey(context, k);
        return r;
    }
    return r;
}

} // namespace quib::logic
