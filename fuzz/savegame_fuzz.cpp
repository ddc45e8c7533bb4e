// The two save files and the temporary files an interrupted change leaves, as any program or a
// person may have left them: listing, loading, saving (new and over a game), deleting one game
// and all games, a few operations in a row.
#include "FuzzSupport.h"
#include "TestSupport.h"
#include "data/SaveStore.h"
#include "platform/Files.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>

using namespace quib;
using namespace quib::fuzz;

namespace {

const char* const kFiles[] = {"QuibGame.Sav", "Items.Sav", "QuibSAV1.tmp", "QuibSAV2.tmp"};

struct List : SaveListPort {
    std::vector<std::string> entries;
    void Clear() override { entries.clear(); }
    void Add(const std::string& utf8) override { entries.push_back(utf8); }
};

std::vector<std::string> Listed(const GameState& state) {
    List list;
    ListeAktualisieren(state, list);
    // The temporary files never outlive an operation.
    FUZZ_CHECK(!std::filesystem::exists(Sandbox::Get().Data() / "QuibSAV1.tmp"));
    FUZZ_CHECK(!std::filesystem::exists(Sandbox::Get().Data() / "QuibSAV2.tmp"));
    FUZZ_CHECK(list.entries.size() ==
               std::filesystem::file_size(Sandbox::Get().Data() / "QuibGame.Sav") / 286);
    return list.entries;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Sandbox& box = Sandbox::Fresh();
    Packed packed = Unpack(data, size, 4);
    for (std::size_t i = 0; i < 4; ++i)
        if (packed.files[i])
            WriteFile(box.Data() / kFiles[i], *packed.files[i]);
    FuzzedDataProvider in(packed.rest.data(), packed.rest.size());

    Game game;
    GameState& state = game.state;
    state.DataPath = box.DataPath();
    state.StartNewGame();
    state.Player.PlayerName = "Fuzz";
    test::FakeView view;
    test::ScriptedMessages messages;

    std::vector<std::string> names = Listed(state);
    for (int step = 0; step < 6 && in.remaining_bytes() > 0; ++step) {
        const int games = static_cast<int>(names.size());
        const int slot = in.ConsumeIntegralInRange<int>(0, games + 1);
        switch (in.ConsumeIntegralInRange<int>(0, 4)) {
        case 0: { // load
            bool loaded = LoadGame(state, slot, view);
            FUZZ_CHECK(loaded == (slot >= 1 && slot <= games));
            break;
        }
        case 1: { // save a new game under a name that is not listed
            std::string name = "Neu";
            while (std::find(names.begin(), names.end(), name) != names.end())
                name += "+";
            state.IQ = static_cast<std::int16_t>(step * 7 - 3);
            state.Inventory[0].Name = "Ding";
            state.Inventory[0].Count = static_cast<std::int16_t>(step + 1);
            FUZZ_CHECK(SaveGame(state, name, names, messages));
            std::vector<std::string> now = Listed(state);
            FUZZ_CHECK(now.size() == names.size() + 1 && now.back() == name);
            const std::int16_t iq = state.IQ;
            state.IQ = 0;
            FUZZ_CHECK(LoadGame(state, static_cast<int>(now.size()), view));
            FUZZ_CHECK(state.IQ == iq && state.Inventory[0].Count == step + 1);
            break;
        }
        case 2: { // save over a listed game (the text box holds its list entry)
            if (slot < 1 || slot > games)
                break;
            SaveGame(state, names[static_cast<std::size_t>(slot - 1)], names, messages);
            FUZZ_CHECK(Listed(state).size() >= names.size());
            break;
        }
        case 3: { // delete one game
            DeleteGame(state, slot);
            const bool existed = slot >= 1 && slot <= games;
            FUZZ_CHECK(Listed(state).size() == names.size() - (existed ? 1 : 0));
            break;
        }
        case 4:
            DeleteAllGames(state);
            FUZZ_CHECK(Listed(state).empty());
            break;
        }
        names = Listed(state);
    }
    return 0;
}
