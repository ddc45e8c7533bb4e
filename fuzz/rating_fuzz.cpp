// The rating file, a text file that people edit: FindRating in both match modes.
#include "FuzzSupport.h"
#include "data/Ratings.h"
#include "engine/Text.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quib;
using namespace quib::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Sandbox& box = Sandbox::Fresh();
    FuzzedDataProvider in(data, size);
    // Mostly IQ values as the windows pass them; sometimes any short text.
    std::string n = in.ConsumeBool() ? IntText(in.ConsumeIntegralInRange<std::int16_t>(-200, 300))
                                     : in.ConsumeBytesAsString(in.ConsumeIntegralInRange<std::size_t>(0, 6));
    WriteFile(box.Data() / "HighScr2.qib", in.ConsumeRemainingBytes<std::uint8_t>());

    GameState state;
    state.DataPath = box.DataPath();
    const auto first = FindRating(state, n, RatingMatch::First);
    const auto last = FindRating(state, n, RatingMatch::Last);
    FUZZ_CHECK(first.has_value() == last.has_value());
    for (const auto* r : {&first, &last}) {
        if (!*r || (*r)->picture.empty())
            continue;
        // A picture is always inside the pictures folder.
        const std::string pics = (box.Data() / "QuibPics").string() + "/";
        FUZZ_CHECK((*r)->picture.lexically_normal().string().compare(0, pics.size(), pics) == 0);
    }
    return 0;
}
