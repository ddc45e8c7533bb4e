// The personal data window: the joke boxes with their prepared texts, and what OK stores.
#include "UiFixture.h"

#include "ui/FrmDaten.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"

#include <QTest>

namespace quib::test {
namespace {

class DatenTest : public UiTest {
  protected:
    // Opens the window with the three draws for height, hair colour and eye colour.
    FrmDaten* Open(double height, double hair, double eye) {
        // The window draws height, hair colour and eye colour in this order, so the values are
        // used in this order.
        random.values = {height, hair, eye};
        StartRun();
        Reveal();
        Choose(1);
        FrmDaten* daten = session->frmDaten.get();
        EXPECT_NE(daten, nullptr);
        return daten;
    }
};

TEST_F(DatenTest, EachDrawPicksItsEntryFromTheTables) {
    // floor(r * 4) + 1 picks the entry.
    FrmDaten* daten = Open(0.0, 0.25, 0.999);
    // Traced: 0.0 gives floor(0)+1, entry 1; 0.25 gives floor(1)+1, entry 2; 0.999 gives
    // floor(3.996)+1, entry 4, the last.
    EXPECT_EQ(daten->FakeHeight, QStringLiteral("Bald so gross wie Papi"));
    EXPECT_EQ(daten->FakeHairColour, QStringLiteral("kahl"));
    EXPECT_EQ(daten->FakeEyeColour, QStringLiteral("scheissbraun"));
    EXPECT_TRUE(daten->isVisible());
    // Focus starts in the name box.
    EXPECT_EQ(daten->focusWidget(), daten->txtName);
}

TEST_F(DatenTest, TypingShowsThePreparedTextOneCharacterPerKey) {
    FrmDaten* daten = Open(0.3, 0.3, 0.6);
    QLineEdit* hair = daten->txtHaarfarbe;
    // The hair draw 0.3 gives floor(1.2)+1, entry 2. Each key adds the next character of that text
    // whatever is typed, and keys past its end add nothing.
    QTest::keyClicks(hair, "qwertzuiop");
    EXPECT_EQ(hair->text(), QStringLiteral("kahl"));
    EXPECT_EQ(hair->cursorPosition(), 4);
    QTest::keyClick(hair, Qt::Key_Backspace);
    EXPECT_EQ(hair->text(), QStringLiteral("kah"));
    // After the backspace the box holds three characters, so the two keys can only bring back the
    // fourth.
    QTest::keyClicks(hair, "zz");
    EXPECT_EQ(hair->text(), QStringLiteral("kahl"));

    // Height entry 2 is 54 characters long, and the box has no length limit.
    QLineEdit* height = daten->txtGrösse;
    // The height draw 0.3 also picks entry 2.
    QTest::keyClicks(height, QString(60, QChar('x')));
    EXPECT_EQ(height->text().size(), 54);
    EXPECT_EQ(height->text(), QString::fromUtf8(FrmDaten::kHeights[1]));

    // Typing over a selection shows as many characters as the box then holds.
    QLineEdit* eye = daten->txtAugenfarbe;
    // The eye draw 0.6 gives floor(2.4)+1, entry 3, and six keys show its first six characters.
    QTest::keyClicks(eye, "abcdef");
    EXPECT_EQ(eye->text(), QStringLiteral("rot bl"));
    eye->setSelection(1, 4);
    // The selection covers 4 of the 6 characters. Once Q replaces it the box holds 3, so it shows
    // the first 3 of the prepared text.
    QTest::keyClick(eye, Qt::Key_Q);
    EXPECT_EQ(eye->text(), QStringLiteral("rot"));
    eye->selectAll();
    QTest::keyClick(eye, Qt::Key_Delete);
    EXPECT_EQ(eye->text(), QString());

    // The name box keeps what the player types.
    QTest::keyClicks(daten->txtName, "Quib W.");
    EXPECT_EQ(daten->txtName->text(), QStringLiteral("Quib W."));
}

TEST_F(DatenTest, EmptyNameIsRefusedAndNothingIsStored) {
    FrmDaten* daten = Open(0, 0, 0);
    SaveRecord before = game.state.Player;
    daten->Command1->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Fehler Nr. 1.304E+09");
    EXPECT_EQ(messages.shown[0].text, "Auch wenn Du keinen Namen hast, gib einfach etwas ein...");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    // The refused OK leaves the player record as it was, keeps the data window and opens no main
    // window.
    EXPECT_EQ(game.state.Player, before);
    EXPECT_TRUE(session->frmDaten.IsLoaded());
    EXPECT_FALSE(session->frmMain.IsLoaded());
}

TEST_F(DatenTest, OkStoresTheNameAndPlaceholdersAndPassesOnToTheMainWindow) {
    struct Case {
        QString name;
        std::string stored; // PlayerName, all 60 characters
    };
    const Case cases[] = {
        {QStringLiteral("Anna"), "Anna" + std::string(56, ' ')},
        {QStringLiteral("   "), std::string(60, ' ')},
        {QString(70, QChar('M')), std::string(60, 'M')},
        {QStringLiteral("Jürgen"), "J\xFCrgen" + std::string(54, ' ')},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name.toStdString());
        // Each case needs a fresh session, since the previous OK unloaded the data window.
        session = std::make_unique<Session>(game, messages, end, random);
        FrmDaten* daten = Open(0, 0, 0);
        daten->txtName->setText(c.name);
        daten->Command1->click();
        // Names are padded with spaces or cut to 60 characters, and a name of only spaces is
        // accepted. The ü is one byte, so Jürgen takes 6 and 54 spaces follow.
        EXPECT_EQ(game.state.Player.PlayerName.Str(), c.stored);
        // Joke boxes left empty store these placeholders, padded to 40.
        EXPECT_EQ(game.state.Player.Height.Str(), FixedText<40>("(keine Angabe)").Str());
        EXPECT_EQ(game.state.Player.HairColour.Str(), FixedText<40>("(streng geheim)").Str());
        EXPECT_EQ(game.state.Player.EyeColour.Str(), FixedText<40>("(bin blind...)").Str());
        EXPECT_FALSE(session->frmDaten.IsLoaded());
        ASSERT_TRUE(session->frmMain.IsLoaded());
        EXPECT_TRUE(session->frmMain.get()->isVisible());
    }
}

TEST_F(DatenTest, AJokeBoxThatShowsSomethingStoresWhatItShows) {
    FrmDaten* daten = Open(0.5, 0.25, 0.25);
    daten->txtName->setText("Anna");
    // The height draw 0.5 gives floor(2)+1, entry 3. Five keys show its first five characters, and
    // those are stored, while the untouched hair box still gets its placeholder.
    QTest::keyClicks(daten->txtGrösse, "12345");
    daten->Command1->click();
    EXPECT_EQ(game.state.Player.Height.Str(), FixedText<40>("dursc").Str());
    EXPECT_EQ(game.state.Player.HairColour.Str(), FixedText<40>("(streng geheim)").Str());
}

TEST_F(DatenTest, HelpIsAJokeMessageUnderTheApplicationTitle) {
    FrmDaten* daten = Open(0, 0, 0);
    daten->Command2->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    // No title is given, so the message shows under the application title.
    EXPECT_FALSE(messages.shown[0].title.has_value());
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Information);
    EXPECT_EQ(messages.shown[0].text.rfind("Sorry, hier kann ich Dir nicht helfen.", 0), 0u);
    // Help leaves the data window open.
    EXPECT_TRUE(daten->isVisible());
}

} // namespace
} // namespace quib::test
