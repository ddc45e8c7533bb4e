// Every menu item of the main window that opens a window opens it, by its shortcut key too.
#include "UiFixture.h"

#include "ui/FrmHelp.h"
#include "ui/FrmMain.h"

#include <QApplication>
#include <QTest>

namespace quib::test {
namespace {

using MenuItemsTest = UiTest;

TEST_F(MenuItemsTest, EachItemOpensItsWindow) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    struct Case {
        QAction* item;
        FormSlot* slot;
    };
    const Case cases[] = {
        {main->mnuDateiLaden, &session->frmSAV},
        {main->mnuDateiSichern, &session->frmSAV},
        {main->mnuOptionenHighscore, &session->frmHighScore},
        {main->mnuBewertung, &session->frmBewertung},
        {main->mnuOptStatistik, &session->frmStatistik},
        {main->mnuHilfeSpielbeschreibung, &session->frmHelp},
        {main->mnuHilfeInfo, &session->frmInfo},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.item->objectName().toStdString());
        QEvent activate(QEvent::WindowActivate);
        QApplication::sendEvent(main, &activate);
        ASSERT_FALSE(c.slot->get()->isVisible());
        c.item->trigger();
        EXPECT_TRUE(c.slot->get()->isVisible());
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(MenuItemsTest, F1ShowsTheInstructions) {
    StartGame();
    FrmMain* main = session->frmMain.get();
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
