// The high-score window and the rating window, through their controls by name: the list with its
// header lines and a click on each kind of line, clearing, the rating of the current IQ and the
// small button, and what missing or broken files leave on screen.
#include "UiFixture.h"

#include "ui/FrmBewertung.h"
#include "ui/FrmHighScore.h"
#include "ui/FrmMain.h"

#include <QApplication>
#include <QImage>
#include <QScrollBar>
#include <QTest>

namespace quib::test {
namespace {

class RatingWindowsTest : public UiTest {
  protected:
    RatingWindowsTest() {
        // Windows-1252 names: one with a Latin-1 letter, one with a byte that Latin-1 lacks.
        WriteTable({{"Anna", 12}, {"Bert\x80", 12}, {"D\xF6ra", 0}, {"Cleo", -5}});
        WriteRatings("#11#12#\r\nZw\xF6lf zuerst\r\nerst.gif\r\n"
                     "#0#\r\nNull\r\nnull.gif\r\n"
                     "#-5#\r\nMinus f\xFCnf\r\nminus.gif\r\n"
                     "#12#\r\nZw\xF6lf zuletzt\r\n  letzt.gif  \r\n");
        Picture("erst.gif", 30, 20);
        Picture("letzt.gif", 40, 25);
        Picture("null.gif", 20, 20);
        Picture("minus.gif", 10, 10);
        Picture("IQPic_00.gif", 50, 30);
    }

    void WriteTable(const std::vector<std::pair<std::string, std::int16_t>>& entries) {
        std::vector<std::uint8_t> bytes;
        for (const auto& [name, score] : entries) {
            auto raw = HighScoreRecord{FixedText<60>(name), score}.Encode();
            bytes.insert(bytes.end(), raw.begin(), raw.end());
        }
        WriteBytes(data / "HighScr1.qib", bytes);
    }
    void WriteRatings(const std::string& text) {
        WriteBytes(data / "HighScr2.qib", std::vector<std::uint8_t>(text.begin(), text.end()));
    }
    // A picture of the given size; the name says GIF, the loader goes by the content.
    void Picture(const char* name, int w, int h) {
        QImage image(w, h, QImage::Format_RGB32);
        image.fill(Qt::darkGreen);
        ASSERT_TRUE(image.save(QString::fromStdString((data / "QuibPics" / name).string()), "PNG"));
    }

    FrmHighScore* OpenHighScore() {
        ChooseMenuItem(&FrmMain::mnuOptionenHighscore);
        FrmHighScore* hs = session->frmHighScore.get();
        lst = Find<QListWidget>(hs, "lstHighScore");
        label = Find<QLabel>(hs, "Label");
        img = Find<QLabel>(hs, "imgBild");
        return hs;
    }
    FrmBewertung* OpenRating() {
        ChooseMenuItem(&FrmMain::mnuBewertung);
        FrmBewertung* b = session->frmBewertung.get();
        label = Find<QLabel>(b, "Label");
        img = Find<QLabel>(b, "imgBild");
        return b;
    }
    // A click on a line of the list, as the player makes it.
    void Click(int row) {
        QListWidgetItem* item = lst->item(row);
        ASSERT_NE(item, nullptr);
        QTest::mouseClick(lst->viewport(), Qt::LeftButton, {}, lst->visualItemRect(item).center());
    }
    // The picture's size plus the single border.
    static QSize Framed(int w, int h) { return {w + 2, h + 2}; }

    QListWidget* lst = nullptr;
    QLabel* label = nullptr;
    QLabel* img = nullptr;
};

TEST_F(RatingWindowsTest, ListsTheTableWithAHeaderLinePerScore) {
    FrmHighScore* hs = OpenHighScore();
    EXPECT_TRUE(hs->isVisible());
    EXPECT_EQ(hs->windowTitle(), QStringLiteral("HighScore"));
    const QString pad(56, ' ');
    QStringList expected{QStringLiteral("MIT GENAU 12 PUNKTE(N):     "),
                         "-> Anna" + pad + "    12",
                         "-> Bert€" + pad.mid(1) + "    12",
                         QStringLiteral("MIT GENAU 0 PUNKTE(N):     "),
                         "-> Döra" + pad + "    0",
                         QStringLiteral("MIT GENAU-5 PUNKTE(N):     "),
                         "-> Cleo" + pad + "    -5"};
    QStringList shown;
    for (int i = 0; i < lst->count(); ++i)
        shown << lst->item(i)->text();
    EXPECT_EQ(shown, expected);
    EXPECT_TRUE(img->isVisibleTo(hs));
    EXPECT_TRUE(img->pixmap().isNull());
    EXPECT_TRUE(label->text().isEmpty());
}

// The list measures one line for all (many thousand lines stay fast); that line must be as wide as
// the widest, or the wider lines end in "…". Here the header lines are short and a player's
// line is long.
TEST_F(RatingWindowsTest, EveryLineShowsWholeWhenScrolled) {
    WriteTable({{"Al", 7}, {std::string(60, 'W'), 7}, {"Bo", 3}});
    OpenHighScore();
    QApplication::processEvents();
    const QFontMetrics metrics(lst->font());
    int widest = 0;
    for (int i = 0; i < lst->count(); ++i) {
        const QString text = lst->item(i)->text();
        const int advance = metrics.horizontalAdvance(text);
        widest = std::max(widest, advance);
        EXPECT_GT(lst->visualItemRect(lst->item(i)).width(), advance) << text.toStdString();
    }
    ASSERT_GT(widest, lst->viewport()->width()); // the long line needs scrolling
    EXPECT_GE(lst->horizontalScrollBar()->maximum() + lst->viewport()->width(), widest);
}

TEST_F(RatingWindowsTest, AClickOnEachKindOfLine) {
    FrmHighScore* hs = OpenHighScore();
    struct Case {
        int row;
        const char* what;
        const char* text;
        bool picture;
        QSize size;
    };
    const Case cases[] = {
        // Two groups cover 12: the high-score window takes the last.
        {1, "entry 12", "Zwölf zuletzt", true, Framed(40, 25)},
        {0, "header", "", false, {}},
        {6, "negative entry", "Mit diesem IQ bist Du weniger als lebensfähig.", true,
         Framed(50, 30)},
        {4, "entry 0", "Null", true, Framed(20, 20)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Click(c.row);
        EXPECT_EQ(label->text(), QString::fromUtf8(c.text));
        EXPECT_EQ(img->isVisibleTo(hs), c.picture);
        if (c.picture) {
            EXPECT_FALSE(img->pixmap().isNull());
            EXPECT_EQ(img->size(), c.size); // the picture's own size, not stretched
        }
    }
    // A score that no group covers changes nothing.
    WriteTable({{"Egon", 99}});
    OpenHighScore();
    Click(1);
    EXPECT_EQ(label->text(), QStringLiteral("Null"));
    // Showing the window again rebuilds the list; label and picture stay.
    WriteTable({{"Anna", 12}});
    OpenHighScore();
    EXPECT_EQ(lst->count(), 2);
    EXPECT_TRUE(lst->selectedItems().isEmpty());
    EXPECT_EQ(label->text(), QStringLiteral("Null"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(RatingWindowsTest, ClearingAsksFirst) {
    FrmHighScore* hs = OpenHighScore();
    Click(1);
    auto* löschen = Find<QPushButton>(hs, "cmdLöschen");

    messages.answers = {MsgResult::No};
    löschen->click();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "HighScore kaltblütig killen?");
    EXPECT_FALSE(messages.shown[0].title.has_value()); // the application title
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
    EXPECT_EQ(messages.shown[0].buttons, MsgButtons::YesNo);
    EXPECT_EQ(lst->count(), 7);
    EXPECT_EQ(label->text(), QStringLiteral("Zwölf zuletzt"));
    EXPECT_TRUE(std::filesystem::exists(data / "HighScr1.qib"));

    for (int round = 0; round < 2; ++round) { // the second time without a file
        SCOPED_TRACE(round);
        messages.shown.clear();
        messages.answers = {MsgResult::Yes};
        löschen->click();
        ASSERT_EQ(messages.shown.size(), 1u) << messages.shown.back().text;
        EXPECT_EQ(lst->count(), 0);
        EXPECT_EQ(label->text(), QStringLiteral("alles futsch!"));
        EXPECT_FALSE(img->isVisibleTo(hs));
        std::filesystem::remove(data / "HighScr1.qib");
    }
}

TEST_F(RatingWindowsTest, RatingWindowTakesTheFirstMatchOfTheCurrentIQ) {
    StartGame();
    game.state.IQ = 12;
    FrmBewertung* b = OpenRating();
    EXPECT_EQ(b->windowTitle(), QStringLiteral("Aktuelle Bewertung"));
    EXPECT_EQ(label->text(), QStringLiteral("Zwölf zuerst"));
    EXPECT_EQ(img->size(), Framed(30, 20));
    // A negative IQ is looked up unchanged.
    game.state.IQ = -5;
    OpenRating();
    EXPECT_EQ(label->text(), QStringLiteral("Minus fünf"));
    // None found: label and picture stay.
    game.state.IQ = 77;
    OpenRating();
    EXPECT_EQ(label->text(), QStringLiteral("Minus fünf"));
    EXPECT_EQ(img->size(), Framed(10, 10));
}

TEST_F(RatingWindowsTest, TheSmallButtonRaisesIQAndShowsIt) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    game.state.IQ = 10;
    FrmBewertung* b = OpenRating();
    auto* command1 = Find<QPushButton>(b, "Command1");
    EXPECT_EQ(command1->text(), QStringLiteral("Command1"));
    command1->click();
    EXPECT_EQ(game.state.IQ, 11);
    EXPECT_EQ(command1->text(), QStringLiteral("11"));
    EXPECT_EQ(label->text(), QStringLiteral("Zwölf zuerst"));
    EXPECT_EQ(main->lblIQ->text(), QStringLiteral(" 0")); // until the next question is shown

    game.state.IQ = 32767;
    command1->click();
    EXPECT_EQ(game.state.IQ, 32767);
    EXPECT_EQ(command1->text(), QStringLiteral("32767"));
    game.state.IQ = -2;
    command1->click();
    EXPECT_EQ(command1->text(), QStringLiteral("-1"));
}

TEST_F(RatingWindowsTest, MissingRatingsOrBrokenPicturesLeaveTheWindowsUsable) {
    FrmHighScore* hs = OpenHighScore();
    Click(4); // 0: "Null" with its picture
    ASSERT_EQ(label->text(), QStringLiteral("Null"));
    // A broken picture: the text is shown, the picture stays empty.
    WriteBytes(data / "QuibPics" / "letzt.gif", {'G', 'I', 'F', '8', '9', 'a', 0, 1});
    Click(1);
    EXPECT_EQ(label->text(), QStringLiteral("Zwölf zuletzt"));
    EXPECT_TRUE(img->isVisibleTo(hs));
    EXPECT_TRUE(img->pixmap().isNull());
    // Without the rating file nothing changes, also for the header and the negative lines.
    std::filesystem::remove(data / "HighScr2.qib");
    Click(4);
    EXPECT_EQ(label->text(), QStringLiteral("Zwölf zuletzt"));
    std::filesystem::remove(data / "QuibPics" / "IQPic_00.gif");
    Click(6);
    EXPECT_EQ(label->text(), QStringLiteral("Mit diesem IQ bist Du weniger als lebensfähig."));
    EXPECT_TRUE(img->pixmap().isNull());
    game.state.IQ = 12;
    OpenRating();
    EXPECT_TRUE(label->text().isEmpty());
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(end.calls, 0);
}

TEST_F(RatingWindowsTest, AnUnreadableTableIsReportedAndTheWindowStaysUsable) {
    StartGame();
    // A folder with content where the table should be: it can be neither read nor deleted.
    std::filesystem::remove(data / "HighScr1.qib");
    std::filesystem::create_directories(data / "HighScr1.qib" / "x");
    FrmHighScore* hs = OpenHighScore();
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_NE(messages.shown[0].text.find("HighScr1.qib"), std::string::npos);
    EXPECT_EQ(lst->count(), 0);
    messages.answers = {MsgResult::Yes};
    Find<QPushButton>(hs, "cmdLöschen")->click();
    ASSERT_EQ(messages.shown.size(), 3u);
    EXPECT_EQ(messages.shown[2].icon, MsgIcon::Warning);
    EXPECT_NE(messages.shown[2].text.find("HighScr1"), std::string::npos);
    Find<QPushButton>(hs, "cmdOK")->click();
    EXPECT_FALSE(hs->isVisible());
    EXPECT_EQ(end.calls, 0);
}

} // namespace
} // namespace quib::test
