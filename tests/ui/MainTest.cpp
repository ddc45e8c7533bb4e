// The main window: answering by button and by click, the two views, a new game, the ends of a
// run, and the secondary windows hidden on its activation.
#include "UiFixture.h"

#include "ui/FrmBewertung.h"
#include "ui/FrmHelp.h"
#include "ui/FrmHighScore.h"
#include "ui/FrmInfo.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"
#include "ui/FrmSAV.h"
#include "ui/FrmStatistik.h"

#include <QApplication>
#include <QTest>

namespace quib::test {
namespace {

// Main starts a game and returns the main window, so each test begins on the first question.
class MainTest : public UiTest {
  protected:
    FrmMain* Main() {
        StartGame();
        return session->frmMain.get();
    }
};

TEST_F(MainTest, ShowsTheFirstQuestion) {
    FrmMain* main = Main();
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(main->lblFrage->text().left(11), QStringLiteral("Frage eins?"));
    // Level and IQ are shown with a leading space where a minus sign would go: 1 as " 1", 0 as "
    // 0", and later −3 as "-3". The first question has three answers, so Opt[2] is shown and
    // Opt[3] is hidden.
    EXPECT_EQ(main->lblLevel->text(), QStringLiteral(" 1"));
    EXPECT_EQ(main->lblIQ->text(), QStringLiteral(" 0"));
    EXPECT_EQ(main->Opt[0]->text(), QStringLiteral("Apfel nehmen"));
    EXPECT_TRUE(main->Opt[2]->isVisibleTo(main));
    EXPECT_FALSE(main->Opt[3]->isVisibleTo(main));
    // A keyboard player starts on the first answer, not on the view switch.
    EXPECT_EQ(main->focusWidget(), main->Opt[0]);
    EXPECT_EQ(main->windowTitle(),
              QStringLiteral("DEMOVERSION - Mehr Infos auf: https://www.quibgame.example/"));
}

// Without the click-to-answer tick, a click on an option only checks it, and the question and the
// Answers counter stay as they were. cmdAntworten then moves on to question 2, adds one to
// Answers, clears the selection (SelectedAnswer −1) and leaves focus on the button.
TEST_F(MainTest, WithoutTheTickOnlyTheButtonAnswers) {
    FrmMain* main = Main();
    std::int32_t answers = game.settings.Answers;
    QTest::mouseClick(main->Opt[0], Qt::LeftButton);
    EXPECT_TRUE(main->Opt[0]->isChecked());
    EXPECT_EQ(game.state.Question, 1);
    EXPECT_EQ(game.settings.Answers, answers);
    QTest::mouseClick(main->cmdAntworten, Qt::LeftButton);
    EXPECT_EQ(game.state.Question, 2);
    EXPECT_EQ(game.settings.Answers, answers + 1);
    EXPECT_EQ(main->lblFrage->text().left(11), QStringLiteral("Frage zwei?"));
    EXPECT_EQ(main->Opt[0]->text(), QStringLiteral("Zurück"));
    EXPECT_EQ(main->SelectedAnswer(), -1);
    EXPECT_EQ(main->focusWidget(), main->cmdAntworten);
    // Enter on the focused button answers as well (nothing selected now: only counted).
    QTest::keyClick(main->cmdAntworten, Qt::Key_Return);
    EXPECT_EQ(game.settings.Answers, answers + 2);
}

// With chkKlick ticked, the click on Opt[1] answers at once. The IQ of −3 also shows in lblIQ as
// "-3", with no leading space.
TEST_F(MainTest, WithTheTickAClickOrAnArrowKeyAnswersAtOnce) {
    FrmMain* main = Main();
    QTest::mouseClick(main->chkKlick, Qt::LeftButton);
    ASSERT_TRUE(main->chkKlick->isChecked());
    QTest::mouseClick(main->Opt[1], Qt::LeftButton); // IQ -3, on to question 2
    EXPECT_EQ(game.state.IQ, -3);
    EXPECT_EQ(game.state.Question, 2);
    EXPECT_EQ(main->lblIQ->text(), QStringLiteral("-3"));

    // By keyboard: Space on the focused answer, or an arrow key from the selected one.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    struct Case {
        const char* what;
        int selectedBefore;
        Qt::Key key;
    };
    // An arrow key selects the option it moves to also when none was selected before.
    for (const Case& c : {Case{"space", -1, Qt::Key_Space}, Case{"arrow", 0, Qt::Key_Down},
                          Case{"arrow from no selection", -1, Qt::Key_Down}}) {
        SCOPED_TRACE(c.what);
        main->mnuDateiNeu->trigger(); // Yes: back to question 1
        if (c.selectedBefore >= 0)
            main->SetAnswerSelected(c.selectedBefore, true);
        // Each case starts from a new game, so IQ is back at 0 and the expected −3 comes from one
        // answer, not a sum across cases.
        EXPECT_EQ(game.state.Question, 1);
        // Space answers the option that has focus, so Opt[1] is focused for it. The arrow cases
        // focus Opt[0], and Down moves to Opt[1], the answer that gives −3.
        QWidget* focus = main->Opt[c.key == Qt::Key_Space ? 1 : 0];
        focus->setFocus();
        QTest::keyClick(focus, c.key); // answer 2: IQ -3
        EXPECT_EQ(game.state.IQ, -3);
        EXPECT_EQ(game.state.Question, 2);
    }
}

TEST_F(MainTest, AfterAnAnswerTheNextAnswersCanBeReachedByTab) {
    FrmMain* main = Main();
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    // The second answer leads to a question with one answer: the option that was selected is
    // hidden now, and the keyboard must still find the one that is shown.
    QTest::mouseClick(main->Opt[1], Qt::LeftButton);
    main->cmdAntworten->click();
    ASSERT_EQ(game.state.Question, 2);
    ASSERT_EQ(QApplication::focusWidget(), main->cmdAntworten);
    bool reached = false;
    // At most six Tab presses are allowed, so a focus chain that skips Opt[0] fails the test
    // instead of cycling forever.
    for (int i = 0; i < 6 && !reached; ++i) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        reached = QApplication::focusWidget() == main->Opt[0];
    }
    EXPECT_TRUE(reached);
}

// Option2 shows the inventory list and hides the picture, and Option1 turns it back. The single
// list entry is the Apfel taken by the first answer.
TEST_F(MainTest, TheViewSwitchShowsPictureOrInventory) {
    FrmMain* main = Main();
    QTest::mouseClick(main->Opt[0], Qt::LeftButton);
    main->cmdAntworten->click(); // takes an Apfel
    QTest::mouseClick(main->Option2, Qt::LeftButton);
    EXPECT_TRUE(main->Option2->isChecked());
    EXPECT_TRUE(main->lstGegenstände->isVisibleTo(main));
    EXPECT_FALSE(main->imgBild->isVisibleTo(main));
    ASSERT_EQ(main->lstGegenstände->count(), 1);
    EXPECT_EQ(main->lstGegenstände->item(0)->text(), QStringLiteral("Apfel"));
    // The notice of a question without picture is left alone by the switch.
    bool notice = main->lblKeinBild->isVisibleTo(main);
    QTest::mouseClick(main->Option1, Qt::LeftButton);
    EXPECT_TRUE(main->Option1->isChecked());
    EXPECT_FALSE(main->lstGegenstände->isVisibleTo(main));
    EXPECT_TRUE(main->imgBild->isVisibleTo(main));
    EXPECT_EQ(main->lblKeinBild->isVisibleTo(main), notice);
}

TEST_F(MainTest, ANewGameOnlyAfterYes) {
    FrmMain* main = Main();
    QTest::mouseClick(main->Opt[1], Qt::LeftButton);
    main->cmdAntworten->click();
    ASSERT_EQ(game.state.Question, 2);
    messages.shown.clear();

    // messages.answers supplies the reply to the next box. No leaves question 2 and IQ −3
    // untouched.
    messages.answers = {MsgResult::No};
    main->mnuDateiNeu->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Tatsächlich?");
    // The title is an empty string, not the absent title that makes the box show the application
    // title.
    EXPECT_EQ(messages.shown[0].title, "");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(game.state.Question, 2);
    EXPECT_EQ(game.state.IQ, -3);

    messages.answers = {MsgResult::Yes};
    main->mnuDateiNeu->trigger();
    EXPECT_EQ(game.state.Level, 1);
    EXPECT_EQ(game.state.Question, 1);
    EXPECT_EQ(game.state.IQ, 0);
    for (const ItemRecord& slot : game.state.Inventory)
        EXPECT_EQ(slot.Count, 0);
    // Yes resets level, question, IQ and every inventory count, but keeps the player's name.
    EXPECT_EQ(Trim(game.state.Player.PlayerName.Str()), "Anna");
    EXPECT_EQ(main->lblLevel->text(), QStringLiteral(" 1"));
    EXPECT_EQ(main->lblIQ->text(), QStringLiteral(" 0"));
    EXPECT_EQ(main->lstGegenstände->count(), 0);
}

TEST_F(MainTest, BeendenAsksFirstAndOnYesWritesSaysGoodbyeAndEnds) {
    FrmMain* main = Main();
    // The settings file is read first, so the No path can be shown to leave it unchanged byte for
    // byte.
    auto before = ReadBytes(SettingsFile());
    messages.answers = {MsgResult::No};
    main->mnuDateiBeenden->trigger();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Adio");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_NE(messages.shown[0].text.find("Deshalb:\r\rWillst Du das Spiel wirklich verlassen?"),
              std::string::npos);
    EXPECT_EQ(end.calls, 0);
    EXPECT_EQ(ReadBytes(SettingsFile()), before);

    messages.answers = {MsgResult::Yes};
    main->mnuDateiBeenden->trigger();
    // Yes leads to three boxes in all; the goodbye is the third, with no title and no icon.
    ASSERT_EQ(messages.shown.size(), 3u);
    const auto& goodbye = messages.shown[2];
    EXPECT_FALSE(goodbye.title.has_value());
    EXPECT_EQ(goodbye.icon, MsgIcon::None);
    EXPECT_EQ(
        goodbye.text.rfind("Danke fürs Spielen vom prima Anti KXQ Adventure Game - Demo!\r\r", 0),
        0u);
    EXPECT_NE(goodbye.text.find(
                  "\r\rEmail: quib@quibgame.example\rHomepage: https://www.quibgame.example/"),
              std::string::npos);
    EXPECT_EQ(end.calls, 1);
    // The written settings are decoded from the file itself; Starts 5 and Status GEKLAPPT! are
    // what ending the run wrote.
    SettingsRecord written = SettingsRecord::Decode(ReadBytes(SettingsFile()).data());
    EXPECT_EQ(written.Starts, 5);
    EXPECT_EQ(Trim(written.Status.Str()), "GEKLAPPT!");
}

TEST_F(MainTest, AFileErrorWhileAnsweringIsShownAndPlayGoesOn) {
    FrmMain* main = Main();
    // A folder where the high-score file should be: game over cannot enter the player.
    std::filesystem::create_directories(data / "HighScr1.qib");
    // The third answer of the first question leads to game over (Level 0), which fails on the
    // folder. The warning names the file, the game-over text is still shown and the run does not
    // end.
    QTest::mouseClick(main->Opt[2], Qt::LeftButton);
    main->cmdAntworten->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_NE(messages.shown[0].text.find("HighScr1.qib"), std::string::npos);
    EXPECT_EQ(game.state.Level, 0);
    EXPECT_EQ(main->lblFrage->text().left(10), QStringLiteral("Game over."));
    EXPECT_EQ(end.calls, 0);
}

// The main window's close box ends the run without a question and still writes the settings, with
// Starts 5 as after Beenden.
TEST_F(MainTest, TheCloseBoxEndsWithoutQuestion) {
    FrmMain* main = Main();
    main->close();
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(SettingsRecord::Decode(ReadBytes(SettingsFile()).data()).Starts, 5);
}

TEST_F(MainTest, ActivationHidesTheSecondaryWindows) {
    FrmMain* main = Main();
    // The first activation created all six, hidden.
    for (FormSlot* slot : std::initializer_list<FormSlot*>{
             &session->frmInfo, &session->frmBewertung, &session->frmHelp, &session->frmHighScore,
             &session->frmSAV, &session->frmStatistik}) {
        ASSERT_TRUE(slot->IsLoaded());
        EXPECT_FALSE(slot->get()->isVisible());
    }
    // Each window is opened by its menu item, and the last one shown, frmInfo, becomes the active
    // form. A WindowActivate on the main window then hides both, while the main window stays
    // visible.
    main->mnuOptionenHighscore->trigger();
    main->mnuHilfeInfo->trigger();
    EXPECT_TRUE(session->frmHighScore.get()->isVisible());
    EXPECT_TRUE(session->frmInfo.get()->isVisible());
    EXPECT_EQ(session->ActiveForm(), session->frmInfo.get());

    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(main, &activate);
    EXPECT_FALSE(session->frmHighScore.get()->isVisible());
    EXPECT_FALSE(session->frmInfo.get()->isVisible());
    EXPECT_TRUE(main->isVisible());
}

TEST_F(MainTest, MenuItemsOpenTheirWindowsAndSetTheSaveMode) {
    FrmMain* main = Main();
    struct Case {
        QAction* item;
        FormSlot* slot;
        const char* mode;
    };
    const Case cases[] = {
        {main->mnuDateiLaden, &session->frmSAV, "LOAD"},
        {main->mnuDateiSichern, &session->frmSAV, "SAVE"},
        {main->mnuBewertung, &session->frmBewertung, nullptr},
        {main->mnuOptStatistik, &session->frmStatistik, nullptr},
    };
    // Each window is hidden after its case, so the next isVisible reflects only the next trigger.
    // This matters because Laden and Sichern share frmSAV, and only these two set SaveDialogMode,
    // to LOAD and SAVE.
    for (const Case& c : cases) {
        c.item->trigger();
        EXPECT_TRUE(c.slot->get()->isVisible()) << c.slot->get()->objectName().toStdString();
        if (c.mode) {
            EXPECT_EQ(game.state.SaveDialogMode.Str(), c.mode);
        }
        c.slot->Hide();
    }
    EXPECT_EQ(main->mnuDateiNeu->shortcut(), QKeySequence(Qt::Key_F2));
    EXPECT_EQ(main->mnuDateiLaden->shortcut(), QKeySequence(Qt::Key_F4));
    EXPECT_EQ(main->mnuDateiSichern->shortcut(), QKeySequence(Qt::Key_F5));
    EXPECT_EQ(main->mnuBewertung->shortcut(), QKeySequence(Qt::Key_F9));
    EXPECT_EQ(main->mnuHilfeSpielbeschreibung->shortcut(), QKeySequence(Qt::Key_F1));
}

// Unlike the windows that refuse to close, the save window's close box ends the run, and the
// settings are written.
TEST_F(MainTest, TheSaveWindowsCloseBoxEndsTheRun) {
    Main();
    FrmSAV* sav = session->frmSAV.get();
    sav->close();
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(SettingsRecord::Decode(ReadBytes(SettingsFile()).data()).Starts, 5);
}

TEST_F(MainTest, KeyboardFocusRunsThroughTheAnswersFirst) {
    FrmMain* main = Main();
    // The walk follows nextInFocusChain from Opt[0], skips widgets without Tab focus and stops on
    // its return to Opt[0]; the limit of 20 ends a chain that never returns. Visibility is not
    // checked, so the hidden Opt[3] and the hidden list are counted too.
    auto tabChain = [main] {
        QList<QWidget*> order;
        QWidget* w = main->Opt[0];
        do {
            order.append(w);
            w = w->nextInFocusChain();
            while (!(w->focusPolicy() & Qt::TabFocus))
                w = w->nextInFocusChain();
        } while (w != main->Opt[0] && order.size() < 20);
        return order;
    };
    // The view switch is one Tab stop, at its selected option.
    QList<QWidget*> answersFirst{main->Opt[0],   main->Opt[1],       main->Opt[2],
                                 main->Opt[3],   main->cmdAntworten, main->chkKlick,
                                 main->lstGegenstände};
    // Only the selected view option is a Tab stop: Option1 at first, Option2 once it is focused
    // and clicked, and Option1 again after ShowPictureView.
    EXPECT_EQ(tabChain(), answersFirst + QList<QWidget*>{main->Option1});
    main->Option2->setFocus();
    main->Option2->click();
    EXPECT_EQ(tabChain(), answersFirst + QList<QWidget*>{main->Option2});
    // The game switches back to the picture view (an answer was accepted): Tab follows.
    main->ShowPictureView();
    EXPECT_EQ(tabChain(), answersFirst + QList<QWidget*>{main->Option1});
}

} // namespace
} // namespace quib::test
