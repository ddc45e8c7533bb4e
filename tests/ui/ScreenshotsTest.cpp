// Renders every window, offscreen, into <build dir>/screenshots/*.png, so that they can be looked
// at after a build. The windows are shown in the states a player sees them in.
#include "UiFixture.h"

#include "ui/FrmBewertung.h"
#include "ui/FrmDaten.h"
#include "ui/FrmHelp.h"
#include "ui/FrmHighScore.h"
#include "ui/FrmInfo.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"
#include "ui/FrmSAV.h"
#include "ui/FrmStatistik.h"

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QPainter>
#include <QTest>

namespace quib::test {
namespace {

// Fixture that adds a level with long texts and a picture, and saves window grabs as PNG files.
class Screenshots : public UiTest {
  protected:
    // Replaces the Level001.qib written by the UiTest constructor. The picture file must exist in
    // QuibPics under the name the first question uses.
    void WriteLongestQuestion() {
        // A question with a picture and four answers, the longest texts the fields hold.
        QImage picture(433, 201, QImage::Format_RGB32);
        picture.fill(QColor(120, 160, 220));
        QPainter(&picture).fillRect(50, 120, 330, 70, QColor(200, 190, 150));
        ASSERT_TRUE(
            picture.save(QString::fromStdString((data / "QuibPics" / "amt.bmp").string()), "BMP"));
        std::string longQuestion =
            "Du stehst vor dem B\xFCrgeramt. Ein Schild sagt: 'Heute geschlossen wegen \xD6"
            "ffnungszeiten.' Was tust Du? Der Text ist absichtlich lang, damit man sieht, wie die "
            "Frage "
            "umbricht, wenn sie fast die ganzen 260 Zeichen f\xFCllt, die ein Feld fasst. Und jetzt?";
        // Question 1 has four answers. The third leads back to question 1 with GAME OVER. The
        // fourth gives one Stempel and needs one Schlüssel. Question 2 has no picture and one
        // answer back to question 1.
        WriteLevel(
            data / "Level001.qib",
            {Question("amt.bmp", longQuestion,
                      {{"Ich warte geduldig bis morgen.", 2, "Geduld", 1},
                       {"Ich klopfe energisch an die T\xFCr.", 2, "IQ", -3},
                       {"Ich gehe nach Hause und spiele Computer, bis es wieder Montag ist und das Amt "
                        "vielleicht offen hat.",
                        1, "GAME OVER"},
                       {"Ich nehme den Hintereingang.", 2, "Stempel", 1, "Schl\xFCssel", 1}}),
             Question("", "Drinnen ist es dunkel.",
                      {{"Zur\xFC"
                        "ck",
                        1}})});
    }

    void Shoot(QWidget* window, const char* name) {
        // mkpath creates the folder and its parents and succeeds if they already exist, so every
        // shot can call it.
        QDir().mkpath(QStringLiteral(QUIB_SCREENSHOT_DIR));
        QString file = QStringLiteral(QUIB_SCREENSHOT_DIR "/%1.png").arg(QLatin1String(name));
        // grab() renders the widget without a visible screen. EXPECT rather than ASSERT lets the
        // remaining shots still be taken, and the file path appears in the failure message.
        EXPECT_TRUE(window->grab().save(file)) << file.toStdString();
    }
};

// One run from splash to main window, shooting each state, then every secondary window opened
// directly through the session.
TEST_F(Screenshots, EveryWindow) {
    WriteLongestQuestion();
    // The same scripted random values as the scale-two test, so both runs show the same state.
    random.values = {0.3, 0.3, 0.6};
    // Shot before `Reveal`, so only the splash is on screen.
    StartRun();
    FrmIntro* intro = session->frmIntro.get();
    Shoot(intro, "frmIntro-splash");
    Reveal();
    // Checking option 1 first makes the shot show a selection; `Choose(1)` then clicks the same
    // option and OK.
    intro->Opt[1]->setChecked(true);
    Shoot(intro, "frmIntro-choices");
    Choose(1);

    FrmDaten* daten = session->frmDaten.get();
    // keyClicks sends real key events, so the fields handle the input as they would a player's
    // typing.
    QTest::keyClicks(daten->txtName, "Quib Wuttgerst");
    QTest::keyClicks(daten->txtGrösse,
                     "1234567890123456789012345678901234567890123456789012345678");
    QTest::keyClicks(daten->txtHaarfarbe, "abcdefgh");
    Shoot(daten, "frmDaten");
    daten->Command1->click();

    FrmMain* main = session->frmMain.get();
    main->SetAnswerSelected(1, true);
    Shoot(main, "frmMain-picture");
    main->cmdAntworten->click();
    main->Option2->click();
    Shoot(main, "frmMain-inventory");
    main->Option1->click();
    Shoot(main, "frmMain-no-picture");

    session->frmInfo.Show();
    Shoot(session->frmInfo.get(), "frmInfo");
    session->frmHelp.Show();
    Shoot(session->frmHelp.get(), "frmHelp");
    // The save window reads this mode when shown, so it must be set before `Show`.
    game.state.SaveDialogMode = "SAVE";
    session->frmSAV.Show();
    Shoot(session->frmSAV.get(), "frmSAV");
    session->frmHighScore.Show();
    Shoot(session->frmHighScore.get(), "frmHighScore");
    session->frmBewertung.Show();
    Shoot(session->frmBewertung.get(), "frmBewertung");
    session->frmStatistik.Show();
    Shoot(session->frmStatistik.get(), "frmStatistik");
}

// Text that does not fit its control: a label's or button's caption needs more room than the
// control has in the fonts the window really uses.
std::vector<std::string> ClippedTexts(QWidget* window) {
    // Each entry is "objectName: text"; an empty result means no visible label, push button or
    // check box is clipped.
    std::vector<std::string> clipped;
    auto note = [&](QWidget* w, const QString& text) {
        clipped.push_back(w->objectName().toStdString() + ": " + text.toStdString());
    };
    for (QWidget* w : window->findChildren<QWidget*>()) {
        // isVisibleTo also looks at ancestors, so controls inside a hidden container are skipped.
        if (!w->isVisibleTo(window))
            continue;
        if (auto* label = qobject_cast<QLabel*>(w); label && !label->text().isEmpty()) {
            // Passing the label's alignment and word wrap makes the measured box break lines as
            // the label does. A wrapped text can fit the width yet still exceed the height.
            const int flags =
                static_cast<int>(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
            QRect box = label->contentsRect();
            QRect needed = QFontMetrics(label->font()).boundingRect(box, flags, label->text());
            if (needed.width() > box.width() || needed.height() > box.height())
                note(w, label->text());
        } else if (auto* button = qobject_cast<QPushButton*>(w)) {
            // '&' marks a shortcut and is not drawn, so it is removed before measuring. 8 pixels
            // are kept as room for the button's frame.
            QString text = button->text().remove(QLatin1Char('&'));
            if (QFontMetrics(button->font()).horizontalAdvance(text) + 8 > button->width())
                note(w, text);
        } else if (auto* check = qobject_cast<QCheckBox*>(w)) {
            if (check->sizeHint().width() > check->width())
                note(w, check->text());
        }
    }
    return clipped;
}

// High-DPI screens: the same window drawn at twice the pixels. Runs in its own process with
// QT_SCALE_FACTOR=2 (the ctest entry ui.ScreenshotsAtScale2); skipped otherwise.
TEST_F(Screenshots, MainWindowAtScaleTwo) {
    // Only a device pixel ratio of exactly 2 runs this test.
    if (qApp->devicePixelRatio() != 2.0)
        GTEST_SKIP() << "runs with QT_SCALE_FACTOR=2";
    WriteLongestQuestion();
    random.values = {0.3, 0.3, 0.6};
    StartGame("Quib Wuttgerst");
    FrmMain* main = session->frmMain.get();
    main->SetAnswerSelected(1, true);
    QPixmap shot = main->grab();
    // At ratio 2 each dimension doubles: a 600×400 window gives a 1200×800 pixmap.
    EXPECT_EQ(shot.size(), main->size() * 2);
    Shoot(main, "frmMain-scale2");
    EXPECT_EQ(ClippedTexts(main), std::vector<std::string>{});
    main->Option2->click();
    // The check is repeated after Option2 switches the view, because other labels are shown then.
    EXPECT_EQ(ClippedTexts(main), std::vector<std::string>{});
}

} // namespace
} // namespace quib::test
