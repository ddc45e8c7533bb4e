// Every menu item of the main window that opens a window opens it, by its shortcut key too.
#include "UiFixture.h"

#include "ui/FrmHelp.h"
#include "ui/FrmMain.h"

#include <QApplication>
#include <QTest>

namespace quib::test {
namespace {

using MenuItemsTest = UiTest;

// The items are given as pointers to FrmMain members, and ChooseMenuItem picks each one through
// the menu. Each must show its window, and no message box may appear along the way.
TEST_F(MenuItemsTest, EachItemOpensItsWindow) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    struct Case {
        QAction* FrmMain::*item;
        FormSlot* slot;
    };
    const Case cases[] = {
        {&FrmMain::mnuDateiLaden, &session->frmSAV},
        {&FrmMain::mnuDateiSichern, &session->frmSAV},
        {&FrmMain::mnuOptionenHighscore, &session->frmHighScore},
        {&FrmMain::mnuBewertung, &session->frmBewertung},
        {&FrmMain::mnuOptStatistik, &session->frmStatistik},
        {&FrmMain::mnuHilfeSpielbeschreibung, &session->frmHelp},
        {&FrmMain::mnuHilfeInfo, &session->frmInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE((main->*c.item)->objectName().toStdString());
        ChooseMenuItem(c.item);
        EXPECT_TRUE(c.slot->get()->isVisible());
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenuItemsTest, F1ShowsTheInstructions) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    // The window is made active first so that the F1 key click reaches its shortcut; the help
    // window's OK then hides it again.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    QTest::keyClick(main, Qt::Key_F1);
    FrmHelp* help = session->frmHelp.get();
    EXPECT_TRUE(help->isVisible());
    help->cmdOK->click();
    EXPECT_FALSE(help->isVisible());
}

} // namespace
} // namespace quib::test
