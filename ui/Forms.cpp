#include "ui/Forms.h"

#include "ui/Session.h"

#include <QCloseEvent>
#include <QFontDatabase>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <exception>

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

Form::Form(Session& session, const QString& name) : session_(session) {
    setObjectName(name);
    setAttribute(Qt::WA_QuitOnClose, false);
    setFont(UiFont());
}

Form::~Form() {
    session_.NoteHiddenOrGone(this);
}

void Form::CloseBoxPressed() {
    Guard([this] {
        if (FormSlot* slot = session_.SlotOf(this))
            slot->Unload();
    });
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
    setWindowFlags(flags);
    hasTitleBar_ = style.titleBar;
    sizable_ = style.sizable;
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
    QMargins m = session_.KnownFrame(hasTitleBar_);
    return size().grownBy(m);
}

void Form::CentreOnScreen() {
    QScreen* screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return;
    QRect frame = frameGeometry();
    bool frameKnown = isVisible() && frame.size() != size();
    centreWhenFramed_ = !frameKnown;
    estimatedFrame_ = frameKnown ? QMargins() : session_.KnownFrame(hasTitleBar_);
    // For a window, move() places the outer frame's top-left corner.
    move(CentredPosition(screen->geometry(), OuterSize()));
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
    return QWidget::event(e);
}

void Form::closeEvent(QCloseEvent* e) {
    // The window itself decides what its close box does; Qt must not just hide it.
    e->ignore();
    CloseBoxPressed();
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
    QWidget::showEvent(e);
    LearnFrame();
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
    session_.LearnFrame(hasTitleBar_, frame);
    if (centreWhenFramed_) {
        centreWhenFramed_ = false;
        QScreen* screen = this->screen();
        if (frame != estimatedFrame_ && screen)
            move(CentredPosition(screen->geometry(), outer.size()));
    }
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
    if (!form_) {
        form_ = factory_(session_).release();
        Form* f = form_;
        f->Guard([f] { f->Form_Load(); });
    }
    return *form_;
}

void FormSlot::Show() {
    Form& f = Load();
    if (session_.Ended())
        return;
    f.show();
    f.raise();
    f.activateWindow();
    session_.NoteActivated(&f);
}

void FormSlot::Hide() {
    Form& f = Load();
    f.hide();
    session_.NoteHiddenOrGone(&f);
}

void FormSlot::Unload() {
    if (!form_)
        return;
    Form* f = form_;
    f->Guard([f] { f->Form_Unload(); });
    form_ = nullptr;
    f->hide();
    session_.NoteHiddenOrGone(f);
    // The window may be unloading itself from inside one of its own routines.
    session_.Bury(f);
}

} // namespace quib
