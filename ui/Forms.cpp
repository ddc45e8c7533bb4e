#include "ui/Forms.h"

#include "ui/Accessibility.h"
#include "ui/Controls.h"
#include "ui/Session.h"

#include <QAccessible>
#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QListView>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <exception>

#if QUIB_HAVE_XCB
#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#endif

namespace quib {

QFont UiFont(FontStyle style) {
    // The desktop's sans-serif font. Sizes go in pixels at 96 dpi, like the twip geometry, so
    // text and controls keep their proportions whatever dpi the X server reports.
    static const QString family = [] {
        QString f = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
        return f.isEmpty() ? QStringLiteral("Sans Serif") : f;
    }();
    QFont font(family);
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(std::max(1, static_cast<int>(std::lround(style.points * 96.0 / 72.0))));
    font.setBold(style.bold);
    font.setItalic(style.italic);
    return font;
}

QPoint CentredPosition(const QRect& screen, QSize outer) {
    // Floor division keeps the rule symmetric for windows larger than the screen.
    auto half = [](int v) { return v >= 0 ? v / 2 : -((-v + 1) / 2); };
    return {screen.x() + half(screen.width() - outer.width()),
            screen.y() + half(screen.height() - outer.height())};
}

bool OnWayland() {
    static const bool wayland =
        QGuiApplication::platformName().startsWith(QLatin1String("wayland"));
    return wayland;
}

Form::Form(Session& session, const QString& name) : session_(session) {
    InstallAccessibilityFactory();
    setObjectName(name);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(UiFont());
}

Form::~Form() {
    session_.NoteHiddenOrGone(this);
}

void Form::CloseBoxPressed() {
    Guard([this] { session_.CloseBoxPressed(*this); });
}

void Form::SetFrameStyle(FrameStyle style) {
    // Windows that stay out of the task bar are tool windows to the window manager.
    Qt::WindowFlags flags = (style.inTaskBar ? Qt::Window : Qt::Tool) | Qt::CustomizeWindowHint;
    if (style.titleBar) {
        flags |= Qt::WindowTitleHint;
        if (style.closeBox)
            flags |= Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;
        if (style.minMax)
            flags |= Qt::WindowMinMaxButtonsHint;
    }
    // Without a title bar Qt asks an X11 window manager for no decoration and ApplyX11Frame
    // adds the border. A Wayland compositor cannot be asked for a border alone: the window is
    // frameless there and draws its 1-pixel edge itself.
    drawsOwnEdge_ = !style.titleBar && OnWayland();
    if (drawsOwnEdge_)
        flags |= Qt::FramelessWindowHint;
    setWindowFlags(flags);
    frameStyle_ = style;
    hasTitleBar_ = style.titleBar;
    sizable_ = style.sizable;
}

void Form::ApplyX11Frame() {
#if QUIB_HAVE_XCB
    if (frameStyle_.titleBar && frameStyle_.windowIcon)
        return;
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (!x11 || !x11->connection())
        return;
    xcb_connection_t* c = x11->connection();
    const auto window = static_cast<xcb_window_t>(winId());
    auto atom = [c](const char* name) {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::strlen(name)), name),
            nullptr);
        xcb_atom_t a = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return a;
    };
    if (!frameStyle_.titleBar) {
        // Qt asks for no decoration at all when there is no title bar. The Motif hints can ask
        // for the border alone: moving, and resizing when the window is sizable.
        enum : std::uint32_t { kFunctions = 1, kDecorations = 2 };
        enum : std::uint32_t { kResize = 2, kMove = 4 };
        enum : std::uint32_t { kBorder = 2 };
        const std::uint32_t hints[5] = {kFunctions | kDecorations,
                                        kMove | (frameStyle_.sizable ? kResize : 0u), kBorder, 0,
                                        0};
        if (xcb_atom_t motif = atom("_MOTIF_WM_HINTS"))
            xcb_change_property(c, XCB_PROP_MODE_REPLACE, window, motif, motif, 32, 5, hints);
    }
    if (!frameStyle_.windowIcon) {
        // Qt gives every window the program's icon; without one the window manager shows its
        // own in the task bar.
        if (xcb_atom_t icon = atom("_NET_WM_ICON"))
            xcb_delete_property(c, window, icon);
    }
    xcb_flush(c);
#endif
}

void Form::SetClientSizeTw(int width, int height) {
    QSize size = TwSize(width, height);
    if (sizable_)
        resize(size);
    else
        setFixedSize(size);
}

QSize Form::OuterSize() const {
    QRect frame = frameGeometry();
    if (isVisible() && frame.size() != size())
        return frame.size();
    QMargins m = session_.KnownFrame(hasTitleBar_, sizable_);
    return size().grownBy(m);
}

void Form::CentreOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    bool frameKnown = isVisible() && frame.size() != size();
    centreWhenFramed_ = !frameKnown;
    estimatedFrame_ = frameKnown ? QMargins() : session_.KnownFrame(hasTitleBar_, sizable_);
    // For a window, move() places the outer frame's top-left corner.
    move(CentredPosition(screen->geometry(), OuterSize()));
}

void Form::FinishLoad() {
    NameForScreenReaders(this);
}

void Form::Guard(const std::function<void()>& routine) {
    if (session_.Ended())
        return;
    try {
        routine();
    } catch (const FileError& e) {
        session_.ReportFileError(e, "");
    } catch (const std::exception& e) {
        session_.Message(std::string("Ein unerwarteter Fehler ist aufgetreten:\r\r") + e.what(),
                         "QuibGame - Fehler", MsgIcon::Warning);
    }
}

bool Form::event(QEvent* e) {
    if (e->type() == QEvent::WindowActivate)
        session_.NoteActivated(this);
    // Read before the event is handled: a deferred delete ends this form inside it.
    const bool activated = e->type() == QEvent::WindowActivate;
    const bool handled = QWidget::event(e);
    if (!activated)
        return handled;
    // Back from another window (a message box, a dialog) the keyboard is where it was, and Qt
    // tells no focus: a screen reader would name the window alone. The control that has the
    // keyboard is told again, with its description (on the main window: the question).
    // The menu bar has the keyboard only for a moment after Alt, and is not told.
    QWidget* focused = focusWidget();
    if (focused && focused->isVisible() && !qobject_cast<QMenuBar*>(focused)) {
        QAccessibleEvent told(focused, QAccessible::Focus);
        // In a list the entry that has the keyboard is told, as Qt does when it moves.
        if (auto* list = qobject_cast<QListView*>(focused); list && list->currentIndex().isValid())
            told.setChild(list->currentIndex().row());
        QAccessible::updateAccessibility(&told);
    }
    return handled;
}

void Form::changeEvent(QEvent* e) {
    QWidget::changeEvent(e);
    // Some window managers minimise a window that asks for no minimise button. Without a
    // task-bar entry the player could not get it back, so it comes back at once.
    if (e->type() == QEvent::WindowStateChange && isMinimized() && !frameStyle_.minMax &&
        !frameStyle_.inTaskBar) {
        QTimer::singleShot(0, this, [this] {
            if (isMinimized() && isVisible())
                showNormal();
        });
    }
}

void Form::closeEvent(QCloseEvent* e) {
    // The window itself decides what its close box does; Qt must not just hide it.
    e->ignore();
    CloseBoxPressed();
}

void Form::mousePressEvent(QMouseEvent* e) {
    // A sizable window without title bar is resized by dragging its edge, which the compositor
    // does once it is asked to.
    if (drawsOwnEdge_ && sizable_ && e->button() == Qt::LeftButton && windowHandle()) {
        constexpr int kGrip = 4;
        const QPoint p = e->position().toPoint();
        Qt::Edges edges;
        if (p.x() < kGrip)
            edges |= Qt::LeftEdge;
        if (p.x() >= width() - kGrip)
            edges |= Qt::RightEdge;
        if (p.y() < kGrip)
            edges |= Qt::TopEdge;
        if (p.y() >= height() - kGrip)
            edges |= Qt::BottomEdge;
        if (edges && windowHandle()->startSystemResize(edges)) {
            e->accept();
            return;
        }
    }
    QWidget::mousePressEvent(e);
}

void Form::paintEvent(QPaintEvent* e) {
    QWidget::paintEvent(e);
    if (!drawsOwnEdge_)
        return;
    QPainter painter(this);
    painter.setPen(palette().color(QPalette::Shadow));
    painter.drawRect(rect().adjusted(0, 0, -1, -1));
}

void Form::moveEvent(QMoveEvent* e) {
    QWidget::moveEvent(e);
    LearnFrame();
}

void Form::resizeEvent(QResizeEvent* e) {
    QWidget::resizeEvent(e);
    LearnFrame();
}

void Form::showEvent(QShowEvent* e) {
    // Sent before the native window is mapped, so the window manager frames it as asked.
    if (!e->spontaneous())
        ApplyX11Frame();
    QWidget::showEvent(e);
    LearnFrame();
    // The game is played by keyboard as much as by mouse: the focus mark shows from the start,
    // where Qt would draw it only after the first Tab or arrow key. Qt clears the mark while
    // it shows a window, so it is set once the window is up.
    QTimer::singleShot(0, this, [this] {
        setAttribute(Qt::WA_KeyboardFocusChange);
        if (QWidget* focus = focusWidget())
            focus->update();
    });
}

void Form::LearnFrame() {
    if (!isVisible())
        return;
    QRect outer = frameGeometry();
    QRect inner = geometry();
    if (outer == inner)
        return;
    QMargins frame(inner.left() - outer.left(), inner.top() - outer.top(),
                   outer.right() - inner.right(), outer.bottom() - inner.bottom());
    session_.LearnFrame(hasTitleBar_, sizable_, frame);
    if (centreWhenFramed_) {
        centreWhenFramed_ = false;
        QScreen* screen = this->screen();
        if (frame != estimatedFrame_ && screen) {
            QSize outerSize = outer.size();
            if (outerWish_.isValid()) {
                // The outer size was set with a guessed frame: now it is set with the real one.
                resize(outerWish_.shrunkBy(frame).expandedTo(minimumSize()));
                outerSize = size().grownBy(frame);
            }
            move(CentredPosition(screen->geometry(), outerSize));
        }
    }
}

void Form::SetOuterSize(QSize outer) {
    outerWish_ = outer;
    // A Wayland compositor that draws the frame never tells its size: the window opens with its
    // designed client area, the smallest it may have, which is what a floating compositor shows.
    if (OnWayland() && session_.KnownFrame(hasTitleBar_, sizable_).isNull()) {
        resize(minimumSize());
        return;
    }
    resize(outer.shrunkBy(session_.KnownFrame(hasTitleBar_, sizable_)).expandedTo(minimumSize()));
}

FormSlot::FormSlot(Session& session, Factory factory)
    : session_(session), factory_(std::move(factory)) {}

FormSlot::~FormSlot() {
    Discard();
}

void FormSlot::Discard() {
    Form* f = form_;
    form_ = nullptr;
    delete f;
}

Form& FormSlot::Load() {
    return Load(false);
}

Form& FormSlot::Load(bool toShow) {
    if (!form_) {
        session_.Windows().Load(session_.WindowOf(*this));
        form_ = factory_(session_).release();
        Form* f = form_;
        finishPending_ = toShow && f->finishWhenShown_;
        if (!finishPending_)
            f->FinishLoad();
        f->Guard([f] { f->Form_Load(); });
    }
    return *form_;
}

void FormSlot::Show() {
    Form& f = Load(true);
    if (session_.Ended())
        return;
    if (OnWayland())
        GiveOwner(f);
    session_.Windows().Show(session_.WindowOf(*this));
    f.show();
    if (finishPending_) {
        finishPending_ = false;
        f.FinishLoad();
    }
    f.raise();
    f.activateWindow();
    session_.NoteActivated(&f);
}

void FormSlot::GiveOwner(Form& f) {
    // A Wayland compositor places every window itself: a secondary window that names the window
    // it was opened from as its transient parent is kept over it (a tiling compositor floats it
    // there instead of tiling it beside). Only the native window learns its parent; the widget
    // stays a top-level window, so the widget and accessibility trees are those of X11. The
    // main and start windows are top-level windows of their own.
    FormSlot& mainSlot = session_.frmMain;
    FormSlot& introSlot = session_.frmIntro;
    if (&f == mainSlot.get() || &f == introSlot.get())
        return;
    f.winId(); // the native window, to which the parent is given before it is mapped
    auto candidate = [&f](Form* w) -> Form* {
        if (!w || w == &f || !w->isVisible() || !w->windowHandle())
            return nullptr;
        // Never a window that is kept over this one.
        for (QWindow* up = w->windowHandle(); up; up = up->transientParent())
            if (up == f.windowHandle())
                return nullptr;
        return w;
    };
    Form* owner = candidate(session_.ActiveForm());
    if (!owner)
        owner = candidate(mainSlot.get());
    if (!owner)
        owner = candidate(introSlot.get());
    if (QWindow* window = f.windowHandle())
        window->setTransientParent(owner ? owner->windowHandle() : nullptr);
}

void FormSlot::Hide() {
    Form& f = Load();
    const bool hadKeyboard = f.isActiveWindow();
    const logic::WindowCommands back = session_.Windows().Hide(session_.WindowOf(*this));
    f.hide();
    session_.NoteHiddenOrGone(&f);
    if (hadKeyboard)
        GiveKeyboardBack(back);
}

void FormSlot::GiveKeyboardBack(const logic::WindowCommands& commands) {
    // Without a window manager nobody else would: the window below takes the keyboard, as it
    // would take it from a window manager. (Qt puts it back on the control that had it there.)
    for (const logic::WindowCommand& c : commands)
        if (c.kind == logic::WindowCommand::Kind::Activate)
            if (Form* below = session_.SlotOf(c.window).get())
                below->activateWindow();
}

void FormSlot::Unload() {
    if (!form_)
        return;
    Form* f = form_;
    f->Guard([f] { f->Form_Unload(); });
    form_ = nullptr;
    const bool hadKeyboard = f->isActiveWindow();
    const logic::WindowCommands back = session_.Windows().Unload(session_.WindowOf(*this));
    f->hide();
    session_.NoteHiddenOrGone(f);
    if (hadKeyboard && !session_.Ended())
        GiveKeyboardBack(back);
    // The window may be unloading itself from inside one of its own routines.
    session_.Bury(f);
}

} // namespace quib
