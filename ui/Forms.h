#pragma once
// The forms layer: window geometry in twips, the one font mapping, the centring rule and the
// lifecycle every window of the game follows (created on first show or hide with its load
// routine, shown and hidden afterwards with its state and place kept, activation only when the
// player turns to it from another window of ours, unloading with its unload routine).
#include <QFont>
#include <QMargins>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QWidget>

#include "logic/Forms.h"
#include "logic/WindowManager.h"

#include <functional>
#include <memory>
#include <string>
#include <string_view>

namespace quib {

class Session;

// 15 twips make one pixel at 96 dpi; Qt's own scaling takes care of larger screens.
inline constexpr int kTwipsPerPixel = 15;
constexpr int Tw(int twips) {
    return twips >= 0 ? (twips + kTwipsPerPixel / 2) / kTwipsPerPixel
                      : -((-twips + kTwipsPerPixel / 2) / kTwipsPerPixel);
}
inline QRect TwRect(int left, int top, int width, int height) {
    return {Tw(left), Tw(top), Tw(width), Tw(height)};
}
// The engine's texts are UTF-8 (converted from Windows-1252 where they come from files).
inline QString FromUtf8(std::string_view s) {
    return QString::fromUtf8(s.data(), static_cast<qsizetype>(s.size()));
}

inline QSize TwSize(int width, int height) {
    return {Tw(width), Tw(height)};
}

// The two type faces the windows were designed with. Neither is on most desktops, so both map
// here, and only here, to the desktop's sans-serif font at the given point size.
using Face = logic::FontFace;
using FontStyle = logic::FontSpec;
QFont UiFont(FontStyle style);
inline QFont UiFont(double points = 8.25, bool bold = false, bool italic = false) {
    return UiFont(FontStyle{Face::MsSansSerif, points, bold, italic});
}

// Top-left position of a window of this outer size centred on the whole screen (task bar
// included). A window larger than the screen gets a negative position.
QPoint CentredPosition(const QRect& screen, QSize outer);

// Whether the windows go to a Wayland compositor. There no window places itself, a window
// without title bar draws its own edge, and a secondary window names its owner, over which the
// compositor keeps it.
bool OnWayland();

// A window of the game. Subclasses create their controls in the constructor (hidden from the
// player until the first Show) and put their routines into the virtual handlers.
class Form : public QWidget {
  public:
    Form(Session& session, const QString& name);
    ~Form() override;

    // The event routines of the lifecycle.
    virtual void Form_Load() {}
    virtual void Form_Activate() {}
    virtual void Form_Unload() {}

    // The close box (or Alt+F4). By default the window is unloaded; windows without a close
    // box of their own refuse, and some end the run.
    virtual void CloseBoxPressed();

    // The widget whose top-left corner is the origin of the controls' twip positions.
    virtual QWidget* Client() { return this; }
    // Client area in twips (a window's designed size is the size of its client area).
    void SetClientSizeTw(int width, int height);
    // Sets the outer size (border, title bar and menu bar included), as far as the client area
    // does not shrink below its minimum; set again once the window manager's real frame is
    // known, if it was guessed before.
    void SetOuterSize(QSize outer);
    // Outer size: border and title bar included. Before the window manager has framed the
    // window once, the frame is estimated from other windows of ours.
    QSize OuterSize() const;
    // Centres the window on its screen by the outer size.
    void CentreOnScreen();

    Session& session() { return session_; }

    // The window's frame, as its description gives it.
    using FrameStyle = logic::FrameStyle;
    void SetFrameStyle(FrameStyle style);

    // The part of loading that concerns the accessibility bridge: names for screen readers of
    // the controls without a caption. Runs when the window is loaded, after its constructor; for
    // a window that sets finishWhenShown_ and is loaded to be shown, right after it is shown.
    virtual void FinishLoad();

    // Runs an event routine. A failed file operation (FileError) or any other exception is
    // caught here and reported in a message box; nothing runs once the process has ended.
    void Guard(const std::function<void()>& routine);

  protected:
    friend class FormSlot;
    bool event(QEvent* e) override;
    void changeEvent(QEvent* e) override;
    void closeEvent(QCloseEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void resizeEvent(QResizeEvent* e) override;
    void showEvent(QShowEvent* e) override;

    Session& session_;
    FrameStyle frameStyle_;
    bool hasTitleBar_ = true;
    bool sizable_ = true;
    // Naming or showing a control starts the accessibility bridge when it is not running yet,
    // which takes longer than all the rest of a window's start. Qt starts it when a window is
    // shown, after the window is mapped: the first window of a run sets this, keeps its controls
    // hidden until FinishLoad and names them there, so that it is mapped first.
    bool finishWhenShown_ = false;

  private:
    // Centred with an estimated frame before the window manager framed the window: centred
    // again, once, as soon as the real frame is known.
    bool centreWhenFramed_ = false;
    QMargins estimatedFrame_;
    QSize outerWish_;

  private:
    void LearnFrame();
    // What Qt's window flags cannot say to an X11 window manager: a border without a title bar,
    // and no window icon. Set on the native window just before it is mapped.
    void ApplyX11Frame();
    // On Wayland a window without title bar is frameless and draws the border itself; a
    // compositor frames only what has a title bar.
    bool drawsOwnEdge_ = false;
};

// One window's place in the program: the window exists only while it is loaded.
class FormSlot {
  public:
    using Factory = std::function<std::unique_ptr<Form>(Session&)>;
    FormSlot(Session& session, Factory factory);
    ~FormSlot();
    FormSlot(const FormSlot&) = delete;
    FormSlot& operator=(const FormSlot&) = delete;

    bool IsLoaded() const { return form_ != nullptr; }
    Form* get() const { return form_; }
    // Creates the window and runs its load routine, unless it is loaded already.
    Form& Load();
    // Loads when needed, makes the window visible, brings it to the front and activates it.
    void Show();
    // Loads when needed (the window then stays hidden), hides it and keeps it.
    void Hide();
    // Runs the unload routine and discards the window.
    void Unload();
    // Discards the window without its unload routine (the end of the process).
    void Discard();

  private:
    Form& Load(bool toShow);
    void GiveOwner(Form& f);
    void GiveKeyboardBack(const std::vector<logic::WindowCommand>& commands);

    Session& session_;
    Factory factory_;
    Form* form_ = nullptr;
    bool finishPending_ = false;
};

template <class T> class Slot : public FormSlot {
  public:
    Slot(Session& session)
        : FormSlot(session,
                   [](Session& s) -> std::unique_ptr<Form> { return std::make_unique<T>(s); }) {}
    T& Load() { return static_cast<T&>(FormSlot::Load()); }
    T* get() const { return static_cast<T*>(FormSlot::get()); }
};

} // namespace quib
