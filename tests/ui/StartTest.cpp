// The start window: the start-up checks, the reveal of the choices, the six choices and their
// outcomes, and what the ends of a run leave in the settings file.
#include "UiFixture.h"

#include <QApplication>
#include <QTest>

#include "ui/FrmDaten.h"
#include "ui/FrmHelp.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"
#include "ui/FrmSAV.h"

namespace quib::test {
namespace {

using StartTest = UiTest;

// For each failed check: exactly one message with the case's title, one end call, an intro window
// that exists but is never shown, and settings bytes unchanged.
TEST_F(StartTest, FailedStartUpChecksEndBeforeAnyWindowAndLeaveTheSettingsAlone) {
    struct Case {
        const char* what;
        bool settings;
        bool level0;
        const char* title;
    };
    for (const Case& c : {Case{"no settings", false, true, "nix function!"},
                          Case{"no level 0", true, false, "nix Level!"}}) {
        SCOPED_TRACE(c.what);
        // The settings file is removed first, then written again only in the case that needs it.
        std::filesystem::remove(SettingsFile());
        if (c.settings)
            WriteSettings();
        if (!c.level0)
            std::filesystem::remove(data / "Level000.qib");
        auto before = ReadBytes(SettingsFile());
        messages.shown.clear();
        end.calls = 0;
        // A fresh Session per case, so no window or state is left over from the previous case; the
        // message list and end counter are reset just before.
        session = std::make_unique<Session>(game, messages, end, random);

        StartRun();

        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].title, c.title);
        EXPECT_EQ(end.calls, 1);
        ASSERT_NE(session->frmIntro.get(), nullptr);
        EXPECT_FALSE(session->frmIntro.get()->isVisible());
        EXPECT_EQ(ReadBytes(SettingsFile()), before);
        // The condition is false when the case kept Level000, or when the file is still missing.
        // So in the "no level 0" case the run must not have recreated it.
        EXPECT_FALSE(std::filesystem::exists(data / "Level000.qib") && !c.level0);
        // Level000 is written back for the next case.
        WriteLevel(data / "Level000.qib", {Question("", "Game over.", {})});
    }
}

TEST_F(StartTest, ChoicesAppearWithTheThirdTickAndLaterTicksOnlyCountSeconds) {
    StartRun();
    FrmIntro* intro = session->frmIntro.get();
    ASSERT_TRUE(intro->isVisible());
    // Seconds is read after `StartRun`, so it counts only ticks: 3 before the hide plus 40000
    // after gives seconds + 40003.
    std::int32_t seconds = game.settings.Seconds;
    intro->Timer1_Timer();
    intro->Timer1_Timer();
    EXPECT_FALSE(intro->cmdOK->isVisible());
    EXPECT_FALSE(intro->fraWahl->isVisible());
    intro->Timer1_Timer();
    EXPECT_TRUE(intro->cmdOK->isVisible());
    EXPECT_TRUE(intro->fraWahl->isVisible());
    for (OptionButton* o : intro->Opt)
        EXPECT_TRUE(o->isVisible());
    // Hidden or not, the window keeps counting; the tick count stops at 3 and cannot overflow.
    intro->hide();
    // 40000 is beyond 32767, so the loop would carry a 16-bit tick counter past its range;
    // IntroTicks must still read 3.
    for (int i = 0; i < 40000; ++i)
        intro->Timer1_Timer();
    EXPECT_EQ(intro->IntroTicks, 3);
    EXPECT_EQ(game.settings.Seconds, seconds + 40003);
}

// Only the splash is made before the reveal (the choices' text would load the font database
// before the window is shown); a test or a screen reader that asks for a choice gets it at once,
// hidden until the reveal, in front of the splash.
TEST_F(StartTest, TheChoicesAreMadeAtTheRevealOrWhenFirstAskedFor) {
    StartRun();
    FrmIntro* intro = session->frmIntro.get();
    EXPECT_TRUE(intro->imgIntro->isVisible());
    // Before the reveal neither cmdOK nor Opt0 exists yet. Reading intro->Opt[4] creates all the
    // choices, hidden.
    EXPECT_EQ(intro->findChild<QWidget*>(QStringLiteral("cmdOK")), nullptr);
    EXPECT_EQ(intro->findChild<QWidget*>(QStringLiteral("Opt0")), nullptr);
    EXPECT_FALSE(intro->Opt[4]->isVisible());
    for (const char* name : {"fraWahl", "Opt0", "Opt5", "cmdOK"})
        EXPECT_NE(intro->findChild<QWidget*>(QString::fromLatin1(name)), nullptr) << name;
    // The stacking is checked after the choices were created on demand, so they must have gone in
    // front of the splash.
    Reveal();
    QStringList stacking;
    // children() lists widgets from bottom to top, so this list is the stacking order.
    for (QObject* child : intro->children())
        if (child->isWidgetType())
            stacking << child->objectName();
    EXPECT_EQ(stacking, (QStringList{"imgIntro", "fraWahl", "Opt0", "Opt1", "Opt2", "Opt3", "Opt4",
                                     "Opt5", "cmdOK"}));
    EXPECT_TRUE(intro->Opt[4]->isVisible());
}

TEST_F(StartTest, SecondsStopAtTheLargestCounter) {
    // Seconds starts one below 2147483647; the three reveal ticks would pass it by 2, and the
    // counter stops at 2147483647.
    WriteSettings(1, 2147483646, 0);
    StartRun();
    Reveal();
    EXPECT_EQ(game.settings.Seconds, 2147483647);
}

TEST_F(StartTest, OkWithNothingSelectedRenamesAllSixOptionsWhichKeepTheirEffects) {
    StartRun();
    Reveal();
    // -1 presses OK with no option checked.
    Choose(-1);
    FrmIntro* intro = session->frmIntro.get();
    for (OptionButton* o : intro->Opt)
        EXPECT_EQ(
            o->text(),
            QStringLiteral(
                "Leider kann ich nicht richtig lesen und muss immer hirnlos drauflosklicken..."));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_TRUE(intro->isVisible());
    // After the renaming, option 1 still opens the data window and hides the intro.
    Choose(1);
    EXPECT_TRUE(session->frmDaten.IsLoaded());
    EXPECT_FALSE(intro->isVisible());
}

// Where each choice leads: the message it shows, the window the player sees next.
TEST_F(StartTest, EachChoiceHasItsOutcome) {
    struct Case {
        int choice;
        std::optional<std::string> title; // of the one message, if any
        const char* next;                 // the window visible afterwards
        bool introVisible;
    };
    // Choice 4 ends the run and has its own test below.
    const Case cases[] = {
        {0, "Fehler Nr. 12,3433:42,443", "frmDaten", false},
        {1, std::nullopt, "frmDaten", false},
        {2, "Fehler in {4R39-3992-0030-4FF3}", "frmIntro", true},
        {3, std::nullopt, "frmHelp", true},
        {5, "QuibGame", "frmDaten", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.choice);
        session = std::make_unique<Session>(game, messages, end, random);
        messages.shown.clear();
        StartRun();
        Reveal();
        Choose(c.choice);
        if (c.title) {
            ASSERT_EQ(messages.shown.size(), 1u);
            // A message without a title counts as "QuibGame", so choice 5's untitled message
            // matches that row.
            EXPECT_EQ(messages.shown[0].title.value_or("QuibGame"), *c.title);
            EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
            EXPECT_EQ(messages.shown[0].buttons, MsgButtons::Ok);
        } else {
            EXPECT_TRUE(messages.shown.empty());
        }
        EXPECT_EQ(session->frmIntro.get()->isVisible(), c.introVisible);
        QWidget* next = nullptr;
        // Every top-level widget is searched, so the check only needs the visible window with that
        // object name, whichever slot holds it.
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->objectName() == QLatin1String(c.next) && w->isVisible())
                next = w;
        EXPECT_NE(next, nullptr) << c.next;
        EXPECT_EQ(end.calls, 0);
    }
}

TEST_F(StartTest, ChoiceZeroStartsWithThePenalty) {
    StartRun();
    Reveal();
    Choose(0);
    EXPECT_EQ(messages.shown.back().text, "Deine idiodische Frage muss bestraft werden. Du "
                                          "beginnst das Spiel mit erschwerten Bedingungen, das "
                                          "heisst, Dein Anfangs-IQ wird auf -10 gesetzt!");
    EXPECT_EQ(game.state.IQ, -10);
    // Inventory names are fixed-width: "IQ" followed by 38 blanks makes 40 characters.
    EXPECT_EQ(game.state.Inventory[0].Name.Str(), "IQ" + std::string(38, ' '));
    EXPECT_EQ(game.state.Inventory[0].Count, -10);
    FrmDaten* daten = session->frmDaten.get();
    daten->txtName->setText("Bert");
    daten->Command1->click();
    FrmMain* main = session->frmMain.get();
    EXPECT_EQ(main->lblIQ->text(), QStringLiteral("-10"));
    ASSERT_EQ(main->lstGegenstände->count(), 1);
    // The list shows the name without its padding, followed by the count in brackets.
    EXPECT_EQ(main->lstGegenstände->item(0)->text(), QStringLiteral("IQ (-10)"));
}

TEST_F(StartTest, ChoiceTwoWithoutSavedGameLeavesAnEmptySaveFileAndCanBeRepeated) {
    StartRun();
    Reveal();
    Choose(2);
    // Choosing 2 twice must give two messages and must not fail on the empty save file the first
    // attempt left.
    Choose(2);
    ASSERT_EQ(messages.shown.size(), 2u);
    EXPECT_EQ(messages.shown[1].text,
              "Du Schleimsack hast noch gar kein Spiel abgespeichert, und wahrscheinlich auch "
              "noch gar nie eins gespielt!");
    EXPECT_TRUE(std::filesystem::exists(data / "QuibGame.Sav"));
    EXPECT_EQ(std::filesystem::file_size(data / "QuibGame.Sav"), 0u);
}

TEST_F(StartTest, ChoiceTwoWithASavedGameOpensTheSaveWindowInStartUpLoadMode) {
    SaveRecord saved;
    saved.SaveName = "Spielstand";
    // A valid save file plus an Items.Sav of zero bytes, so choice 2 finds a saved game.
    WriteBytes(data / "QuibGame.Sav", ToVector(saved.Encode()));
    WriteBytes(data / "Items.Sav", std::vector<std::uint8_t>(4200, 0));
    StartRun();
    Reveal();
    Choose(2);
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(game.state.SaveDialogMode.Str(), "1LAD");
    ASSERT_TRUE(session->frmSAV.IsLoaded());
    EXPECT_TRUE(session->frmSAV.get()->isVisible());
    EXPECT_FALSE(session->frmIntro.get()->isVisible());
}

TEST_F(StartTest, ChoiceThreeShowsTheSameHelpWindowAgain) {
    StartRun();
    Reveal();
    Choose(3);
    FrmHelp* help = session->frmHelp.get();
    ASSERT_NE(help, nullptr);
    help->cmdOK->click();
    EXPECT_FALSE(help->isVisible());
    Choose(3);
    // The same pointer: OK only hid the help window, and choice 3 shows it again.
    EXPECT_EQ(session->frmHelp.get(), help);
    EXPECT_TRUE(help->isVisible());
    EXPECT_TRUE(session->frmIntro.get()->Opt[3]->isChecked());
}

TEST_F(StartTest, ChoiceFourRefusesAndEndsWithoutWritingTheSettings) {
    auto before = ReadBytes(SettingsFile());
    StartRun();
    Reveal();
    Choose(4);
    ASSERT_EQ(messages.shown.size(), 1u);
    // rfind with position 0 checks that the text starts with the prefix; the next line requires
    // more text after it.
    EXPECT_EQ(messages.shown[0].text.rfind("Zugang verweigert!\r", 0), 0u);
    EXPECT_GT(messages.shown[0].text.size(), std::string("Zugang verweigert!\r").size());
    ASSERT_TRUE(messages.shown[0].title.has_value());
    EXPECT_NE(messages.shown[0].title->find("Modul"), std::string::npos);
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(ReadBytes(SettingsFile()), before);
    // Nothing runs after the end: not even a late tick.
    std::int32_t seconds = game.settings.Seconds;
    // The stopped timer is restarted at 1 ms after the end. In 30 ms it would tick many times if
    // anything still handled it, yet Seconds must not change.
    QTimer* timer = session->frmIntro.get()->Timer1;
    timer->setInterval(1);
    timer->start();
    QTest::qWait(30);
    EXPECT_EQ(game.settings.Seconds, seconds);
}

TEST_F(StartTest, ChoiceFiveShowsTheMercyTextUnderTheApplicationTitle) {
    StartRun();
    Reveal();
    Choose(5);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_FALSE(messages.shown[0].title.has_value());
    EXPECT_EQ(messages.shown[0].text, "Quib Wuttgerst kennt keine Gnade\r\r(er kennt eigentlich "
                                      "prinzipiell NICHTS, sonst könnte man ja noch "
                                      "meinen er sei so ein linksextremer Intellektueller!)");
}

TEST_F(StartTest, AnOrdinaryEndWritesTheCountersOfTheRun) {
    StartGame();
    FrmIntro* intro = session->frmIntro.get();
    // 72 more ticks plus the 3 from `Reveal` make 75, and the 100 seconds from the settings give
    // 175 written.
    for (int i = 0; i < 75 - 3; ++i)
        intro->Timer1_Timer();
    FrmMain* main = session->frmMain.get();
    // Twelve counted answers added to the 7 from the settings give 19; the 4 starts plus this run
    // give 5.
    for (int i = 0; i < 12; ++i)
        main->cmdAntworten->click(); // nothing selected: only counted
    main->close();
    EXPECT_EQ(end.calls, 1);
    auto bytes = ReadBytes(SettingsFile());
    ASSERT_EQ(bytes.size(), SettingsRecord::kSize);
    SettingsRecord written = SettingsRecord::Decode(bytes.data());
    EXPECT_EQ(written.Starts, 5);
    EXPECT_EQ(written.Seconds, 175);
    EXPECT_EQ(written.Answers, 19);
    // The status is fixed-width: "GEKLAPPT!" padded with blanks to 256 characters.
    EXPECT_EQ(written.Status.Str(), "GEKLAPPT!" + std::string(247, ' '));
    EXPECT_EQ(written.SetupText1.Str(), FixedText<90>("setup one").Str());
    EXPECT_EQ(written.DataFolder.Str(), FixedText<256>(data.string()).Str());
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StartTest, AFileErrorInAChoiceIsReportedWithItsPathAndTheGameGoesOn) {
    // A folder where the save file should be: opening it fails.
    std::filesystem::create_directories(data / "QuibGame.Sav");
    StartRun();
    Reveal();
    Choose(2);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_NE(messages.shown[0].text.find((data / "QuibGame.Sav").string()), std::string::npos);
    EXPECT_TRUE(session->frmIntro.get()->isVisible());
    // After the warning the intro still accepts choices: choice 1 opens the data window.
    Choose(1);
    EXPECT_TRUE(session->frmDaten.IsLoaded());
}

TEST_F(StartTest, SettingsThatCannotBeWrittenAtTheEndAreReportedAndTheOldFileStays) {
    StartGame();
    auto before = ReadBytes(SettingsFile());
    // The settings folder turns into a file: the new settings cannot be written beside it.
    std::filesystem::path config = SettingsFile().parent_path();
    // The config folder is moved aside and a plain file put at its path, so the settings file
    // cannot be created there.
    std::filesystem::rename(config, dir / "config-moved");
    WriteBytes(config, {1, 2, 3});
    session->frmMain.get()->close();
    EXPECT_EQ(end.calls, 1);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_NE(messages.shown[0].text.find("QuibGame.Ini"), std::string::npos);
    // The folder is put back to compare its settings bytes with those read before the end.
    std::filesystem::remove(config);
    std::filesystem::rename(dir / "config-moved", config);
    EXPECT_EQ(ReadBytes(SettingsFile()), before);
}

} // namespace
} // namespace quib::test
