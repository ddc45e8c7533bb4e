// Every secondary window's life on the desktop, as the window manager has it and the web page
// does it too: Tab from its last control, Escape, F5 and F1 inside it, OK, the close box, and
// where the keyboard goes afterwards.
#include "UiFixture.h"
#include "logic/WindowManager.h"
#include "ui/FrmBewertung.h"
#include "ui/FrmHelp.h"
#include "ui/FrmHighScore.h"
#include "ui/FrmInfo.h"
#include "ui/FrmMain.h"
#include "ui/FrmSAV.h"
#include "ui/FrmStatistik.h"

#include <QApplication>
#include <QPushButton>
#include <QTest>

namespace quib::test {
namespace {

using logic::Window;

class WindowLifeTest : public UiTest {
  protected:
    // The main window active with the keyboard on "Antworten", then `item` chosen.
    Form& Open(QAction* FrmMain::*item, Window w) {
        FrmMain* main = session->frmMain.get();
        main->activateWindow();
        EXPECT_TRUE(QTest::qWaitForWindowActive(main));
        main->cmdAntworten->setFocus();
        ChooseMenuItem(item);
        Form* form = session->SlotOf(w).get();
        EXPECT_TRUE(form && QTest::qWaitForWindowActive(form));
        return *form;
    }
    bool MainHasTheKeyboardOnAntworten() {
        FrmMain* main = session->frmMain.get();
        return QTest::qWaitForWindowActive(main) &&
               QApplication::focusWidget() == main->cmdAntworten;
    }
};

TEST_F(WindowLifeTest, EverySecondaryWindowsKeysOkAndCloseBox) {
    StartGame();
    struct Row {
        Window window;
        QAction* FrmMain::*item;
        const char* ok; // nullptr: OK is a decision of the window's own
    };
    const Row rows[] = {
        {Window::SAV, &FrmMain::mnuDateiSichern, nullptr},
        {Window::HighScore, &FrmMain::mnuOptionenHighscore, "cmdOK"},
        {Window::Bewertung, &FrmMain::mnuBewertung, "cmdOK"},
        {Window::Statistik, &FrmMain::mnuOptStatistik, "cmdOK"},
        {Window::Info, &FrmMain::mnuHilfeInfo, "Command1"},
        {Window::Help, &FrmMain::mnuHilfeSpielbeschreibung, "cmdOK"},
    };
    for (const Row& row : rows) {
        const Window w = row.window;
        SCOPED_TRACE(std::string(logic::WindowName(w)));
        Form* form = &Open(row.item, w);
        EXPECT_EQ(form->objectName().toStdString(), logic::WindowName(w));

        // Tab and Shift+Tab from wherever the keyboard is stay in the window; Escape, F5 and F1
        // change no window.
        for (const Qt::KeyboardModifier shift : {Qt::NoModifier, Qt::ShiftModifier})
            for (int i = 0; i < 8; ++i) {
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, shift);
                ASSERT_NE(QApplication::focusWidget(), nullptr);
                EXPECT_EQ(QApplication::focusWidget()->window(), form);
            }
        for (const Qt::Key key : {Qt::Key_Escape, Qt::Key_F5, Qt::Key_F1})
            QTest::keyClick(QApplication::focusWidget(), key);
        EXPECT_TRUE(form->isVisible());
        EXPECT_EQ(QApplication::activeWindow(), form);
        EXPECT_EQ(session->frmHelp.IsLoaded() && session->frmHelp.get()->isVisible(),
                  w == Window::Help);

        if (row.ok) {
            Find<QPushButton>(form, row.ok)->click();
            EXPECT_FALSE(form->isVisible());
            EXPECT_TRUE(MainHasTheKeyboardOnAntworten());
            form = &Open(row.item, w);
        }
        const logic::CloseAction rule = logic::RulesOf(w).closeBox;
        if (rule == logic::CloseAction::EndRun)
            continue; // ends the run: below
        form->close();
        EXPECT_EQ(session->SlotOf(w).IsLoaded(), rule == logic::CloseAction::Hide);
        EXPECT_TRUE(MainHasTheKeyboardOnAntworten());
    }
    EXPECT_EQ(end.calls, 0);
    session->frmSAV.get()->close();
    EXPECT_EQ(end.calls, 1);
}

TEST_F(WindowLifeTest, EachSlotHoldsTheWindowOfItsName) {
    StartGame();
    for (const Window w : logic::kWindows)
        EXPECT_EQ(session->SlotOf(w).Load().objectName().toStdString(), logic::WindowName(w));
}

TEST_F(WindowLifeTest, TheRatingWindowUnloadedByItsCloseBoxComesBackAsLoaded) {
    StartGame();
    FrmBewertung* rating =
        static_cast<FrmBewertung*>(&Open(&FrmMain::mnuBewertung, Window::Bewertung));
    const QPoint centred = rating->pos();
    rating->Command1->click();
    ASSERT_NE(rating->Command1->text(), QStringLiteral("Command1"));
    rating->move(centred + QPoint(40, 30));
    rating->close();
    ASSERT_FALSE(session->frmBewertung.IsLoaded());
    rating = static_cast<FrmBewertung*>(&Open(&FrmMain::mnuBewertung, Window::Bewertung));
    EXPECT_EQ(rating->Command1->text(), QStringLiteral("Command1"));
    EXPECT_EQ(rating->pos(), centred);
}

} // namespace
} // namespace quib::test
