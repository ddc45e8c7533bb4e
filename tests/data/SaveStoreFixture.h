#pragma once
// A data folder for the save-game store, and games that can be told apart after loading: game
// number id is saved at Level id with IQ 10 * id - 3, Question id + 6, and the items
// "Ding <id>" (Count id) in slot 1 and "Rest <id>" (Count -id) in slot 100.
#include "TestSupport.h"
#include "data/SaveStore.h"
#include "platform/Files.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace quib::test {

struct RecordingList : SaveListPort {
    std::vector<std::string> entries;
    void Clear() override { entries.clear(); }
    void Add(const std::string& utf8) override { entries.push_back(utf8); }
};

inline std::string DingName(int id) {
    return "Ding " + std::to_string(id);
}
inline std::string RestName(int id) {
    return "Rest " + std::to_string(id);
}

struct SaveStoreFixture : ::testing::Test {
    TempDir dir;
    GameState state;
    ScriptedMessages messages;
    FakeView view;

    SaveStoreFixture() {
        state.DataPath = dir.DataPath("data");
        state.StartNewGame();
        state.Player.PlayerName = "Spieler";
        state.Player.Height = "gross";
        state.Player.HairColour = "blond";
        state.Player.EyeColour = "blau";
    }

    std::filesystem::path File(const std::string& name) const { return dir / "data" / name; }
    std::vector<std::uint8_t> FileBytes(const std::string& name) const {
        return ReadBytes(File(name));
    }
    bool Exists(const std::string& name) const { return std::filesystem::exists(File(name)); }

    std::vector<std::string> List() {
        RecordingList list;
        ListeAktualisieren(state, list);
        return list.entries;
    }

    // Makes the current game the one numbered id.
    void Play(int id) {
        state.ClearInventory();
        state.IQ = static_cast<std::int16_t>(10 * id - 3);
        state.Level = static_cast<std::int16_t>(id);
        state.Question = static_cast<std::int16_t>(id + 6);
        state.Inventory[0].Name = DingName(id);
        state.Inventory[0].Count = static_cast<std::int16_t>(id);
        state.Inventory[99].Name = RestName(id);
        state.Inventory[99].Count = static_cast<std::int16_t>(-id);
    }

    // Plays game id and saves it under name, answering Yes to any overwrite question.
    bool SaveAs(int id, const std::string& name) {
        Play(id);
        return SaveGame(state, name, List(), messages);
    }

    // Loads slot and returns the number of the game that came back, after checking that the
    // header record and all 100 item records belong to that same game. 0 when nothing loaded.
    int LoadedGame(int slot) {
        if (!LoadGame(state, slot, view))
            return 0;
        int id = state.Level;
        EXPECT_EQ(state.IQ, 10 * id - 3) << "slot " << slot;
        EXPECT_EQ(state.Question, id + 6) << "slot " << slot;
        EXPECT_EQ(state.Player.IQ, state.IQ);
        ItemRecord ding, rest;
        ding.Name = DingName(id);
        ding.Count = static_cast<std::int16_t>(id);
        rest.Name = RestName(id);
        rest.Count = static_cast<std::int16_t>(-id);
        EXPECT_EQ(state.Inventory[0], ding) << "slot " << slot;
        EXPECT_EQ(state.Inventory[99], rest) << "slot " << slot;
        ItemRecord empty;
        empty.Name.SetNul();
        for (int k = 1; k < 99; ++k)
            EXPECT_EQ(state.Inventory[static_cast<std::size_t>(k)], empty) << "slot " << slot;
        return id;
    }

    // The games as listed, each loaded and checked: list entry -> game number.
    std::vector<std::pair<std::string, int>> ListedGames() {
        std::vector<std::pair<std::string, int>> games;
        std::vector<std::string> names = List();
        for (std::size_t p = 0; p < names.size(); ++p)
            games.emplace_back(names[p], LoadedGame(static_cast<int>(p) + 1));
        return games;
    }

    // Every file of the data folder with its bytes.
    std::map<std::string, std::vector<std::uint8_t>> Snapshot() const {
        std::map<std::string, std::vector<std::uint8_t>> files;
        for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
            files[entry.path().filename().string()] = ReadBytes(entry.path());
        return files;
    }
    void Restore(const std::map<std::string, std::vector<std::uint8_t>>& files) {
        for (const auto& entry : std::filesystem::directory_iterator(dir / "data"))
            std::filesystem::remove(entry.path());
        for (const auto& [name, bytes] : files)
            WriteBytes(File(name), bytes);
    }
};

} // namespace quib::test
