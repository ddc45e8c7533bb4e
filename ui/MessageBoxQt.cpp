#include "MessageBoxQt.h"

#include <QMessageBox>
#include <QPushButton>

namespace quib {

MsgResult MessageBoxQt::Show(std::string_view text, std::optional<std::string_view> title,
                             MsgIcon icon, MsgButtons buttons) {
    QString body = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
    body.replace(QChar('\r'), QChar('\n'));
    QMessageBox box;
    box.setWindowTitle(title ? QString::fromUtf8(title->data(), static_cast<qsizetype>(title->size()))
                             : QString::fromUtf8(kAppTitle.data(), static_cast<qsizetype>(kAppTitle.size())));
    box.setText(body);
    switch (icon) {
    case MsgIcon::None: box.setIcon(QMessageBox::NoIcon); break;
    case MsgIcon::Information: box.setIcon(QMessageBox::Information); break;
    case MsgIcon::Warning: box.setIcon(QMessageBox::Warning); break;
    case MsgIcon::Question: box.setIcon(QMessageBox::Question); break;
    }
    if (buttons == MsgButtons::Ok) {
        box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
        box.exec();
        return MsgResult::Ok;
    }
    QPushButton* yes = box.addButton(QStringLiteral("Ja"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("Nein"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    box.setEscapeButton(no);
    box.exec();
    return box.clickedButton() == yes ? MsgResult::Yes : MsgResult::No;
}

} // namespace quib
