/*
 * Fixture and helpers for the UI tests. A global test environment creates one QApplication,
 * `Question` and `WriteLevel` build level files from question records, and each `UiTest` gets a
 * temporary data folder, a settings file and a fresh `Session`. The helpers follow a player's path
 * in a fixed order: `StartRun`, then `Reveal`'s three ticks, then `Choose`. `StartGame` chains
 * these with the data window to reach the main window, and `ChooseMenuItem` calls `StartGame`
 * first when no main window is loaded.
 */
#include "UiFixture.h"

#include "ui/FrmDaten.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"

#include <QApplication>
#include <QCoreApplication>

namespace quib::test {

namespace {
// One QApplication for the whole test program.
class QtEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        // argc and argv are static because QApplication keeps a reference to argc for its whole
        // life, which lasts longer than this call.
        static int argc = 1;
        static char name[] = "ui_tests";
        static char* argv[] = {name, nullptr};
        app_ = new QApplication(argc, argv);
        // Tests close windows all the time, and closing the last visible one must not quit the
        // shared application.
        QApplication::setQuitOnLastWindowClosed(false);
    }
    void TearDown() override {
        delete app_;
        app_ = nullptr;
    }

  private:
    QApplication* app_ = nullptr;
};
[[maybe_unused]] auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new QtEnvironment);
} // namespace

QuestionRecord Question(const std::string& picture, const std::string& text,
                        const std::vector<Answer>& answers) {
    QuestionRecord q = QuestionRecord::Blank();
    q.PictureFile = picture;
    q.QuestionText = text;
    // Only the first four answers are copied; any further ones are dropped, and missing slots keep
    // what `Blank()` gave them.
    for (std::size_t i = 0; i < answers.size() && i < 4; ++i) {
        q.AnswerText[i] = answers[i].text;
        q.NextQuestion[i] = answers[i].next;
        q.Action[i] = answers[i].action;
        q.Amount[i] = answers[i].amount;
        q.RequiredItem[i] = answers[i].required;
        q.RequiredCount[i] = answers[i].requiredCount;
    }
    return q;
}

void WriteLevel(const std::filesystem::path& file, const std::vector<QuestionRecord>& questions) {
    std::vector<std::uint8_t> bytes;
    // A level file is just the encoded records one after another, in question order, with no
    // header.
    for (const QuestionRecord& q : questions) {
        auto raw = q.Encode();
        bytes.insert(bytes.end(), raw.begin(), raw.end());
    }
    WriteBytes(file, bytes);
}

UiTest::UiTest() {
    data = dir.path() / "data";
    std::filesystem::create_directories(data / "QuibPics");
    // The game-over level gets one answer with the action NEXT LEVEL; the start-up checks need
    // this file to exist.
    WriteLevel(data / "Level000.qib", {Question("", "Game over.", {{"Nochmal", 1, "NEXT LEVEL"}})});
    WriteLevel(data / "Level001.qib", {Question("", "Frage eins?",
                                                {{"Apfel nehmen", 2, "Apfel", 1},
                                                 {"Klopfen", 2, "IQ", -3},
                                                 {"Aufgeben", 1, "GAME OVER"}}),
                                       Question("", "Frage zwei?",
                                                {{"Zur\xFC"
                                                  "ck",
                                                  1}})});
    // The settings must name the data folder, so the level files are written first.
    WriteSettings();
    // The session is made last, after every file it may read is in place.
    session = std::make_unique<Session>(game, messages, end, random);
}

UiTest::~UiTest() {
    // The session goes first, and then the widgets it handed to deleteLater are deleted, so no
    // window outlives its test.
    session.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void UiTest::WriteSettings(std::int32_t starts, std::int32_t seconds, std::int32_t answers) {
    SettingsRecord s;
    s.Status = "";
    s.SetupText1 = "setup one";
    s.SetupText2 = "setup two";
    s.DataFolder = data.string();
    s.Starts = starts;
    s.Seconds = seconds;
    s.Answers = answers;
    WriteBytes(SettingsFile(), ToVector(s.Encode()));
}

void UiTest::StartRun() {
    session->Start();
    // With the timer stopped, only explicit `Timer1_Timer` calls tick. A failed start-up check
    // leaves no intro window, so nothing is stopped then.
    if (FrmIntro* intro = session->frmIntro.get())
        intro->Timer1->stop();
}

void UiTest::Reveal() {
    FrmIntro* intro = session->frmIntro.get();
    ASSERT_NE(intro, nullptr);
    for (int i = 0; i < 3; ++i)
        intro->Timer1_Timer();
}

void UiTest::Choose(int i) {
    FrmIntro* intro = session->frmIntro.get();
    ASSERT_NE(intro, nullptr);
    if (i >= 0)
        intro->Opt[static_cast<std::size_t>(i)]->click();
    intro->cmdOK->click();
}

void UiTest::StartGame(const std::string& name) {
    StartRun();
    Reveal();
    Choose(1);
    FrmDaten* daten = session->frmDaten.get();
    ASSERT_NE(daten, nullptr);
    daten->txtName->setText(QString::fromStdString(name));
    daten->Command1->click();
    ASSERT_NE(session->frmMain.get(), nullptr);
}

void UiTest::ChooseMenuItem(QAction* FrmMain::*item) {
    if (!session->frmMain.IsLoaded())
        StartGame();
    FrmMain* main = session->frmMain.get();
    // The activation event is delivered synchronously with sendEvent, so the main window reacts
    // before the menu action fires, without a real window manager.
    QEvent activate(QEvent::WindowActivate);
    QApplication::sendEvent(main, &activate);
    (main->*item)->trigger();
}

} // namespace quib::test
