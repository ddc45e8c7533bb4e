// make_fuzz_seeds OUT DEMO_DATA: writes the seed corpora of the fuzz targets into OUT/<target>/:
// the demo's level and rating files as they are, and save files, high-score tables and settings
// files made by the program's own writers (the demo has none of these).
#include "FuzzSupport.h"
#include "TestSupport.h"
#include "data/SaveStore.h"
#include "data/Settings.h"
#include "engine/HighScores.h"

#include <iostream>

using namespace quib;
using namespace quib::fuzz;
namespace fs = std::filesystem;

namespace {

void Seed(const fs::path& out, const std::string& target, const std::string& name,
          const std::vector<std::uint8_t>& bytes) {
    fs::create_directories(out / target);
    WriteFile(out / target / name, bytes);
}

std::optional<std::vector<std::uint8_t>> FileOrNone(const fs::path& p) {
    if (!fs::exists(p))
        return std::nullopt;
    return ReadFile(p);
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 3) {
        std::cerr << "usage: make_fuzz_seeds OUT DEMO_DATA\n";
        return 2;
    }
    const fs::path out = argv[1], demo = argv[2];
    Sandbox& box = Sandbox::Get();
    int count = 0;
    for (const auto& e : fs::directory_iterator(demo)) {
        std::string name = e.path().filename().string();
        if (name.rfind("Level", 0) == 0)
            Seed(out, "level", name, ReadFile(e.path())), ++count;
        if (name == "HighScr2.qib")
            Seed(out, "rating", name, ReadFile(e.path())), ++count;
    }

    GameState state;
    state.DataPath = box.DataPath();
    state.StartNewGame();
    state.Player.PlayerName = "Anna";
    // High-score tables of 0, 1, 2 and 6 records, equal scores and -100 included.
    box.Reset();
    Seed(out, "highscore", "empty", {0, 0});
    const std::int16_t scores[] = {12, 12, -100, 5, 0, -3};
    for (std::size_t i = 0; i < std::size(scores); ++i) {
        InsertHighScore(state, state.Player.PlayerName, scores[i]);
        if (i == 0 || i == 1 || i + 1 == std::size(scores)) {
            auto table = ReadFile(box.Data() / "HighScr1.qib");
            table.insert(table.end(), {7, 0, 3, 'X'}); // score, name length, name
            Seed(out, "highscore", "table" + std::to_string(i + 1), table);
        }
    }

    // Save folders with 1 to 3 games, and with the temporary files of a deletion.
    box.Reset();
    test::ScriptedMessages messages;
    auto packSaves = [&](const std::vector<std::uint8_t>& ops) {
        std::vector<std::optional<std::vector<std::uint8_t>>> files;
        for (const char* n : {"QuibGame.Sav", "Items.Sav", "QuibSAV1.tmp", "QuibSAV2.tmp"})
            files.push_back(FileOrNone(box.Data() / n));
        return Pack(files, ops);
    };
    const std::vector<std::uint8_t> ops = {4, 0, 3, 1, 1, 2, 2, 2, 0, 1, 3, 2};
    Seed(out, "savegame", "none", packSaves(ops));
    for (int id = 1; id <= 3; ++id) {
        state.IQ = static_cast<std::int16_t>(10 * id);
        state.Level = static_cast<std::int16_t>(id);
        state.Inventory[0].Name = "Ding";
        state.Inventory[0].Count = static_cast<std::int16_t>(id);
        SaveGame(state, "Spiel " + std::to_string(id), {}, messages);
        Seed(out, "savegame", "games" + std::to_string(id), packSaves(ops));
    }
    SetSaveStoreStepHook([&](std::string_view step) {
        if (step == "rename QuibSAV1.tmp")
            throw std::runtime_error("stop");
        if (step == "rename QuibSAV2.tmp")
            Seed(out, "savegame", "deleting", packSaves(ops));
    });
    try {
        DeleteGame(state, 2);
    } catch (const std::runtime_error&) {
    }
    Seed(out, "savegame", "decided", packSaves(ops));
    SetSaveStoreStepHook({});

    // Settings files: naming the data folder ("@"), with a tail, cut short, NUL-filled.
    SettingsRecord r;
    r.SetupText1 = "Setup";
    r.DataFolder = "@";
    r.Starts = 3;
    auto rec = r.Encode();
    std::vector<std::uint8_t> bytes(rec.begin(), rec.end());
    Seed(out, "settings", "ok", bytes);
    auto nul = bytes;
    std::fill(nul.begin() + 437, nul.begin() + 692, 0);
    Seed(out, "settings", "nul", nul);
    auto tail = bytes;
    tail.insert(tail.end(), {'t', 'a', 'i', 'l'});
    Seed(out, "settings", "tail", tail);
    Seed(out, "settings", "short", std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + 500));
    r.DataFolder = "C:\\Spiel";
    rec = r.Encode();
    Seed(out, "settings", "elsewhere", std::vector<std::uint8_t>(rec.begin(), rec.end()));
    std::cout << "seeds written to " << out << " (" << count << " from the demo)\n";
    return 0;
}
