// The forms layer and the real ports: twips, centring, the lifecycle of a window, activation
// among our windows, message boxes, pictures, random numbers.
#include "UiFixture.h"

#include "ui/BuiltInImage.h"
#include "ui/FrmDaten.h"
#include "ui/FrmHelp.h"
#include "ui/FrmInfo.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"
#include "ui/MessageBoxQt.h"
#include "ui/QtPorts.h"

#include <QApplication>
#include <QFontInfo>
#include <QImageReader>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTest>
#include <QTimer>

namespace quib::test {
namespace {

// Fifteen twips make a pixel and the division rounds to the nearest pixel: 7 / 15 ≈ 0.47 gives 0,
// 8 / 15 ≈ 0.53 gives 1, and 8985 / 15 gives 599.
TEST(Twips, FifteenMakeAPixel) {
    EXPECT_EQ(Tw(15), 1);
    EXPECT_EQ(Tw(8985), 599);
    EXPECT_EQ(Tw(7), 0);
    EXPECT_EQ(Tw(8), 1);
    // Each of the four values is divided on its own, so width and height stay sizes rather than
    // becoming right and bottom edges: 240 / 15 = 16, 6495 / 15 = 433 and 3015 / 15 = 201.
    EXPECT_EQ(TwRect(240, 120, 6495, 3015), QRect(16, 8, 433, 201));
}

// The position is the screen's left-top plus half of what is left once the outer size is taken
// off: (800 − 200) / 2 = 300 and (600 − 100) / 2 = 250, and on a screen that starts at x 1920,
// 1920 + (1280 − 280) / 2 = 2420.
TEST(Centring, UsesTheOuterSizeAndGoesNegativeForLargeWindows) {
    struct Case {
        QRect screen;
        QSize outer;
        QPoint expected;
    };
    // A window one pixel larger than the screen expects −1, not 0: the half pixel of 800 − 801 is
    // rounded down. A window larger than the screen gets a negative position and is not clamped to
    // the screen.
    const Case cases[] = {
        {{0, 0, 800, 600}, {200, 100}, {300, 250}},
        {{0, 0, 800, 600}, {801, 601}, {-1, -1}},
        {{0, 0, 800, 600}, {1000, 700}, {-100, -50}},
        {{1920, 0, 1280, 1024}, {280, 24}, {2420, 500}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(CentredPosition(c.screen, c.outer), c.expected);
}

// The expected pixel sizes are the point sizes times 4/3, so 8.25 gives 11 and 15.75 gives 21. The
// family check only needs both faces to resolve to the same family, whichever one the desktop
// offers.
TEST(Fonts, BothDesignFacesMapToTheDesktopSansSerifAtTheirSize) {
    QFont ms = UiFont(FontStyle{Face::MsSansSerif, 8.25, true});
    QFont arial = UiFont(FontStyle{Face::Arial, 15.75});
    EXPECT_EQ(ms.family(), arial.family());
    EXPECT_EQ(ms.pixelSize(), 11);
    EXPECT_EQ(arial.pixelSize(), 21);
    EXPECT_TRUE(ms.bold());
    EXPECT_FALSE(arial.bold());
}

// 200 letters W cannot fit into 100 × 14 pixels, so the fitted font stops at its floor. Three
// quarters of the base size 11 is 8.25, and the smallest whole size not below it is 9. A short
// caption that fits keeps the base size 11.
TEST(Fitting, ATooLongCaptionGetsASmallerFontButNotBelowThreeQuarters) {
    QFont base = UiFont();
    QString text(200, QChar('W'));
    QFont fitted = FitFont(base, text, QSize(100, 14), Qt::TextWordWrap);
    EXPECT_EQ(fitted.pixelSize(), 9);
    EXPECT_EQ(FitFont(base, QStringLiteral("OK"), QSize(100, 14), 0).pixelSize(), 11);
}

class LifecycleTest : public UiTest {};

// Hiding and unloading differ. The OK button hides the window, and the slot keeps the same object
// with its moved position. The close box destroys it, so the next Show builds a new window and
// centres it again.
TEST_F(LifecycleTest, AHelpWindowHiddenKeepsItsPlaceAndAClosedOneComesBackCentred) {
    StartRun();
    session->frmHelp.Show();
    FrmHelp* help = session->frmHelp.get();
    QPoint centred = help->pos();
    help->move(centred + QPoint(37, 21));
    help->cmdOK->click();
    EXPECT_FALSE(help->isVisible());
    session->frmHelp.Show();
    EXPECT_EQ(session->frmHelp.get(), help);
    EXPECT_EQ(help->pos(), centred + QPoint(37, 21));

    help->close(); // the close box unloads it
    EXPECT_FALSE(session->frmHelp.IsLoaded());
    session->frmHelp.Show();
    ASSERT_TRUE(session->frmHelp.IsLoaded());
    EXPECT_EQ(session->frmHelp.get()->pos(), centred);
    // cmdOK is visible in the rebuilt window, so the new object is fully set up and not only
    // placed.
    EXPECT_TRUE(session->frmHelp.get()->cmdOK->isVisible());
}

// Centring happens only when activation passes from another of our windows to this one. An
// activation arriving while this window was already the last active one leaves the position alone,
// as the move to (5, 5) shows.
TEST_F(LifecycleTest, TheInfoWindowCentresOnActivationButNotOnAReturnFromAnotherProgram) {
    StartRun();
    session->frmInfo.Show();
    FrmInfo* info = session->frmInfo.get();
    QRect screen = info->screen()->geometry();
    EXPECT_EQ(info->pos(), CentredPosition(screen, info->frameGeometry().size()));

    info->move(5, 5);
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(info, &activate); // back from another program: same window of ours
    EXPECT_EQ(info->pos(), QPoint(5, 5));

    // The player turns to another window of ours and back; the window has grown meanwhile,
    // beyond the screen.
    QApplication::sendEvent(session->frmIntro.get(), &activate);
    // Growing the window past the screen by 200 × 100 makes the centred position negative on both
    // axes, as in the Centring cases.
    info->resize(screen.width() + 200, screen.height() + 100);
    QApplication::sendEvent(info, &activate);
    QSize outer = info->frameGeometry().size();
    EXPECT_EQ(info->pos(), CentredPosition(screen, outer));
    EXPECT_LT(info->pos().x(), 0);
    EXPECT_LT(info->pos().y(), 0);
}

TEST_F(LifecycleTest, TheInfoWindowOkHidesAndKeepsIt) {
    StartRun();
    session->frmInfo.Show();
    FrmInfo* info = session->frmInfo.get();
    // Command1 acts as the OK button: it hides the window, and the slot keeps the same object.
    info->Command1->click();
    EXPECT_FALSE(info->isVisible());
    EXPECT_EQ(session->frmInfo.get(), info);
    info->close(); // no close box: a close request only hides it
    EXPECT_EQ(session->frmInfo.get(), info);
}

// Closing either window is refused. Both stay loaded and the data window stays visible, and
// end.calls at 0 shows the attempt did not end the run.
TEST_F(LifecycleTest, WindowsWithoutCloseBoxRefuseToClose) {
    StartRun();
    Reveal();
    Choose(1);
    session->frmDaten.get()->close();
    session->frmIntro.get()->close();
    EXPECT_TRUE(session->frmDaten.IsLoaded());
    EXPECT_TRUE(session->frmDaten.get()->isVisible());
    EXPECT_TRUE(session->frmIntro.IsLoaded());
    EXPECT_EQ(end.calls, 0);
}

TEST_F(LifecycleTest, TheMainWindowHasItsOuterSizeAndAtLeastItsClientArea) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    // The client area must be at least 599 × 430, where 599 is the pixel width of 8985 twips; it
    // may come out larger.
    EXPECT_GE(main->Client()->width(), 599);
    EXPECT_GE(main->Client()->height(), 430);
    // Without a window manager's frame the outer size is the window's size.
    EXPECT_EQ(main->OuterSize(), QSize(607, 476));
    EXPECT_EQ(main->pos(), CentredPosition(main->screen()->geometry(), main->OuterSize()));
}

// Show blocks in the message box's own event loop, so the checks are queued on a zero-delay timer.
// The timer fires once that loop runs and the box is the active modal widget. Clicking a button
// there closes the box, and Show returns that button's result.
TEST(MessageBoxQt, ShowsGermanButtonsAndReturnsThePressedOne) {
    MessageBoxQt port;
    QString seenText, seenTitle;
    QStringList seenButtons;
    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenText = box->text();
        seenTitle = box->windowTitle();
        for (QAbstractButton* b : box->buttons())
            seenButtons << b->text();
        for (QAbstractButton* b : box->buttons())
            if (b->text() == QStringLiteral("&Nein"))
                b->click();
    });
    // A carriage return in the text arrives in the box as a line feed, as the expected
    // "Eins\nZwei" shows.
    MsgResult r = port.Show("Eins\rZwei", "Frage", MsgIcon::Question, MsgButtons::YesNo);
    EXPECT_EQ(r, MsgResult::No);
    EXPECT_EQ(seenText, QStringLiteral("Eins\nZwei"));
    EXPECT_EQ(seenTitle, QStringLiteral("Frage"));
    // Sorting makes the comparison independent of the order in which the box lays out its buttons.
    seenButtons.sort();
    EXPECT_EQ(seenButtons, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));

    QTimer::singleShot(0, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        ASSERT_NE(box, nullptr);
        seenTitle = box->windowTitle();
        seenButtons.clear();
        for (QAbstractButton* b : box->buttons())
            seenButtons << b->text();
        box->buttons().front()->click();
    });
    // With no title given, the box carries the application title QuibGame.
    EXPECT_EQ(port.Show("Hallo", std::nullopt, MsgIcon::None, MsgButtons::Ok), MsgResult::Ok);
    EXPECT_EQ(seenTitle, QStringLiteral("QuibGame"));
    EXPECT_EQ(seenButtons, QStringList{QStringLiteral("OK")});
}

TEST(Pictures, BmpAndGifLoadAndAFailedLoadKeepsTheOldPicture) {
    TempDir dir;
    std::filesystem::path pics = dir / "QuibPics";
    std::filesystem::create_directories(pics);
    QImage image(7, 5, QImage::Format_RGB32);
    image.fill(Qt::red);
    ASSERT_TRUE(image.save(QString::fromStdString((pics / "a.bmp").string()), "BMP"));
    // A 1 x 1 GIF.
    const std::vector<std::uint8_t> gif{0x47, 0x49, 0x46, 0x38, 0x39, 0x61, 0x01, 0x00, 0x01,
                                        0x00, 0x80, 0x00, 0x00, 0xFF, 0x00, 0x00, 0x00, 0x00,
                                        0x00, 0x2C, 0x00, 0x00, 0x00, 0x00, 0x01, 0x00, 0x01,
                                        0x00, 0x00, 0x02, 0x02, 0x44, 0x01, 0x00, 0x3B};
    WriteBytes(pics / "b.gif", gif);
    WriteBytes(pics / "c.gif", {1, 2, 3, 4});

    // The same pixmap is passed to every call. A successful load replaces it and a failed one
    // leaves it as it was, so after the GIF it stays 1 × 1 through all three failures.
    QPixmap shown;
    EXPECT_EQ(LoadPictureFile(pics / "a.bmp", shown), PictureLoadResult::Loaded);
    EXPECT_EQ(shown.size(), QSize(7, 5));
    EXPECT_EQ(LoadPictureFile(pics / "b.gif", shown), PictureLoadResult::Loaded);
    EXPECT_EQ(shown.size(), QSize(1, 1));
    // Bytes that are no image give OtherFailure. FileMissing comes back here for a missing file in
    // an existing folder, while a missing folder gives OtherFailure.
    EXPECT_EQ(LoadPictureFile(pics / "c.gif", shown), PictureLoadResult::OtherFailure);
    EXPECT_EQ(LoadPictureFile(pics / "missing.gif", shown), PictureLoadResult::FileMissing);
    EXPECT_EQ(LoadPictureFile(dir / "NoPics" / "a.bmp", shown), PictureLoadResult::OtherFailure);
    EXPECT_EQ(shown.size(), QSize(1, 1));
}

// The program's own BMPs are decoded without Qt's reader; they must come out as Qt reads them.
// Any other BMP (here one of 8 bits on disk) goes through Qt's reader.
TEST_F(LifecycleTest, BuiltInBmpsReadAsQtReadsThem) {
    TempDir dir;
    // An indexed image of two colours, every pixel set to the second, saved as BMP, stands for a
    // file that is not one of the program's own, so it goes through Qt's reader.
    QImage eight(9, 4, QImage::Format_Indexed8);
    eight.setColorTable({qRgb(10, 20, 30), qRgb(200, 100, 50)});
    eight.fill(1);
    const QString onDisk = QString::fromStdString((dir / "eight.bmp").string());
    ASSERT_TRUE(eight.save(onDisk, "BMP"));
    for (const QString& name :
         {QStringLiteral(":/assets/splash.bmp"), QStringLiteral(":/assets/quibgame-16.bmp"),
          QStringLiteral(":/assets/quibgame-32.bmp"), QStringLiteral(":/assets/quibgame-48.bmp"),
          QStringLiteral(":/assets/quibgame-64.bmp"), QStringLiteral(":/assets/quibgame-128.bmp"),
          onDisk}) {
        SCOPED_TRACE(name.toStdString());
        QImageReader reader(name, "bmp");
        const QImage expected = reader.read();
        ASSERT_FALSE(expected.isNull());
        const QImage read = BuiltInBmp(name);
        // Both sides are converted to ARGB32 before comparing, so only the pixels count, not the
        // format each reader chose.
        EXPECT_EQ(read.convertToFormat(QImage::Format_ARGB32),
                  expected.convertToFormat(QImage::Format_ARGB32));
    }
    // The icon read at start-up is the one the other windows show.
    EXPECT_EQ(BuiltInBmp(QStringLiteral(":/assets/quibgame-32.bmp"))
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied),
              QImage(QStringLiteral(":/assets/quibgame-32.png"))
                  .convertToFormat(QImage::Format_ARGB32_Premultiplied));
}

// The program's icon is offered at every size a window shows, 16 to 128 pixels, each drawn for
// its size (not scaled from another).
TEST_F(LifecycleTest, ProgramIconComesAtEverySize) {
    // availableSizes lists the sizes the icon has images for; the count check at the end rules out
    // any size beyond the five.
    const QIcon icon = ProgramIcon();
    const QList<QSize> sizes = icon.availableSizes();
    for (int size : {16, 32, 48, 64, 128}) {
        SCOPED_TRACE(size);
        EXPECT_TRUE(sizes.contains(QSize(size, size)));
        const QImage image = icon.pixmap(QSize(size, size)).toImage();
        EXPECT_EQ(image.size(), QSize(size, size));
        // Transparent corners, an opaque middle: a triangle, not an empty or a filled square.
        EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
        // For a 32-pixel icon this probe is (16, 21), two thirds of the way down the middle
        // column.
        EXPECT_EQ(qAlpha(image.pixel(size / 2, size * 2 / 3)), 255);
    }
    EXPECT_EQ(sizes.size(), 5);
}

// The same argument twice gives two different values, so a draw depends on more than its argument.
// The loop then checks that 1000 draws stay within 0 inclusive and 1 exclusive.
TEST(TimeSeededRandom, DrawsInTheUnitIntervalAndReseedingDoesNotRepeat) {
    TimeSeededRandom random;
    double a = random.Next01(43200.25);
    double b = random.Next01(43200.25);
    EXPECT_NE(a, b);
    for (int i = 0; i < 1000; ++i) {
        double r = random.Next01(i * 0.01);
        EXPECT_GE(r, 0.0);
        EXPECT_LT(r, 1.0);
    }
}

} // namespace
} // namespace quib::test
