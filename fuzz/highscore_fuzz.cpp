// The high-score file, which any program or person may have written: listing, inserting at the
// sorted place, clearing.
#include "FuzzSupport.h"
#include "engine/HighScores.h"
#include "engine/Level.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quib;
using namespace quib::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Sandbox& box = Sandbox::Fresh();
    FuzzedDataProvider in(data, size);
    const auto score = in.ConsumeIntegral<std::int16_t>();
    const std::string name = in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 70));
    const std::vector<std::uint8_t> table = in.ConsumeRemainingBytes<std::uint8_t>();
    const auto path = box.Data() / "HighScr1.qib";
    WriteFile(path, table);

    GameState state;
    state.DataPath = box.DataPath();
    const std::size_t n = table.size() / 62;
    const std::vector<std::string> before = HighScoreLines(state);
    FUZZ_CHECK(before.size() >= n && before.size() <= 2 * n);

    FixedText<60> player;
    player = name;
    InsertHighScore(state, player, score);
    const std::vector<std::uint8_t> after = ReadFile(path);
    FUZZ_CHECK(after.size() == (n + 1) * 62); // a cut-off last record is dropped
    // The new record stands before the first stored one whose score is not higher.
    std::size_t i = 0;
    while (i < n && GetI16(table.data() + i * 62 + 60) > score)
        ++i;
    FUZZ_CHECK(std::equal(table.begin(), table.begin() + static_cast<long>(i * 62), after.begin()));
    FUZZ_CHECK(GetI16(after.data() + i * 62 + 60) == score);
    FUZZ_CHECK(std::memcmp(after.data() + i * 62, player.data(), 60) == 0);
    FUZZ_CHECK(std::equal(table.begin() + static_cast<long>(i * 62),
                          table.begin() + static_cast<long>(n * 62),
                          after.begin() + static_cast<long>((i + 1) * 62)));
    FUZZ_CHECK(HighScoreLines(state).size() > before.size());

    ClearHighScores(state);
    FUZZ_CHECK(!std::filesystem::exists(path));
    FUZZ_CHECK(HighScoreLines(state).empty());
    return 0;
}
