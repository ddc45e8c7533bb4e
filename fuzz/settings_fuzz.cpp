// The settings file, written by the setup tool or by hand: start-up (LoadSettings) and the
// write-back at the end of a run. A DataFolder that starts with "@" names the sandbox's data
// folder, so that the fuzzer also reaches the runs that start.
#include "FuzzSupport.h"
#include "TestSupport.h"
#include "data/Settings.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quib;
using namespace quib::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Sandbox& box = Sandbox::Fresh();
    std::vector<std::uint8_t> bytes(data, data + size);
    constexpr std::size_t kFolder = 436, kFolderWidth = 256;
    if (bytes.size() > kFolder && bytes[kFolder] == '@') {
        std::string folder = box.Data().string();
        std::vector<std::uint8_t> field(folder.begin(), folder.end());
        field.insert(field.end(), bytes.begin() + kFolder + 1,
                     bytes.begin() + static_cast<long>(std::min(bytes.size(), kFolder + kFolderWidth)));
        field.resize(std::min(field.size(), kFolderWidth));
        bytes.resize(std::max(bytes.size(), kFolder + field.size()));
        std::copy(field.begin(), field.end(), bytes.begin() + kFolder);
    }
    const auto ini = box.Config() / "QuibGame.Ini";
    WriteFile(ini, bytes);
    WriteFile(box.Data() / "Level000.qib", {1});

    Game game;
    test::ScriptedMessages messages;
    test::RecordedEnd end;
    const bool started = LoadSettings(game, messages, end);
    FUZZ_CHECK(started == (end.calls == 0));
    FUZZ_CHECK(messages.shown.size() == (started ? 0u : 1u));
    if (!started) {
        // A failed start writes nothing to the settings file.
        FUZZ_CHECK(ReadFile(ini) == bytes);
        return 0;
    }
    FUZZ_CHECK(!game.state.DataPath.empty() && game.state.DataPath.back() == '\\');
    game.settings.Seconds = SaturatingAdd32(game.settings.Seconds, 75);
    SaveSettings(game);
    const std::vector<std::uint8_t> after = ReadFile(ini);
    const auto record = game.settings.Encode();
    FUZZ_CHECK(after.size() == std::max(bytes.size(), record.size()));
    FUZZ_CHECK(std::equal(record.begin(), record.end(), after.begin()));
    if (bytes.size() > record.size())
        FUZZ_CHECK(std::equal(bytes.begin() + record.size(), bytes.end(), after.begin() + record.size()));

    // The next run reads back what this one wrote.
    Game next;
    FUZZ_CHECK(LoadSettings(next, messages, end));
    FUZZ_CHECK(next.settings.Seconds == game.settings.Seconds);
    FUZZ_CHECK(next.settings.Starts == SaturatingAdd32(game.settings.Starts, 1));
    FUZZ_CHECK(next.state.DataPath == game.state.DataPath);
    return 0;
}
