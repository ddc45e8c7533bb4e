// What a screen reader finds in the windows: every control the player operates, every picture
// and every list has a name, and the main window reads the question before its answers.
#include "UiFixture.h"

#include "ui/FrmDaten.h"
#include "ui/FrmMain.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>

#include <functional>

namespace quib::test {
namespace {

bool Operated(QAccessible::Role role) {
    switch (role) {
    case QAccessible::PushButton:
    case QAccessible::RadioButton:
    case QAccessible::CheckBox:
    case QAccessible::EditableText:
    case QAccessible::List:
    case QAccessible::ComboBox:
    case QAccessible::SpinBox:
    case QAccessible::Slider:
    case QAccessible::MenuItem:
    case QAccessible::Table:
    case QAccessible::Tree:
        return true;
    default:
        return false;
    }
}

class Accessibility : public UiTest {
  protected:
    // Walks the accessibility tree of every window of ours that exists now. Controls that the
    // window keeps hidden (answers a question does not have) are skipped.
    void CheckEveryWindow(const char* when) {
        int windows = 0;
        for (QWidget* top : QApplication::topLevelWidgets()) {
            if (!dynamic_cast<Form*>(top))
                continue;
            ++windows;
            Walk(QAccessible::queryAccessibleInterface(top), top, when);
        }
        EXPECT_GT(windows, 0) << when;
    }

    void Walk(QAccessibleInterface* iface, QWidget* window, const char* when) {
        if (!iface)
            return;
        auto* widget = qobject_cast<QWidget*>(iface->object());
        if (widget && widget != window && !widget->isVisibleTo(window))
            return;
        auto* label = qobject_cast<QLabel*>(widget);
        const bool picture = iface->role() == QAccessible::Graphic ||
                             (label && label->hasScaledContents());
        if ((Operated(iface->role()) || picture) && iface->text(QAccessible::Name).isEmpty()) {
            ADD_FAILURE() << when << ": " << window->objectName().toStdString() << " has a "
                          << (picture ? "picture" : "control") << " without a name: "
                          << (iface->object() ? iface->object()->objectName().toStdString()
                                              : std::string("?"))
                          << " (role " << iface->role() << ")";
        }
        for (int i = 0; i < iface->childCount(); ++i)
            Walk(iface->child(i), window, when);
    }

    QString NameOf(QWidget* w) {
        return QAccessible::queryAccessibleInterface(w)->text(QAccessible::Name);
    }
};

TEST_F(Accessibility, EveryWindowNamesWhatThePlayerOperatesAndSees) {
    StartRun();
    Reveal();
    CheckEveryWindow("start window with its choices");
    Choose(1);
    CheckEveryWindow("personal data window");
    FrmDaten* daten = session->frmDaten.get();
    ASSERT_NE(daten, nullptr);
    EXPECT_EQ(NameOf(daten->txtName), QStringLiteral("Name"));
    daten->txtName->setText(QStringLiteral("Anna"));
    daten->Command1->click();
    // The main window's first activation has created every secondary window.
    CheckEveryWindow("main window and the secondary windows");

    FrmMain* main = session->frmMain.get();
    EXPECT_EQ(NameOf(main->imgBild), QStringLiteral("Bild zur Frage"));
    EXPECT_EQ(NameOf(main->lstGegenstände), QStringLiteral("Gegenstände"));
    EXPECT_EQ(NameOf(main->cmdAntworten), QStringLiteral("Antworten"));
    EXPECT_EQ(NameOf(main->Opt[0]), QStringLiteral("Apfel nehmen"));
}

TEST_F(Accessibility, TheQuestionIsReadBeforeItsAnswersInTheirOrder) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    // The order a screen reader goes through the window.
    QList<QObject*> order;
    std::function<void(QAccessibleInterface*)> walk = [&](QAccessibleInterface* iface) {
        order.append(iface->object());
        for (int i = 0; i < iface->childCount(); ++i)
            walk(iface->child(i));
    };
    walk(QAccessible::queryAccessibleInterface(main));
    const QList<QObject*> expected{main->lblFrage, main->Opt[0], main->Opt[1], main->Opt[2],
                                   main->cmdAntworten, main->imgBild};
    qsizetype last = -1;
    for (QObject* o : expected) {
        qsizetype at = order.indexOf(o);
        EXPECT_GT(at, last) << o->objectName().toStdString();
        last = at;
    }
}

} // namespace
} // namespace quib::test
