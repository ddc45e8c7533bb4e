// The save and load window in its three modes, driven through its controls by name: saving by
// button and by Enter, overwriting, loading during play and at start-up, deleting, the mode
// switch, and failed file operations.
#include "UiFixture.h"

#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"
#include "ui/FrmSAV.h"

#include <QApplication>
#include <QTest>

#include <cstdio>

namespace quib::test {
namespace {

class SaveWindowTest : public UiTest {
  protected:
    // The main window, with the save window opened from its menu in the given mode.
    FrmSAV* Open(QAction* FrmMain::*item) {
        ChooseMenuItem(item);
        FrmSAV* sav = session->frmSAV.get();
        EXPECT_TRUE(sav->isVisible());
        txt = Find<QLineEdit>(sav, "txtSAV");
        lst = Find<QListView>(sav, "lstSAV");
        ok = Find<QPushButton>(sav, "cmdOK");
        return sav;
    }
    FrmSAV* OpenSave() { return Open(&FrmMain::mnuDateiSichern); }
    FrmSAV* OpenLoad() { return Open(&FrmMain::mnuDateiLaden); }

    void Type(const QString& name) {
        txt->clear();
        QTest::keyClicks(txt, name);
    }
    void Save(const QString& name) {
        Type(name);
        ok->click();
    }
    // Answers the first question with "Klopfen": IQ -3, question 2.
    void Knock() {
        FrmMain* main = session->frmMain.get();
        main->SetAnswerSelected(1, true);
        main->cmdAntworten->click();
    }
    int Rows() const { return lst->model()->rowCount(); }
    QStringList Entries() const {
        QStringList out;
        for (int i = 0; i < Rows(); ++i)
            out << lst->model()->index(i, 0).data().toString();
        return out;
    }
    // Selects the entry at `row` as a click on it does.
    void Select(int row) { lst->setCurrentIndex(lst->model()->index(row, 0)); }
    std::uintmax_t Size(const char* file) const {
        std::error_code ec;
        auto size = std::filesystem::file_size(data / file, ec);
        return ec ? static_cast<std::uintmax_t>(-1) : size;
    }
    SaveRecord Header(int slot) const {
        auto bytes = ReadBytes(data / "QuibGame.Sav");
        return SaveRecord::Decode(bytes.data() + (slot - 1) * SaveRecord::kSize);
    }

    QLineEdit* txt = nullptr;
    QListView* lst = nullptr;
    QPushButton* ok = nullptr;
};

TEST_F(SaveWindowTest, SavesByButtonAndByEnterAndListsTheNamesWithoutBlanks) {
    FrmSAV* sav = OpenSave();
    EXPECT_EQ(sav->windowTitle(), QStringLiteral("QuibGame "));
    EXPECT_EQ(ok->text(), QStringLiteral("&Speichern"));
    EXPECT_EQ(Find<QLabel>(sav, "lblSAV")->text(),
              QStringLiteral("Gib eine Bezeichnung für das zu speichernde Spiel ein:"));
    EXPECT_FALSE(txt->isReadOnly());
    EXPECT_EQ(sav->focusWidget(), txt);

    // A blank name does nothing, silently.
    Save(QStringLiteral("   "));
    EXPECT_TRUE(messages.shown.empty());
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Size("Items.Sav"), static_cast<std::uintmax_t>(-1));

    Knock();
    Save(QStringLiteral("Erster"));
    EXPECT_EQ(Size("QuibGame.Sav"), 286u);
    EXPECT_EQ(Size("Items.Sav"), 4200u);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Erster")});
    EXPECT_EQ(txt->text(), QStringLiteral("Erster")); // the typed name stays
    EXPECT_EQ(Header(1).IQ, -3);
    EXPECT_EQ(Header(1).Question, 2);
    EXPECT_EQ(Trim(Header(1).PlayerName.Str()), "Anna");

    // Enter in the box stores the game as the button does; the box gets no character.
    Type(QStringLiteral("  Zweiter Stand "));
    QTest::keyClick(txt, Qt::Key_Return);
    EXPECT_EQ(txt->text(), QStringLiteral("  Zweiter Stand "));
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Erster"), QStringLiteral("Zweiter Stand")}));
    EXPECT_EQ(Header(2).SaveName.Str().substr(0, 17), "  Zweiter Stand  ");
    EXPECT_EQ(Size("Items.Sav"), 8400u);
    EXPECT_TRUE(messages.shown.empty());

    // Selecting an entry puts its name, without blanks, into the box.
    Select(1);
    EXPECT_EQ(txt->text(), QStringLiteral("Zweiter Stand"));
    EXPECT_EQ(sav->isVisible(), true); // the window stays open
}

TEST_F(SaveWindowTest, OverwritingAsksAndOnlyYesWrites) {
    OpenSave();
    Save(QStringLiteral("Stand"));
    Save(QStringLiteral("Anderer"));
    Knock();
    for (MsgResult answer : {MsgResult::No, MsgResult::Yes}) {
        SCOPED_TRACE(answer == MsgResult::Yes ? "Yes" : "No");
        auto before = ReadBytes(data / "QuibGame.Sav");
        messages.shown.clear();
        messages.answers = {answer};
        Select(0);
        ASSERT_EQ(txt->text(), QStringLiteral("Stand"));
        ok->click();
        ASSERT_EQ(messages.shown.size(), 1u);
        EXPECT_EQ(messages.shown[0].text, "Gespeichertes Spiel überschreiben?");
        EXPECT_EQ(messages.shown[0].title, "Warnung Nr. 21f");
        EXPECT_EQ(messages.shown[0].icon, MsgIcon::Question);
        EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Stand"), QStringLiteral("Anderer")}));
        if (answer == MsgResult::No) {
            EXPECT_EQ(ReadBytes(data / "QuibGame.Sav"), before);
        } else {
            EXPECT_EQ(Header(1).IQ, -3); // rewritten in place
            EXPECT_EQ(Header(2).IQ, 0);
            EXPECT_EQ(Size("QuibGame.Sav"), 572u);
        }
    }
}

TEST_F(SaveWindowTest, LoadingDuringPlayBringsTheGameBackOnScreen) {
    OpenSave();
    Knock(); // IQ -3, question 2
    game.state.Inventory[4] = ItemRecord{FixedText<40>("Schirm"), 2};
    Save(QStringLiteral("Mittendrin"));
    FrmMain* main = session->frmMain.get();
    messages.answers = {MsgResult::Yes};
    main->mnuDateiNeu->trigger();
    ASSERT_EQ(game.state.IQ, 0);
    game.state.Player.PlayerName = "Berta";

    FrmSAV* sav = OpenLoad();
    EXPECT_EQ(ok->text(), QStringLiteral("&Laden"));
    EXPECT_EQ(Find<QLabel>(sav, "lblSAV")->text(), QStringLiteral("Wähle ein zu ladendes Spiel:"));
    EXPECT_TRUE(txt->isReadOnly());
    // The entry that has the keyboard is selected, as a screen reader tells it, and its name is
    // in the box; typing has no effect.
    EXPECT_EQ(lst->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(txt->text(), QStringLiteral("Mittendrin"));
    QTest::keyClicks(txt, "abc");
    EXPECT_EQ(txt->text(), QStringLiteral("Mittendrin"));
    // Nothing selected: "Laden" does nothing.
    lst->clearSelection();
    txt->clear();
    ok->click();
    EXPECT_EQ(game.state.IQ, 0);

    Select(0);
    ASSERT_EQ(txt->text(), QStringLiteral("Mittendrin"));
    QTest::keyClick(txt, Qt::Key_Enter); // Enter works in the locked box too
    EXPECT_EQ(game.state.IQ, -3);
    EXPECT_EQ(game.state.Question, 2);
    EXPECT_EQ(game.state.Inventory[4].Count, 2);
    EXPECT_EQ(Trim(game.state.Player.PlayerName.Str()), "Anna");
    EXPECT_EQ(main->lblIQ->text(), QStringLiteral("-3"));
    EXPECT_EQ(main->lblFrage->text().left(11), QStringLiteral("Frage zwei?"));
    ASSERT_EQ(main->lstGegenstände->count(), 2);
    EXPECT_EQ(main->lstGegenstände->item(1)->text(), QStringLiteral("Schirm (2)"));
    EXPECT_TRUE(txt->text().isEmpty());
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Mittendrin")});
    EXPECT_FALSE(lst->selectionModel()->hasSelection());
    EXPECT_TRUE(sav->isVisible());
}

TEST_F(SaveWindowTest, StartUpLoadKeepsSchliessenDisabledUntilAGameIsLoaded) {
    {
        OpenSave();
        Knock();
        Save(QStringLiteral("Vom letzten Mal"));
    }
    // A new run on the same data folder.
    session = std::make_unique<Session>(game, messages, end, random);
    game = Game{};
    StartRun();
    Reveal();
    Choose(2);
    FrmSAV* sav = session->frmSAV.get();
    ASSERT_NE(sav, nullptr);
    ASSERT_TRUE(sav->isVisible());
    txt = Find<QLineEdit>(sav, "txtSAV");
    lst = Find<QListView>(sav, "lstSAV");
    ok = Find<QPushButton>(sav, "cmdOK");
    auto* schliessen = Find<QPushButton>(sav, "cmdSchliessen");
    EXPECT_EQ(ok->text(), QStringLiteral("&Laden"));
    EXPECT_TRUE(txt->isReadOnly());
    EXPECT_FALSE(schliessen->isEnabled());
    EXPECT_EQ(sav->focusWidget(), lst);

    // By keyboard: the first entry, then OK.
    QTest::keyClick(lst, Qt::Key_Down);
    ASSERT_EQ(txt->text(), QStringLiteral("Vom letzten Mal"));
    QTest::keyClick(ok, Qt::Key_Space);
    EXPECT_TRUE(schliessen->isEnabled());
    EXPECT_EQ(sav->focusWidget(), schliessen); // the next step: back to the game
    ASSERT_TRUE(session->frmMain.IsLoaded());
    FrmMain* main = session->frmMain.get();
    EXPECT_FALSE(main->isVisible());
    EXPECT_EQ(main->lblIQ->text(), QStringLiteral("-3"));

    schliessen->click();
    EXPECT_FALSE(sav->isVisible());
    EXPECT_TRUE(main->isVisible());
    EXPECT_EQ(Trim(game.state.Player.PlayerName.Str()), "Anna");
    // Enabled for the rest of the run, whatever the mode.
    OpenSave();
    OpenLoad();
    EXPECT_TRUE(schliessen->isEnabled());
}

TEST_F(SaveWindowTest, StartUpLoadAfterDeletingAllLeavesOnlyTheCloseBox) {
    {
        OpenSave();
        Save(QStringLiteral("Weg damit"));
    }
    session = std::make_unique<Session>(game, messages, end, random);
    StartRun();
    Reveal();
    Choose(2);
    FrmSAV* sav = session->frmSAV.get();
    lst = Find<QListView>(sav, "lstSAV");
    Find<QPushButton>(sav, "cmdAllesLöschen")->click();
    EXPECT_EQ(Rows(), 0);
    EXPECT_FALSE(Find<QPushButton>(sav, "cmdSchliessen")->isEnabled());
    sav->close();
    EXPECT_EQ(end.calls, 1);
    EXPECT_EQ(SettingsRecord::Decode(ReadBytes(SettingsFile()).data()).Starts, 5);
}

TEST_F(SaveWindowTest, DeletesOneOrAllAndRefreshesTheList) {
    FrmSAV* sav = OpenSave();
    for (int i = 1; i <= 3; ++i) {
        game.state.IQ = static_cast<std::int16_t>(i);
        Save(QStringLiteral("Stand %1").arg(i));
    }
    auto* löschen = Find<QPushButton>(sav, "cmdLöschen");
    auto* alle = Find<QPushButton>(sav, "cmdAllesLöschen");

    Select(1);
    löschen->click();
    EXPECT_TRUE(txt->text().isEmpty());
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Stand 1"), QStringLiteral("Stand 3")}));
    EXPECT_EQ(Size("QuibGame.Sav"), 572u);
    EXPECT_EQ(Size("Items.Sav"), 8400u);
    EXPECT_EQ(Header(2).IQ, 3);
    EXPECT_EQ(Trim(game.state.Player.PlayerName.Str()), "Anna");

    // No selection: only the box is emptied and the list read again.
    Type(QStringLiteral("getippt"));
    löschen->click();
    EXPECT_TRUE(txt->text().isEmpty());
    EXPECT_EQ(Rows(), 2);

    alle->click();
    EXPECT_EQ(Rows(), 0);
    EXPECT_EQ(Size("QuibGame.Sav"), 0u); // read again by the refresh: created empty
    EXPECT_FALSE(std::filesystem::exists(data / "Items.Sav"));

    // With an empty list nothing happens, not even the emptying of the box.
    Type(QStringLiteral("bleibt"));
    alle->click();
    EXPECT_EQ(txt->text(), QStringLiteral("bleibt"));
    EXPECT_TRUE(messages.shown.empty());
}

TEST_F(SaveWindowTest, OpeningToSaveAfterLoadingShowsTheSaveCaptionsAndAnEmptyBox) {
    OpenSave();
    Save(QStringLiteral("Eins"));
    OpenLoad();
    Select(0);
    ASSERT_EQ(txt->text(), QStringLiteral("Eins"));
    WriteBytes(data / "QuibGame.Sav", {}); // changed behind the window's back
    FrmSAV* sav = OpenSave();
    EXPECT_EQ(ok->text(), QStringLiteral("&Speichern"));
    EXPECT_EQ(Find<QLabel>(sav, "lblSAV")->text(),
              QStringLiteral("Gib eine Bezeichnung für das zu speichernde Spiel ein:"));
    EXPECT_TRUE(txt->text().isEmpty());
    EXPECT_FALSE(txt->isReadOnly());
    EXPECT_EQ(Rows(), 0); // read afresh
}

TEST_F(SaveWindowTest, AFailedSaveIsReportedAndTheSavedGamesStay) {
    FrmSAV* sav = OpenSave();
    Save(QStringLiteral("Sicher"));
    auto header = ReadBytes(data / "QuibGame.Sav");
    auto items = ReadBytes(data / "Items.Sav");
    // The item file cannot be opened: a folder of that name, as on a broken disk.
    std::filesystem::rename(data / "Items.Sav", dir / "Items.Sav");
    std::filesystem::create_directories(data / "Items.Sav" / "x");

    Save(QStringLiteral("Neu"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_NE(messages.shown[0].text.find("nicht gespeichert"), std::string::npos);
    EXPECT_NE(messages.shown[0].text.find((data / "Items.Sav").string()), std::string::npos);
    EXPECT_EQ(ReadBytes(data / "QuibGame.Sav"), header);
    EXPECT_EQ(Entries(), QStringList{QStringLiteral("Sicher")});
    EXPECT_TRUE(sav->isVisible());

    // Once the disk is back, the same window saves.
    std::filesystem::remove_all(data / "Items.Sav");
    std::filesystem::rename(dir / "Items.Sav", data / "Items.Sav");
    ASSERT_EQ(ReadBytes(data / "Items.Sav"), items);
    ok->click();
    EXPECT_EQ(Entries(), (QStringList{QStringLiteral("Sicher"), QStringLiteral("Neu")}));
    EXPECT_EQ(end.calls, 0);
}

// A header file of 256 MiB of nameless games (sparse, as a broken disk or another program may
// leave it) with one named game at its end: the list has a row for each game, reads its names
// as they are shown, and the last game can be picked, loaded, and saved over.
TEST_F(SaveWindowTest, AHugeSaveFileListsEveryGameAndTheLastCanBeLoaded) {
    const std::uint64_t nameless = (256u << 20) / SaveRecord::kSize;
    {
        SaveRecord last;
        last.SaveName = "Ganz hinten";
        last.IQ = 42;
        last.Level = 1;
        last.Question = 2;
        std::filesystem::create_directories(data);
        std::FILE* f = std::fopen((data / "QuibGame.Sav").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        auto raw = last.Encode();
        ASSERT_EQ(fseeko(f, static_cast<off_t>(nameless * SaveRecord::kSize), SEEK_SET), 0);
        ASSERT_EQ(std::fwrite(raw.data(), 1, raw.size(), f), raw.size());
        std::fclose(f);
    }
    FrmSAV* sav = OpenLoad();
    ASSERT_EQ(Rows(), static_cast<int>(nameless + 1));
    // The nameless games are listed as the file has them (100 NUL characters).
    EXPECT_EQ(lst->model()->index(0, 0).data().toString(), QString(100, QChar(0)));
    lst->doItemsLayout();
    EXPECT_GT(lst->visualRect(lst->model()->index(0, 0)).width(),
              QFontMetrics(lst->font()).horizontalAdvance(QString(100, QChar(0))));
    Select(Rows() - 1);
    EXPECT_EQ(txt->text(), QStringLiteral("Ganz hinten"));
    ok->click();
    EXPECT_EQ(game.state.IQ, 42);
    EXPECT_EQ(game.state.Question, 2);
    EXPECT_EQ(Rows(), static_cast<int>(nameless + 1)); // read again after the load

    // Saving under that name finds it at the end and asks before it overwrites.
    OpenSave();
    messages.answers = {MsgResult::No};
    Save(QStringLiteral("Ganz hinten"));
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].text, "Gespeichertes Spiel überschreiben?");
    EXPECT_EQ(std::filesystem::file_size(data / "QuibGame.Sav"),
              (nameless + 1) * SaveRecord::kSize);
    EXPECT_TRUE(sav->isVisible());
}

// The list measures one line for all; the widest name still shows whole when scrolled.
TEST_F(SaveWindowTest, ALongNameShowsWhole) {
    OpenSave();
    Save(QStringLiteral("A"));
    Save(QString(100, QLatin1Char('W')));
    QApplication::processEvents();
    const QFontMetrics metrics(lst->font());
    for (int row = 0; row < Rows(); ++row) {
        const QModelIndex index = lst->model()->index(row, 0);
        EXPECT_GT(lst->visualRect(index).width(),
                  metrics.horizontalAdvance(index.data().toString()));
    }
}

TEST_F(SaveWindowTest, KeyboardFocusOrder) {
    FrmSAV* sav = OpenSave();
    QList<QWidget*> order;
    QWidget* w = ok;
    for (int i = 0; i < 6; ++i) {
        order.append(w);
        do
            w = w->nextInFocusChain();
        while (!(w->focusPolicy() & Qt::TabFocus));
    }
    EXPECT_EQ(order, (QList<QWidget*>{ok, lst, txt, Find<QWidget>(sav, "cmdSchliessen"),
                                      Find<QWidget>(sav, "cmdLöschen"),
                                      Find<QWidget>(sav, "cmdAllesLöschen")}));
}

} // namespace
} // namespace quib::test
