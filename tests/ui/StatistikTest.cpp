// The statistics window: the two sentences, the eight figures with their rounding, and the
// timer that keeps them current while the window exists.
#include "UiFixture.h"

#include "ui/FrmMain.h"
#include "ui/FrmStatistik.h"

#include <QApplication>

namespace quib::test {
namespace {

class StatistikTest : public UiTest {
  protected:
    FrmStatistik* Open() {
        ChooseMenuItem(&FrmMain::mnuOptStatistik);
        return session->frmStatistik.get();
    }
    QStringList Figures(FrmStatistik* w) {
        QStringList out;
        for (const char* name : {"lblSekunden", "lblMinuten", "lblStunden", "lblTage", "lblSekPro",
                                 "lblMinPro", "lblStdPro", "lblTagePro"})
            out << Find<QLabel>(w, name)->text();
        return out;
    }
};

TEST_F(StatistikTest, SentencesWithTwoBlanksBeforeTheNumbers) {
    StartGame();
    game.settings.Answers = 42;
    FrmStatistik* w = Open();
    EXPECT_TRUE(w->isVisible());
    EXPECT_EQ(w->windowTitle(), QStringLiteral("Statistik zum coolsten Game aller Games"));
    // The start of this run is counted already.
    EXPECT_EQ(Find<QLabel>(w, "lblAnzahl")->text(),
              QStringLiteral("QuibGame wird nun zum  5. Mal gespielt."));
    EXPECT_EQ(Find<QLabel>(w, "lblAntworten")->text(),
              QStringLiteral("Ausserdem hat Quib schon  42 dumme Antworten von sich gegeben."));
    EXPECT_EQ(Find<QLabel>(w, "lblSpielzeit")->text(), QStringLiteral("Spieldauer ="));
    EXPECT_EQ(Find<QLabel>(w, "Label4")->text(), QStringLiteral("pro Spiel:"));
}

TEST_F(StatistikTest, FiguresRoundHalvesToEvenAndGoPastTheSixteenBitRange) {
    struct Case {
        std::int32_t seconds, starts;
        QStringList figures;
    };
    const Case cases[] = {
        {7384, 3,
         {" 7384 Sekunden", " 123.1 Minuten", " 2.05 Stunden", " .09 Tage", " 2461 Sekunden",
          " 41 Minuten", " .68 Stunden", " .03 Tage"}},
        {125, 2,
         {" 125 Sekunden", " 2.1 Minuten", " .03 Stunden", " 0 Tage", " 62 Sekunden",
          " 1 Minuten", " .02 Stunden", " 0 Tage"}},
        {0, 1,
         {" 0 Sekunden", " 0 Minuten", " 0 Stunden", " 0 Tage", " 0 Sekunden", " 0 Minuten",
          " 0 Stunden", " 0 Tage"}},
        // 54 hours, 36 minutes and 45 seconds: S / 6 = 32767.5 rounds to 32768 tenths of a
        // minute, and the seconds per start are far past 32767.
        {196605, 1,
         {" 196605 Sekunden", " 3276.8 Minuten", " 54.61 Stunden", " 2.28 Tage",
          " 196605 Sekunden", " 3276.8 Minuten", " 54.61 Stunden", " 2.28 Tage"}},
        // No start counted (a settings file changed by hand): nothing per start.
        {600, 0,
         {" 600 Sekunden", " 10 Minuten", " .17 Stunden", " .01 Tage", " 0 Sekunden",
          " 0 Minuten", " 0 Stunden", " 0 Tage"}},
    };
    StartGame();
    FrmStatistik* w = nullptr;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.seconds);
        game.settings.Seconds = c.seconds;
        game.settings.Starts = c.starts;
        w = Open();
        EXPECT_EQ(Figures(w), c.figures);
    }
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(StatistikTest, TheTimerRunsFromTheMainWindowsFirstActivationShownOrHidden) {
    StartGame();
    FrmStatistik* w = session->frmStatistik.get();
    ASSERT_NE(w, nullptr);
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->Timer1->isActive());
    EXPECT_EQ(w->Timer1->interval(), 1000);
    Open();
    Find<QPushButton>(w, "cmdOK")->click();
    EXPECT_FALSE(w->isVisible());
    EXPECT_TRUE(w->Timer1->isActive());
    game.settings.Seconds = 3600;
    game.settings.Starts = 2;
    // A tick while hidden changes no caption (each change would be an event for a screen
    // reader); the next showing shows the figures of that moment.
    const QStringList before = Figures(w);
    w->Timer1_Timer();
    EXPECT_EQ(Figures(w), before);
    Open();
    EXPECT_EQ(Figures(w).mid(0, 5),
              (QStringList{" 3600 Sekunden", " 60 Minuten", " 1 Stunden", " .04 Tage",
                           " 1800 Sekunden"}));
    w->Timer1_Timer(); // a tick while shown
    EXPECT_EQ(Figures(w).mid(0, 5),
              (QStringList{" 3600 Sekunden", " 60 Minuten", " 1 Stunden", " .04 Tage",
                           " 1800 Sekunden"}));
}

} // namespace
} // namespace quib::test
