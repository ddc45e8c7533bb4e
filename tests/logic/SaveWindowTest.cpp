// The save window's modes and its buttons.
#include "LogicFixture.h"
#include "data/SaveStore.h"
#include "logic/SaveWindow.h"

namespace quib::test {
namespace {

using logic::SaveMode;

// Keeps only the list given to Fill; Add is ignored.
struct NamesPort : SaveListPort {
    SaveNames names;
    void Clear() override { names = SaveNames(); }
    void Add(const std::string&) override {}
    void Fill(const SaveNames& n) override { names = n; }
};

class LogicSaveWindow : public LogicTest {
  protected:
    logic::SaveWindow window{game};
    NamesPort list;
    // Counts how often a decision asks for the main view, which shows whether it was needed at
    // all.
    int mainViewAsked = 0;
    std::function<MainView&()> mainView = [this]() -> MainView& {
        ++mainViewAsked;
        return view;
    };

    void SaveGames(std::initializer_list<const char*> names) {
        for (const char* name : names) {
            // The IQ is the name's length, so a loaded game shows which entry it came from: "Zwei"
            // gives 4.
            state.IQ = static_cast<std::int16_t>(std::string(name).size());
            ASSERT_TRUE(SaveGame(state, name, {}, messages));
        }
    }
    void Refresh() { window.RefreshList(list, messages); }
};

TEST_F(LogicSaveWindow, EachModeHasItsLook) {
    struct Case {
        const char* mode;
        SaveMode parsed;
        std::string ok, prompt, name, focus;
        bool readOnly, disableClose;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"SAVE", SaveMode::Save, "&Speichern",
              "Gib eine Bezeichnung für das zu speichernde Spiel ein:",
              "QuibGame - Spiel speichern", "txtSAV", false, false},
             {"LOAD", SaveMode::Load, "&Laden", "Wähle ein zu ladendes Spiel:",
              "QuibGame - Spiel laden", "lstSAV", true, false},
             {"1LAD", SaveMode::FirstLoad, "&Laden", "Wähle ein zu ladendes Spiel:",
              "QuibGame - Spiel laden", "lstSAV", true, true},
             {"XXXX", SaveMode::Unknown, "", "", "", "", false, false},
         }) {
        // The mode is stored as text, and Activate parses it on every call.
        state.SaveDialogMode = c.mode;
        const logic::SaveWindowLook look = window.Activate();
        EXPECT_EQ(look.mode, c.parsed) << c.mode;
        EXPECT_EQ(look.okCaption, c.ok) << c.mode;
        EXPECT_EQ(look.prompt, c.prompt) << c.mode;
        EXPECT_EQ(look.accessibleName, c.name) << c.mode;
        EXPECT_EQ(look.focus, c.focus) << c.mode;
        EXPECT_EQ(look.textReadOnly, c.readOnly) << c.mode;
        EXPECT_EQ(look.disableClose, c.disableClose) << c.mode;
    }
}

TEST_F(LogicSaveWindow, AtStartUpALoadedGameLetsThePlayerCloseTheWindow) {
    SaveGames({"Eins", "Zwei"});
    state.SaveDialogMode = "1LAD";
    Refresh();
    // No row selected: nothing is loaded, but the text box is cleared and the list re-read.
    logic::SaveStep step = window.Ok("Zwei", -1, list.names, mainView, messages);
    EXPECT_TRUE(step.clearText);
    EXPECT_TRUE(step.refreshList);
    EXPECT_FALSE(step.loaded);
    // Nothing was loaded, so the main view was never asked for.
    EXPECT_EQ(mainViewAsked, 0);
    EXPECT_TRUE(window.Activate().disableClose);

    // Row 1 is the second listed game, "Zwei", whose IQ is 4 and whose label is " 4".
    step = window.Ok("Zwei", 1, list.names, mainView, messages);
    EXPECT_TRUE(step.loaded);
    EXPECT_EQ(mainViewAsked, 1);
    EXPECT_EQ(state.IQ, 4);
    EXPECT_EQ(view.iqLabel, " 4");
    EXPECT_TRUE(window.GameLoaded());
    // Once a game has been loaded, Activate no longer disables the close box in the start-up load
    // mode.
    EXPECT_FALSE(window.Activate().disableClose);
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(LogicSaveWindow, ABlankNameDoesNothingAtAll) {
    for (const char* mode : {"SAVE", "LOAD"}) {
        state.SaveDialogMode = mode;
        // A name of spaces only does nothing, even in load mode with row 0 selected.
        const logic::SaveStep step = window.Ok("   ", 0, list.names, mainView, messages);
        EXPECT_FALSE(step.clearText || step.refreshList || step.saved || step.loaded) << mode;
    }
    // No save file exists, so neither mode wrote anything.
    EXPECT_FALSE(std::filesystem::exists(Data("QuibGame.Sav")));
}

TEST_F(LogicSaveWindow, SavingANewNameAddsAGame) {
    state.SaveDialogMode = "SAVE";
    Refresh();
    const logic::SaveStep step = window.Ok("Neu", -1, list.names, mainView, messages);
    EXPECT_TRUE(step.saved);
    EXPECT_FALSE(step.clearText);
    Refresh();
    // Asking for five names from index 0 returns only the one stored.
    EXPECT_EQ(list.names.Read(0, 5), std::vector<std::string>{"Neu"});
    // EntryText trims spaces on both sides.
    EXPECT_EQ(logic::SaveWindow::EntryText("  Neu  "), "Neu");
}

TEST_F(LogicSaveWindow, DeletingOneOrAll) {
    SaveGames({"Eins", "Zwei", "Drei"});
    Refresh();
    // A blank entry or no selection deletes nothing, but clears the box and re-reads.
    for (auto [row, entry] : {std::pair{-1, "Eins"}, std::pair{0, "  "}}) {
        const logic::SaveStep step = window.Delete(row, entry, messages);
        EXPECT_TRUE(step.clearText && step.refreshList);
    }
    Refresh();
    ASSERT_EQ(list.names.Count(), 3);
    // Deleting row 1 removes "Zwei", and the other names keep their order.
    window.Delete(1, "Zwei", messages);
    Refresh();
    EXPECT_EQ(list.names.Read(0, 5), (std::vector<std::string>{"Eins", "Drei"}));

    logic::SaveStep step = window.DeleteAll(list.names.Count(), messages);
    EXPECT_TRUE(step.clearText && step.refreshList);
    Refresh();
    EXPECT_EQ(list.names.Count(), 0);
    // With a count of 0 there is nothing to delete, so no flags are set.
    step = window.DeleteAll(0, messages);
    EXPECT_FALSE(step.clearText || step.refreshList);
    EXPECT_TRUE(messages.shown.empty());

    // Close is static: it hides the save window, then shows the main window.
    EXPECT_EQ(logic::SaveWindow::Close().steps,
              (std::vector<logic::WindowStep>{HideW(logic::Window::SAV),
                                              ShowW(logic::Window::Main)}));
}

TEST_F(LogicSaveWindow, AFileThatCannotBeReadIsReportedAndTheListStaysEmpty) {
    // A folder where the header file should be.
    std::filesystem::create_directories(Data("QuibGame.Sav"));
    Refresh();
    EXPECT_EQ(list.names.Count(), 0);
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "QuibGame - Dateifehler");
    // The check with rfind at position 0 tests only the start of the text; the file path follows
    // it.
    EXPECT_EQ(messages.shown[0].text.rfind(
                  "Die gespeicherten Spiele konnten nicht gelesen werden.\r\rDatei: ", 0),
              0u);
}

TEST(LogicSaveWindowSelection, TheEntryWithTheKeyboardElseTheFirst) {
    struct Case {
        int rows, current, selected;
    };
    // No rows always gives -1. A current row inside 0..rows-1 is kept, and -1 or a row past the
    // end gives 0, as in 3 rows with current 3.
    for (const Case& c : {Case{0, -1, -1}, Case{0, 2, -1}, Case{3, -1, 0}, Case{3, 2, 2},
                          Case{3, 3, 0}, Case{1, 0, 0}})
        EXPECT_EQ(logic::SaveWindow::FirstSelection(c.rows, c.current), c.selected)
            << c.rows << " rows, current " << c.current;
}

} // namespace
} // namespace quib::test
