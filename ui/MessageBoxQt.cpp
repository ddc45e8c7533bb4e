#include "MessageBoxQt.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace quib {

namespace {

// Set up last: the box builds its layout anew when its icon or buttons change.
// A message box is as wide as its text, and the window manager cuts a longer title in its
// middle. The box grows to show the whole title beside the title bar's icon and buttons, whose
// size the window manager decides: the room for them is a guess in lines of the title font.
void WidenForTitle(QMessageBox& box, const QString& title) {
    QFont titleFont = box.font();
    titleFont.setBold(true);
    QFontMetrics metrics(titleFont);
    const int needed = metrics.horizontalAdvance(title) + 8 * metrics.height();
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout()))
        grid->addItem(new QSpacerItem(needed, 0, QSizePolicy::Minimum, QSizePolicy::Fixed),
                      grid->rowCount(), 0, 1, grid->columnCount());
}

} // namespace

MsgResult MessageBoxQt::Show(std::string_view text, std::optional<std::string_view> title,
                             MsgIcon icon, MsgButtons buttons) {
    QString body = FromUtf8(text);
    body.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    body.replace(QChar('\r'), QChar('\n'));

    QPointer<QWidget> owner = QApplication::activeWindow();
    QMessageBox box(owner);
    // Take the keyboard at once, also where no window manager hands it over; afterwards give it
    // back to the window that had it.
    QTimer::singleShot(0, &box, [&box] { box.activateWindow(); });
    struct GiveBack {
        QPointer<QWidget>& owner;
        ~GiveBack() {
            if (owner && owner->isVisible() && !QApplication::activeWindow())
                owner->activateWindow();
        }
    } giveBack{owner};
    box.setTextFormat(Qt::PlainText);
    // An empty title would make Qt put the program's name into the title bar; one blank keeps
    // the bar empty as asked.
    QString caption = title ? FromUtf8(*title) : FromUtf8(kAppTitle);
    box.setWindowTitle(caption.isEmpty() ? QStringLiteral(" ") : caption);
    box.setText(body);
    // A screen reader reads the box by its title (the program's name where the bar stays
    // empty) and its text, also as the description of the button that has the keyboard.
    box.setAccessibleName(caption.trimmed().isEmpty() ? FromUtf8(kAppTitle) : caption);
    box.setAccessibleDescription(body);
    switch (icon) {
    case MsgIcon::None:
        box.setIcon(QMessageBox::NoIcon);
        break;
    case MsgIcon::Information:
        box.setIcon(QMessageBox::Information);
        break;
    case MsgIcon::Warning:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgIcon::Question:
        box.setIcon(QMessageBox::Question);
        break;
    }
    if (buttons == MsgButtons::Ok) {
        QPushButton* ok = box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.setDefaultButton(ok);
        box.setEscapeButton(ok);
        ok->setAccessibleDescription(body);
        WidenForTitle(box, caption);
        box.exec();
        return MsgResult::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    yes->setAccessibleDescription(body);
    WidenForTitle(box, caption);
    box.exec();
    return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
}

} // namespace quib
