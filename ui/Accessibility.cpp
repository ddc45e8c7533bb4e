#include "ui/Accessibility.h"

#include "ui/Forms.h"

#include <QAccessibleWidget>
#include <QLabel>
#include <QTimer>
#include <QVariant>

namespace quib {

namespace {

constexpr const char* kReadable = "quibReadable";
constexpr const char* kAnnouncer = "quibAnnouncer";

// A window of ours. Plain widgets are "fillers" to AT-SPI; screen readers announce frames and
// dialogs. The start and main windows are the program's frames, every other window a dialog.
class FormAccessible : public QAccessibleWidget {
  public:
    explicit FormAccessible(QWidget* form)
        : QAccessibleWidget(form, IsFrame(form) ? QAccessible::Window : QAccessible::Dialog) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            QString name = widget()->accessibleName();
            if (name.isEmpty())
                name = widget()->windowTitle().trimmed();
            return name;
        }
        return QAccessibleWidget::text(t);
    }

  private:
    static bool IsFrame(const QWidget* form) {
        return form->objectName() == QLatin1String("frmMain") ||
               form->objectName() == QLatin1String("frmIntro");
    }
};

// A label with a text interface, so that a screen reader reads its caption as text (by line,
// word or character) and not only as a name.
class ReadableLabel : public QAccessibleWidget, public QAccessibleTextInterface {
  public:
    explicit ReadableLabel(QLabel* label) : QAccessibleWidget(label, QAccessible::StaticText) {}

    void* interface_cast(QAccessible::InterfaceType t) override {
        if (t == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface*>(this);
        return QAccessibleWidget::interface_cast(t);
    }

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name) {
            const QString name = widget()->accessibleName();
            return name.isEmpty() ? Caption() : name;
        }
        if (t == QAccessible::Value)
            return Caption();
        return QAccessibleWidget::text(t);
    }

    // The text interface; there is no selection and no caret in a label.
    void selection(int, int* start, int* end) const override { *start = *end = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int start, int end) const override {
        const QString caption = Caption();
        start = qBound(0, start, static_cast<int>(caption.size()));
        end = end < 0 ? static_cast<int>(caption.size())
                      : qBound(start, end, static_cast<int>(caption.size()));
        return caption.mid(start, end - start);
    }
    int characterCount() const override { return static_cast<int>(Caption().size()); }
    QRect characterRect(int) const override { return {}; }
    int offsetAtPoint(const QPoint&) const override { return -1; }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int* start, int* end) const override {
        // One run without attributes over the whole text: a reader that walks the runs from
        // `end` to `end` moves on.
        (void)offset;
        *start = 0;
        *end = characterCount();
        return {};
    }

  private:
    QString Caption() const { return static_cast<const QLabel*>(widget())->text(); }
};

// The window's announcer: a notification, which screen readers speak as it is shown. The text
// is its name; it has no caption, so nothing is drawn.
class AnnouncerAccessible : public QAccessibleWidget {
  public:
    explicit AnnouncerAccessible(QWidget* announcer)
        : QAccessibleWidget(announcer, QAccessible::Notification) {}

    QString text(QAccessible::Text t) const override {
        if (t == QAccessible::Name)
            return widget()->accessibleName();
        return QAccessibleWidget::text(t);
    }
};

QAccessibleInterface* Factory(const QString&, QObject* object) {
    auto* widget = qobject_cast<QWidget*>(object);
    if (!widget)
        return nullptr;
    if (dynamic_cast<Form*>(widget))
        return new FormAccessible(widget);
    if (widget->property(kAnnouncer).toBool())
        return new AnnouncerAccessible(widget);
    if (auto* label = qobject_cast<QLabel*>(widget); label && label->property(kReadable).toBool())
        return new ReadableLabel(label);
    return nullptr;
}

} // namespace

void InstallAccessibilityFactory() {
    static const bool installed = [] {
        QAccessible::installFactory(Factory);
        return true;
    }();
    (void)installed;
}

void MakeReadable(QLabel* label, const QString& name) {
    label->setProperty(kReadable, true);
    // Qt makes an object's interface once and keeps it, and setting the caption has made one
    // already: it goes, and the next query makes the readable one.
    QAccessibleInterface* made = QAccessible::queryAccessibleInterface(label);
    if (made && !dynamic_cast<ReadableLabel*>(made))
        QAccessible::deleteAccessibleInterface(QAccessible::uniqueId(made));
    label->setAccessibleName(name);
}

void Describe(QWidget* control, const QString& description) {
    if (control->accessibleDescription() != description)
        control->setAccessibleDescription(description);
}

void Announce(QWidget* window, const QString& text) {
    if (!window || text.trimmed().isEmpty())
        return;
    auto* announcer = window->findChild<QWidget*>(QLatin1String(kAnnouncer),
                                                  Qt::FindDirectChildrenOnly);
    if (!announcer) {
        announcer = new QWidget(window);
        announcer->setObjectName(QLatin1String(kAnnouncer));
        announcer->setProperty(kAnnouncer, true);
        // Takes no room, no click and no keyboard: it exists for the screen reader alone.
        announcer->setGeometry(0, 0, 0, 0);
        announcer->setAttribute(Qt::WA_TransparentForMouseEvents);
        announcer->setFocusPolicy(Qt::NoFocus);
        announcer->hide();
    }
    // Each announcement is a new showing of the notification; the name is set while it is
    // hidden, so the reader never hears a half-changed one.
    announcer->hide();
    announcer->setAccessibleName(text.trimmed());
    if (!window->isVisible())
        return;
    announcer->show();
    // Hidden again soon: a shown child would be shown, and spoken, again with its window.
    QTimer::singleShot(1000, announcer, &QWidget::hide);
}

} // namespace quib
