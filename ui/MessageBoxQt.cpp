#include "MessageBoxQt.h"
#include "ui/Forms.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace quib {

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
        box.exec();
        return MsgResult::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("&Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
}

} // namespace quib
