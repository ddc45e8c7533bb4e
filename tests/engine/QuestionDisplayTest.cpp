// FillInForm and FillInList against the recording view.
#include "EngineFixture.h"

#include <stdexcept>

using namespace quib;
using namespace quib::test;

namespace {

class FillInFormTest : public EngineTest {};

// Blank-pads s to n characters; n must be at least the length of s.
std::string Padded(const std::string& s, std::size_t n) {
    return s + std::string(n - s.size(), ' ');
}

} // namespace

TEST_F(FillInFormTest, ShowsTheQuestionOfTheCurrentLevelAndNumber) {
    // Answer 0 has blanks around its caption, answer 1 is all blanks and answer 2 is plain; answer
    // 3 gets no text here and is set to NULs next.
    QuestionRecord second = Q("Was nun, B\xFCrger?", {{"  Ja  ", 1}, {"   "}, {"Vielleicht", 3}});
    second.AnswerText[3].SetNul(); // never assigned by the level editor: offered, Trim keeps NULs
    WriteLevel(1, {Q("Erste", {{"x"}}), second});
    state.Question = 2;
    state.IQ = -10;
    // A selection left over from before, which FillInForm must clear to -1.
    view.selected = 2;

    FillInForm(state, view);

    // Level 1 maps to a file name with a three-digit number, "Level001.qib".
    EXPECT_EQ(state.LevelFile, "Level001.qib");
    EXPECT_EQ(state.CurrentQuestion, second);
    EXPECT_EQ(view.questionText,
              Padded("Was nun, B\xC3\xBCrger?", 261)); // 260 characters, one of two bytes
    // Captions are trimmed of blanks, so "  Ja  " shows as "Ja" and the blank answer as ""; NULs
    // are not blanks and stay.
    EXPECT_EQ(view.captions,
              (std::array<std::string, 4>{"Ja", "", "Vielleicht", std::string(100, '\0')}));
    // A caption that trims to empty hides its answer; the NUL caption counts as text and is shown.
    EXPECT_EQ(view.visible, (std::array<bool, 4>{true, false, true, true}));
    EXPECT_EQ(view.selected, -1);
    // The level and IQ labels put a blank or minus before the digits: " 1", "-10".
    EXPECT_EQ(view.levelLabel, " 1");
    EXPECT_EQ(view.iqLabel, "-10");
}

TEST_F(FillInFormTest, LevelFileNamesMatchWithoutRegardToLetterCase) {
    // Only an upper-case spelling of the level 10 file exists, and FillInForm must find it.
    WriteBytes(Data("LEVEL010.QIB"), ToVector(Q("Zehn", {}).Encode()));
    WriteLevel(0, {Q("Ende", {{"Neu"}})});
    state.Level = 10;
    FillInForm(state, view);
    EXPECT_EQ(Trim(view.questionText), "Zehn");
    EXPECT_EQ(view.levelLabel, " 10");
    EXPECT_FALSE(std::filesystem::exists(Data("Level010.qib"))); // the existing file was read

    state.Level = 0;
    FillInForm(state, view);
    // For level 0 the state records the file name in the program's own spelling.
    EXPECT_EQ(state.LevelFile, "Level000.qib");
    EXPECT_EQ(Trim(view.questionText), "Ende");
}

// A level file without the asked-for record shows a blank page without answers, and whatever
// stops the read (no file, no folder, a folder in the file's place) never escapes.
TEST_F(FillInFormTest, AMissingRecordShowsABlankQuestion) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file; // written as Level001.qib unless empty and !create
        bool create;
        std::int16_t question;
        std::string dataPath; // "" keeps the fixture's folder
    } cases[] = {
        {"missing file", {}, false, 1, ""},
        {"empty file", {}, true, 1, ""},
        {"question past the end", ToVector(Q("Eins", {{"a"}}).Encode()), true, 2, ""},
        {"last record cut short", std::vector<std::uint8_t>(1016 + 500, 'x'), true, 2, ""},
        {"question 0", ToVector(Q("Eins", {{"a"}}).Encode()), true, 0, ""},
        {"data folder missing", {}, false, 1, (dir / "nowhere").string() + "\\"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts with no Level001.qib; only cases with create write it, and an empty
        // vector gives an empty file.
        std::filesystem::remove(Data("Level001.qib"));
        if (c.create)
            WriteBytes(Data("Level001.qib"), c.file);
        state.DataPath = c.dataPath.empty() ? dir.DataPath("data") : c.dataPath;
        state.Question = c.question;
        // A stale question and all four answers visible, so the checks prove that FillInForm
        // replaced both.
        state.CurrentQuestion = Q("alt", {{"alt"}, {"alt"}});
        view.visible = {true, true, true, true};

        ASSERT_NO_THROW(FillInForm(state, view));

        // Whatever the cause, the state holds the blank record, no answer is shown, the question
        // text is 260 blanks, the notice shows and the picture does not.
        EXPECT_EQ(state.CurrentQuestion, QuestionRecord::Blank());
        EXPECT_EQ(view.visible, (std::array<bool, 4>{}));
        EXPECT_EQ(view.questionText, std::string(260, ' '));
        EXPECT_TRUE(view.noticeVisible);
        EXPECT_FALSE(view.pictureVisible);
    }
    // The open leaves the missing file behind, empty; a missing folder is not created.
    std::filesystem::remove(Data("Level001.qib"));
    state.DataPath = dir.DataPath("data");
    state.Question = 1;
    // The fixture's data folder exists, so opening the missing Level001.qib creates it empty
    // there; the folder named "nowhere" is never created.
    FillInForm(state, view);
    EXPECT_EQ(std::filesystem::file_size(Data("Level001.qib")), 0u);
    EXPECT_FALSE(std::filesystem::exists(dir / "nowhere"));

    std::filesystem::remove(Data("Level001.qib"));
    // A folder under the level file's name makes the read fail; FillInForm still throws nothing
    // and loads the blank record.
    std::filesystem::create_directory(Data("Level001.qib"));
    ASSERT_NO_THROW(FillInForm(state, view));
    EXPECT_EQ(state.CurrentQuestion, QuestionRecord::Blank());
}

namespace {

// A picture loader that throws, to show that FillInForm catches it and still finishes the page.
PictureLoadResult ThrowingLoader(const std::filesystem::path&) {
    throw std::runtime_error("decoder crashed");
}
// A loader that reports a failure without throwing.
PictureLoadResult UndecodableLoader(const std::filesystem::path&) {
    return PictureLoadResult::OtherFailure;
}

} // namespace

// The picture, the notice and the view switch for each kind of picture name.
TEST_F(FillInFormTest, PictureAndViewRules) {
    std::filesystem::create_directories(dir / "data" / "QuibPics");
    // bild.gif lies in QuibPics and geheim.gif one level up, reachable only by a name that leaves
    // the folder.
    WriteBytes(dir / "data" / "QuibPics" / "bild.gif", {'G', 'I', 'F'});
    WriteBytes(dir / "data" / "geheim.gif", {'G', 'I', 'F'});
    // The picture on show before each case; it stays whenever no new picture loads.
    const std::filesystem::path previous = "/previous.gif";

    struct Case {
        const char* what;
        std::string picture; // the record's PictureFile
        bool inventoryView;  // the player had switched to the inventory
        bool picturesFolder; // QuibPics exists
        PictureLoadResult (*loader)(const std::filesystem::path&);
        bool loads; // the picture on show is QuibPics/bild.gif afterwards
        bool pictureVisible, noticeVisible, pictureView;
    } cases[] = {
        {"picture present", "bild.gif", false, true, nullptr, true, true, false, true},
        {"name in other case, padded", "BILD.GIF", true, true, nullptr, true, true, false, true},
        {"picture file missing", "fehlt.gif", true, true, nullptr, false, false, true, true},
        {"pictures folder missing", "bild.gif", true, false, nullptr, false, true, false, true},
        {"picture cannot be decoded", "bild.gif", false, true, UndecodableLoader, false, true,
         false, true},
        {"loader throws", "bild.gif", false, true, ThrowingLoader, false, true, false, true},
        {"name leaves the folder", "..\\geheim.gif", false, true, nullptr, false, false, true,
         true},
        {"absolute name", "/etc/passwd", false, true, nullptr, false, false, true, true},
        {"blank name, picture view", "", false, true, nullptr, false, false, true, true},
        {"blank name, inventory view", "", true, true, nullptr, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (c.picturesFolder)
            std::filesystem::create_directories(dir / "data" / "QuibPics");
        else
            std::filesystem::rename(dir / "data" / "QuibPics", dir / "data" / "weg");
        WriteLevel(1, {Q("Frage", {{"a"}}, c.picture)});
        view = FakeView{};
        view.picture = previous;
        view.noticeVisible = !c.noticeVisible; // each case must set it
        view.loader = c.loader;
        if (c.inventoryView)
            view.ShowInventoryView();

        ASSERT_NO_THROW(FillInForm(state, view));

        // Only a successful load replaces the picture. A missing picture file or a rejected or
        // blank name hides the picture and shows the notice, while a missing folder or a failed
        // decode keeps the old picture visible without the notice. Every case ends on the picture
        // view except a blank name while the inventory is shown.
        EXPECT_EQ(view.picture,
                  c.loads ? ResolveName(state.DataPath + "QuibPics\\bild.gif") : previous);
        EXPECT_EQ(view.pictureVisible, c.pictureVisible);
        EXPECT_EQ(view.noticeVisible, c.noticeVisible);
        EXPECT_EQ(view.pictureView, c.pictureView);
        EXPECT_EQ(Trim(view.questionText), "Frage"); // the steps after the picture still ran
        EXPECT_EQ(view.captions[0], "a");
        EXPECT_EQ(view.levelLabel, " 1");
        if (!c.picturesFolder)
            std::filesystem::rename(dir / "data" / "weg", dir / "data" / "QuibPics");
    }
}

// PictureFile rejects names that climb out of QuibPics, absolute names, drive names and names that
// are blank or all NULs, and resolves the rest under DataPath + "QuibPics\\".
TEST(PictureFile, StaysInsideThePicturesFolder) {
    TempDir dir;
    GameState st;
    st.DataPath = dir.DataPath("data");
    const std::string nul12(12, '\0');
    for (const std::string& bad :
         std::vector<std::string>{"..\\x.gif", "a/../../x.gif", "\\etc\\x", "/etc/x", "C:\\x.gif",
                                  "    ", std::string(nul12)}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(PictureFile(st, bad), std::nullopt);
    }
    // A name ends at its first NUL; the blank padding is no part of it.
    EXPECT_EQ(PictureFile(st, std::string("bild.gif\0\0\0\0", 12)),
              ResolveName(st.DataPath + "QuibPics\\bild.gif"));
    EXPECT_EQ(PictureFile(st, "bild.gif    "), ResolveName(st.DataPath + "QuibPics\\bild.gif"));
}

// FillInList lists slots in slot order and skips count 0 even when a name remains; it shows a
// count of 1 as the bare name and other counts, negatives too, as "name (n)".
TEST_F(EngineTest, FillInListShowsHeldSlotsInSlotOrder) {
    Slot(5) = Item("Apfel", 2);
    Slot(2) = Item("Birne", 1);
    Slot(3) = Item("Geist", 0); // free slot that still carries a name
    Slot(9) = Item("IQ", -10);
    Slot(10) = Item("L\xF6"
                    "ffel",
                    3); // Löffel in Windows-1252
    // A stale line that the refill must replace.
    view.inventory = {"alt"};

    FillInList(state, view);

    // InventoryLines keeps the stored single-byte text, while the view gets the same lines
    // re-encoded, a non-ASCII character becoming two bytes, as the two expectations for slot 10
    // show.
    EXPECT_EQ(InventoryLines(state), (std::vector<std::string>{"Birne", "Apfel (2)", "IQ (-10)",
                                                               "L\xF6"
                                                               "ffel (3)"}));
    EXPECT_EQ(view.inventory, (std::vector<std::string>{"Birne", "Apfel (2)", "IQ (-10)",
                                                        "L\xC3\xB6"
                                                        "ffel (3)"}));
}
