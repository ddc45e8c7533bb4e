// Saves files: every game of one data folder moved into another, merged by save name, and any
// file that is not exactly what an export wrote refused with nothing changed.
#include "data/SaveTransfer.h"
#include "data/Sha256.h"
#include "SaveStoreFixture.h"

#include <gtest/gtest.h>

#include <cstring>

using namespace quib;
using namespace quib::test;

namespace {

using Games = std::vector<std::pair<std::string, int>>;

std::string Hex(const std::array<std::uint8_t, 32>& sum) {
    static const char* digits = "0123456789abcdef";
    std::string text;
    for (std::uint8_t b : sum) {
        text += digits[b >> 4];
        text += digits[b & 15];
    }
    return text;
}

// The file with its checksum made to fit again, as a hostile file would be made.
std::vector<std::uint8_t> Resealed(std::vector<std::uint8_t> file) {
    // The last 32 bytes of a saves file are the SHA-256 of every byte before them, so the file
    // must hold at least those 32 bytes.
    const std::size_t body = file.size() - 32;
    const auto sum = Sha256Of(file.data(), body);
    // With the old sum overwritten by the new one, a changed head passes the checksum, and the
    // refusal has to come from the later field checks.
    std::copy(sum.begin(), sum.end(), file.begin() + static_cast<std::ptrdiff_t>(body));
    return file;
}

// Writes the low width bytes of v little-endian from at on; for v = 2 and width 4 the bytes are 02
// 00 00 00, and bits above width are dropped.
void PutLE(std::vector<std::uint8_t>& file, std::size_t at, std::uint64_t v, std::size_t width) {
    for (std::size_t i = 0; i < width; ++i)
        file[at + i] = static_cast<std::uint8_t>(v >> (8 * i));
}

// Fixture with two data folders: the one in state.DataPath, which imports go into, and source,
// which exports are made from.
struct SaveTransferTest : SaveStoreFixture {
    std::string source = dir.DataPath("source");

    // Saves the games (name, game number) in the data folder dataPath, in order.
    void SaveIn(const std::string& dataPath, const Games& games) {
        // SaveAs writes into whatever folder state.DataPath names, so the path is swapped for the
        // loop and then put back, leaving the fixture's folder current.
        const std::string own = state.DataPath;
        state.DataPath = dataPath;
        for (const auto& [name, id] : games)
            EXPECT_TRUE(SaveAs(id, name)) << name;
        state.DataPath = own;
    }

    // Games saved here add to those already in source, so a test that exports more than once must
    // clear source first.
    std::vector<std::uint8_t> ExportOf(const Games& games) {
        SaveIn(source, games);
        return ExportSaves(source);
    }
};

TEST(Sha256, KnownDigestsAsBytes) {
    const struct {
        std::string input;
        const char* digest;
    } cases[] = {
        {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
        {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
        // 56 bytes: the length no longer fits the first padding block.
        {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
         "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
        {std::string(1000, 'a'),
         "41edece42d63e8d9bf515a9ba6932e1c20cbc9f5a5d134645adb5db1b9737ea3"},
    };
    // The inputs are empty, one block, 56 bytes whose length needs a second padding block, and
    // 1000 bytes over sixteen 64-byte blocks (15 full plus 40 bytes).
    for (const auto& c : cases) {
        std::vector<std::uint8_t> bytes(c.input.begin(), c.input.end());
        EXPECT_EQ(Hex(Sha256Of(bytes.data(), bytes.size())), c.digest) << c.input.size() << " bytes";
    }
}

// Each case gives the target's games, the imported ones, the rule for equal names, the resulting
// list in slot order, and the names reported as added, replaced and kept.
TEST_F(SaveTransferTest, MergesByNameIntoEmptyAndPlayedFolders) {
    const struct Case {
        const char* what;
        Games saved, imported;
        EqualNames equal;
        Games listed;
        std::vector<std::string> added, replaced, kept;
    } cases[] = {
        {"into an empty folder",
         {},
         {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}},
         EqualNames::Keep,
         {{"Alpha", 1}, {"Beta", 2}, {"Gamma", 3}},
         {"Alpha", "Beta", "Gamma"},
         {},
         {}},
        {"after the games saved",
         {{"Xaver", 4}},
         {{"Alpha", 1}, {"Beta", 2}},
         EqualNames::Keep,
         {{"Xaver", 4}, {"Alpha", 1}, {"Beta", 2}},
         {"Alpha", "Beta"},
         {},
         {}},
        {"an equal name kept",
         {{"Beta", 5}, {"Xaver", 4}},
         {{"Alpha", 1}, {"Beta", 2}},
         EqualNames::Keep,
         {{"Beta", 5}, {"Xaver", 4}, {"Alpha", 1}},
         {"Alpha"},
         {},
         {"Beta"}},
        {"an equal name replaced in its slot",
         {{"Beta", 5}, {"Xaver", 4}},
         {{"Alpha", 1}, {"Beta", 2}},
         EqualNames::Replace,
         {{"Beta", 2}, {"Xaver", 4}, {"Alpha", 1}},
         {"Alpha"},
         {"Beta"},
         {}},
        // Compared as saving compares: blanks around the name do not count, letter case does.
        {"blanks around a name",
         {{"Beta", 5}},
         {{"  Beta ", 2}},
         EqualNames::Replace,
         {{"Beta", 2}},
         {},
         {"Beta"},
         {}},
        {"another letter case is another name",
         {{"Beta", 5}},
         {{"beta", 2}, {"BETA", 3}},
         EqualNames::Keep,
         {{"Beta", 5}, {"beta", 2}, {"BETA", 3}},
         {"beta", "BETA"},
         {},
         {}},
        {"umlauts",
         {{"Über", 5}},
         {{"Über", 2}, {"über", 3}},
         EqualNames::Keep,
         {{"Über", 5}, {"über", 3}},
         {"über"},
         {},
         {"Über"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from an empty target and a fresh source folder; otherwise the previous
        // case's games would be exported again.
        Restore({});
        std::filesystem::remove_all(dir / "source");
        std::filesystem::create_directories(dir / "source");
        SaveIn(state.DataPath, c.saved);
        const auto file = ExportOf(c.imported);
        // New names are appended after the target's own games, while a replaced game keeps its
        // slot, as Beta stays first when replaced.
        ImportResult r = ImportSaves(state.DataPath, file, c.equal);
        EXPECT_EQ(ListedGames(), c.listed);
        EXPECT_EQ(r.added, c.added);
        EXPECT_EQ(r.replaced, c.replaced);
        EXPECT_EQ(r.kept, c.kept);
        // Neither temporary file may survive a finished import.
        EXPECT_FALSE(Exists("QuibSAV1.tmp") || Exists("QuibSAV2.tmp"));
        // The source is only read.
        state.DataPath = source;
        // The source still lists exactly the games saved there, so the import never wrote to it.
        EXPECT_EQ(ListedGames().size(), c.imported.size());
        state.DataPath = dir.DataPath("data");
    }
}

// An export of an import is the same file: the games' own bytes travel, whole records only.
TEST_F(SaveTransferTest, ExportsWholeRecordsWithTheirItems) {
    SaveIn(source, {{"Alpha", 1}, {"Beta", 2}});
    // Read before the damage below, so it can be compared with what the import writes back.
    const auto headerFile = ReadBytes(dir / "source" / "QuibGame.Sav");
    auto itemFile = ReadBytes(dir / "source" / "Items.Sav");
    // A header record cut short is no game; item records the file lacks are free slots.
    auto cutHeader = headerFile;
    // 100 extra bytes are less than one 286-byte record, so the export still counts only two
    // games.
    cutHeader.insert(cutHeader.end(), 100, 'x');
    WriteBytes(dir / "source" / "QuibGame.Sav", cutHeader);
    // 150 * 42 = 6300 bytes keep the first game's 4200 item bytes whole and 2100 of the second's;
    // the rest must arrive as zeros.
    WriteBytes(dir / "source" / "Items.Sav",
               std::vector<std::uint8_t>(itemFile.begin(), itemFile.begin() + 150 * 42));

    const auto file = ExportSaves(source);
    EXPECT_EQ(CheckSavesFile(file), 2u);
    // A 40-byte head, two games of 286 header and 4200 item bytes, and a 32-byte checksum: 40 +
    // 8972 + 32 = 9044 bytes.
    EXPECT_EQ(file.size(), 40u + 2 * (286 + 4200) + 32);
    const std::string magic(file.begin(), file.begin() + 16);
    EXPECT_EQ(magic, "QuibGame saves\r\n");
    ImportSaves(state.DataPath, file, EqualNames::Keep);
    EXPECT_EQ(FileBytes("QuibGame.Sav"), headerFile);
    // The expected item file is the original with every byte from 6300 on zeroed, the free slots
    // the export filled in.
    std::fill(itemFile.begin() + 150 * 42, itemFile.end(), 0);
    EXPECT_EQ(FileBytes("Items.Sav"), itemFile);
    // Exporting the imported folder gives back the same file byte for byte.
    EXPECT_EQ(ExportSaves(state.DataPath), file);
}

TEST_F(SaveTransferTest, AnEmptyFolderExportsNoGamesAndImportingThemChangesNothing) {
    const auto file = ExportSaves(source);
    EXPECT_EQ(CheckSavesFile(file), 0u);
    // Exporting an empty folder creates no files in it.
    EXPECT_TRUE(std::filesystem::is_empty(dir / "source"));
    SaveIn(state.DataPath, {{"Alpha", 1}});
    const auto before = Snapshot();
    ImportResult r = ImportSaves(state.DataPath, file, EqualNames::Replace);
    // A file of zero games gives empty added, replaced and kept lists even under Replace.
    EXPECT_TRUE(r.added.empty() && r.replaced.empty() && r.kept.empty());
    EXPECT_EQ(Snapshot(), before);
}

// Asked once per equal name, with the question of saving under a listed name; every answer is
// given before anything is written.
TEST_F(SaveTransferTest, AsksPerEqualName) {
    SaveIn(state.DataPath, {{"Alpha", 5}, {"Beta", 6}});
    const auto file = ExportOf({{"Alpha", 1}, {"Gamma", 3}, {"Beta", 2}});
    // Answers are used in file order: No for Alpha keeps it and Yes for Beta replaces it; Gamma
    // has no equal name and is not asked about.
    messages.answers = {MsgResult::No, MsgResult::Yes};
    ImportResult r = ImportSaves(state.DataPath, file, AskAsSaving(messages));
    ASSERT_EQ(messages.shown.size(), 2u);
    for (const auto& shown : messages.shown) {
        EXPECT_EQ(shown.text, "Gespeichertes Spiel überschreiben?");
        EXPECT_EQ(shown.title, "Warnung Nr. 21f");
        EXPECT_EQ(shown.buttons, MsgButtons::YesNo);
    }
    EXPECT_EQ(r.kept, std::vector<std::string>{"Alpha"});
    EXPECT_EQ(r.replaced, std::vector<std::string>{"Beta"});
    // Beta's new game 2 sits in Beta's old slot and Gamma is appended.
    EXPECT_EQ(ListedGames(), (Games{{"Alpha", 5}, {"Beta", 2}, {"Gamma", 3}}));

    // A question that fails (a closed page) ends the import with nothing written.
    const auto before = Snapshot();
    // The exception from the question leaves ImportSaves unchanged, and as every question comes
    // before any write, the snapshot stays equal.
    EXPECT_THROW(ImportSaves(state.DataPath, file,
                             [](const std::string&) -> bool { throw std::runtime_error("zu"); }),
                 std::runtime_error);
    EXPECT_EQ(Snapshot(), before);
}

TEST_F(SaveTransferTest, RefusesEveryFileThatIsNotExactlyAnExport) {
    using Kind = SavesFileError::Kind;
    SaveIn(state.DataPath, {{"Alpha", 5}, {"Beta", 6}});
    const auto good = ExportOf({{"Beta", 2}, {"Gamma", 3}});
    // The first item byte for two games: the 40-byte head plus 2 * 286 = 612. items + 5000 lands
    // inside the second game's item record, which starts at 4812.
    const std::size_t items = 40 + 2 * 286;
    // Copies the good export and applies one change, so each case differs from a valid file in one
    // way.
    auto with = [&](const std::function<void(std::vector<std::uint8_t>&)>& change) {
        auto file = good;
        change(file);
        return file;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> file;
        Kind kind;
    };
    // Unsealed changes fail the checksum; Resealed ones pass it, so only head fields (version at
    // 16, count at 20, header length at 24, item length at 32) can refuse them. A replaced magic
    // line is Foreign despite its broken checksum, while a file cut inside the magic line is
    // Damaged.
    std::vector<Case> cases = {
        {"empty", {}, Kind::Damaged},
        {"cut in the magic line", with([](auto& f) { f.resize(9); }), Kind::Damaged},
        {"cut before the checksum", with([](auto& f) { f.resize(f.size() - 33); }), Kind::Damaged},
        {"last byte missing", with([](auto& f) { f.pop_back(); }), Kind::Damaged},
        {"a byte more", with([](auto& f) { f.push_back(0); }), Kind::Damaged},
        {"flipped byte in a name", with([](auto& f) { f[40 + 286] ^= 1; }), Kind::Damaged},
        {"flipped byte in an item", with([&](auto& f) { f[items + 5000] ^= 0x80; }), Kind::Damaged},
        {"flipped byte in the checksum", with([](auto& f) { f.back() ^= 1; }), Kind::Damaged},
        {"a picture", with([](auto& f) { std::memcpy(f.data(), "GIF89a", 6); }), Kind::Foreign},
        {"a text file", std::vector<std::uint8_t>(200, 'a'), Kind::Foreign},
        {"a save file itself", std::vector<std::uint8_t>(good.begin() + 40, good.begin() + 612),
         Kind::Foreign},
        {"newer version", Resealed(with([](auto& f) { PutLE(f, 16, 2, 4); })), Kind::TooNew},
        {"version 0", Resealed(with([](auto& f) { PutLE(f, 16, 0, 4); })), Kind::Damaged},
        {"huge header length", Resealed(with([](auto& f) { PutLE(f, 24, 1ull << 62, 8); })),
         Kind::Damaged},
        {"huge game count, lengths to match", Resealed(with([](auto& f) {
             // Count and both lengths agree with each other, 0xFFFFFFFF games of 286 and 4200
             // bytes, yet the file holds two games: the result must be Damaged, not TooBig.
             PutLE(f, 20, 0xFFFFFFFFu, 4);
             PutLE(f, 24, 0xFFFFFFFFull * 286, 8);
             PutLE(f, 32, 0xFFFFFFFFull * 4200, 8);
         })),
         Kind::Damaged},
        {"three games, records of two", Resealed(with([](auto& f) { PutLE(f, 20, 3, 4); })),
         Kind::Damaged},
        {"item records of one game", Resealed(with([](auto& f) { PutLE(f, 32, 4200, 8); })),
         Kind::Damaged},
        {"header and item lengths swapped in part", Resealed(with([](auto& f) {
             // Both lengths become 4486, so together they still cover the two games' 8972 bytes,
             // but neither equals the game count times its record size.
             PutLE(f, 24, 286 + 4200, 8);
             PutLE(f, 32, 286 + 4200, 8);
         })),
         Kind::Damaged},
    };
#ifndef __EMSCRIPTEN__
    // The browser's test runner has too little memory for it; the web player's memory grows.
    cases.push_back(
        {"too big", with([](auto& f) { f.resize(kMaxSavesFileBytes + 1); }), Kind::TooBig});
#endif
    // One snapshot for all cases: no refused file, under either rule, may change a byte of the
    // target folder.
    const auto before = Snapshot();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (auto equal : {EqualNames::Keep, EqualNames::Replace}) {
            try {
                ImportSaves(state.DataPath, c.file, equal);
                ADD_FAILURE() << "imported";
            } catch (const SavesFileError& e) {
                // Every refusal, whatever its kind, carries the sentence saying nothing was
                // changed.
                EXPECT_EQ(e.kind(), c.kind) << e.what();
                EXPECT_NE(std::string(e.what()).find("Es wurde nichts geändert."),
                          std::string::npos)
                    << e.what();
            }
            EXPECT_EQ(Snapshot(), before);
        }
    }
    // Nothing is created in an empty folder either.
    const std::string empty = dir.DataPath("empty");
    // cases[3] is the file missing its last byte; importing it into a folder without saves must
    // not create the store files.
    EXPECT_THROW(ImportSaves(empty, cases[3].file, EqualNames::Keep), SavesFileError);
    EXPECT_TRUE(std::filesystem::is_empty(dir / "empty"));
}

#ifndef __EMSCRIPTEN__
// The web page refuses a file over the limit by its size, unread: with the same words as a read.
TEST_F(SaveTransferTest, TooBigUnreadSaysWhatAReadSays) {
    // A zero-filled file one byte over the limit would otherwise be Foreign, so the TooBig result
    // shows the size is checked before the magic line.
    const std::vector<std::uint8_t> file(kMaxSavesFileBytes + 1);
    try {
        CheckSavesFile(file);
        ADD_FAILURE() << "accepted";
    } catch (const SavesFileError& e) {
        // SavesFileTooBig builds the error raised from a file's size alone; its text must match
        // the one from reading the file.
        const SavesFileError unread = SavesFileTooBig();
        EXPECT_EQ(unread.kind(), SavesFileError::Kind::TooBig);
        EXPECT_STREQ(unread.what(), e.what());
    }
}
#endif

// What is imported can be exported again; a store that could not be is not read into memory.
TEST_F(SaveTransferTest, RefusesStoresTooBigForASavesFile) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's test runner has too little memory for the store";
#endif
    SaveIn(state.DataPath, {{"Alpha", 5}});
    const auto file = ExportOf({{"Beta", 2}});
    // A header file that a broken disk left sparse and long: thousands of games.
    std::filesystem::resize_file(File("QuibGame.Sav"), kMaxSavesFileBytes / 2);
    const auto items = FileBytes("Items.Sav");
    for (const auto& attempt : std::vector<std::function<void()>>{
             [&] { ImportSaves(state.DataPath, file, EqualNames::Replace); },
             [&] { ExportSaves(state.DataPath); }}) {
        try {
            attempt();
            ADD_FAILURE() << "not refused";
        } catch (const SavesFileError& e) {
            EXPECT_EQ(e.kind(), SavesFileError::Kind::TooBig) << e.what();
        }
        // After each refusal the store is untouched: the same sparse header size, the same item
        // bytes, and only the two store files in the folder.
        EXPECT_EQ(std::filesystem::file_size(File("QuibGame.Sav")), kMaxSavesFileBytes / 2);
        EXPECT_EQ(FileBytes("Items.Sav"), items);
        EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "data"), {}), 2);
    }
}

// A store of more games than half a saves file holds takes its own export back: replacing
// adds no game. One game more than a saves file holds is refused before anyone is asked.
TEST_F(SaveTransferTest, CountsOnlyTheGamesAnImportAppends) {
#ifdef __EMSCRIPTEN__
    GTEST_SKIP() << "the browser's test runner has too little memory for the store";
#endif
    // 72 bytes are the 40-byte head plus the 32-byte checksum; fits is the most games a saves file
    // of the maximum size holds.
    const std::size_t fits = (kMaxSavesFileBytes - 72) / (286 + 4200);
    auto store = [](const std::string& prefix, std::size_t first, std::size_t count) {
        // Each 286-byte record is blanks with the prefix and its number at the start, such as
        // "Spiel 0".
        std::vector<std::uint8_t> headers(count * 286, ' ');
        for (std::size_t i = 0; i < count; ++i) {
            const std::string name = prefix + std::to_string(first + i);
            std::copy(name.begin(), name.end(),
                      headers.begin() + static_cast<std::ptrdiff_t>(i * 286));
        }
        return headers;
    };
    // Three fifths of fits is more than half, so importing the store's own export back would be
    // refused if all its games were counted, not only the appended ones.
    const std::size_t games = fits * 3 / 5;
    const auto headers = store("Spiel ", 0, games);
    WriteBytes(File("QuibGame.Sav"), headers);
    WriteBytes(File("Items.Sav"), std::vector<std::uint8_t>(games * 4200, 7));
    const auto own = ExportSaves(state.DataPath);
    // Every name is equal, so all games are replaced in place, none is appended, and the header
    // bytes stay the same.
    ImportResult r = ImportSaves(state.DataPath, own, EqualNames::Replace);
    EXPECT_EQ(r.replaced.size(), games);
    EXPECT_TRUE(r.added.empty());
    EXPECT_EQ(FileBytes("QuibGame.Sav"), headers);

    // An equal name and exactly one game too many.
    auto more = store("Spiel ", 0, 1);
    // One equal name plus fits - games + 1 new ones; for fits = 100 that is 60 stored and 41 new,
    // 101 games after the import, one too many.
    const auto fresh = store("Neu ", 0, fits - games + 1);
    more.insert(more.end(), fresh.begin(), fresh.end());
    WriteBytes(dir / "source" / "QuibGame.Sav", more);
    const auto tooMany = ExportSaves(source);
    int asked = 0;
    try {
        // The callback counts questions; none asked before the refusal shows the size check runs
        // before any question.
        ImportSaves(state.DataPath, tooMany, [&](const std::string&) { return ++asked, true; });
        ADD_FAILURE() << "imported";
    } catch (const SavesFileError& e) {
        EXPECT_EQ(e.kind(), SavesFileError::Kind::TooBig) << e.what();
    }
    EXPECT_EQ(asked, 0);
    EXPECT_EQ(FileBytes("QuibGame.Sav"), headers);
    // One fewer fits.
    more.resize(more.size() - 286);
    WriteBytes(dir / "source" / "QuibGame.Sav", more);
    r = ImportSaves(state.DataPath, ExportSaves(source), EqualNames::Keep);
    EXPECT_EQ(r.added.size(), fits - games);
    EXPECT_EQ(r.kept, std::vector<std::string>{"Spiel 0"});
    // The store now holds fits games, so its export is exactly 72 + fits * 4486 bytes.
    EXPECT_EQ(ExportSaves(state.DataPath).size(), 72 + fits * (286 + 4200));
}

TEST_F(SaveTransferTest, SaysWhatIsWrongInGerman) {
    const auto good = ExportOf({{"Alpha", 1}});
    const struct {
        std::vector<std::uint8_t> file;
        const char* says;
    } cases[] = {
        {std::vector<std::uint8_t>(good.begin(), good.end() - 1),
         "Die Datei mit den Spielständen ist beschädigt oder unvollständig. Es wurde nichts "
         "geändert."},
        {std::vector<std::uint8_t>(100, 'x'),
         "Die Datei enthält keine Spielstände von QuibGame. Es wurde nichts geändert."},
        {Resealed([&] {
             auto f = good;
             // Version 9 with a matching checksum gives the newer-version text.
             PutLE(f, 16, 9, 4);
             return f;
         }()),
         "Die Datei mit den Spielständen stammt von einer neueren Version von QuibGame und kann "
         "mit dieser Version nicht gelesen werden. Es wurde nichts geändert."},
    };
    for (const auto& c : cases) {
        try {
            CheckSavesFile(c.file);
            ADD_FAILURE() << "accepted";
        } catch (const SavesFileError& e) {
            EXPECT_EQ(std::string(e.what()), c.says);
        }
    }
}

// A step that fails (a full disk, a file that may not be written) is reported as FileError, and
// the next operation finds all the old games or all the new ones.
TEST_F(SaveTransferTest, AFailedStepLeavesTheOldOrTheNewGames) {
    const Games before = {{"Alpha", 5}, {"Beta", 6}};
    const Games after = {{"Alpha", 5}, {"Beta", 2}, {"Gamma", 3}};
    SaveIn(state.DataPath, before);
    const auto file = ExportOf({{"Beta", 2}, {"Gamma", 3}});
    const auto initial = Snapshot();
    std::vector<std::string> steps;
    // A first import that succeeds records the name of every step in order; each step is then made
    // to fail once.
    SetSaveStoreStepHook([&](std::string_view step) { steps.emplace_back(step); });
    ImportSaves(state.DataPath, file, EqualNames::Replace);
    SetSaveStoreStepHook({});
    ASSERT_GE(steps.size(), 4u);
    for (const std::string& failing : steps) {
        SCOPED_TRACE(failing);
        // Each run starts from the same store, so the failing step is the only difference between
        // runs.
        Restore(initial);
        SetSaveStoreStepHook([&](std::string_view step) {
            // Throwing FileError at one named step stands for a write that fails at that point.
            if (step == failing)
                throw FileError(File("x"), "disk full", "der Datenträger ist voll", 28);
        });
        EXPECT_THROW(ImportSaves(state.DataPath, file, EqualNames::Replace), FileError);
        SetSaveStoreStepHook({});
        const Games listed = ListedGames();
        // Whatever step failed, the list is all old or all new games, never a mix such as Beta
        // replaced without Gamma added.
        EXPECT_TRUE(listed == before || listed == after);
        EXPECT_FALSE(Exists("QuibSAV1.tmp") || Exists("QuibSAV2.tmp"));
    }
}

} // namespace
