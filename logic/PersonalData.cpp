/*
 * Picks and shows the personal data window's joke texts, and stores the window's four fields.
 * PickJokes draws one entry from each table when the window loads. JokeBoxText then gives each
 * joke box the start of its prepared text, as long as what was typed. PersonalDataOK checks the
 * name and writes the name and the three box texts into the player's record. It then returns the
 * window steps that move on to the main window.
 */
#include "logic/PersonalData.h"

#include "engine/Text.h"

#include <algorithm>
#include <cmath>

namespace quib::logic {

const std::string& PreparedJokes::Of(JokeField field) const {
    switch (field) {
    case JokeField::Height:
        return height;
    case JokeField::HairColour:
        return hairColour;
    case JokeField::EyeColour:
        break;
    }
    // JokeField::EyeColour breaks out of the switch to this return, so eyeColour is also returned
    // for any value the switch does not name.
    return eyeColour;
}

namespace {

std::string PickEntry(RandomPort& random, const std::array<std::string_view, 4>& table) {
    // The random port seeds itself from the time of day before each draw.
    const double r = random.Next01();
    // floor(r * 4) maps a draw in [0, 1) onto 0..3; for example, r = 0.6 gives 2.4, so entry 2. A
    // draw of exactly 1 would give 4, and the clamp keeps that at 3.
    const int k = std::clamp(static_cast<int>(std::floor(r * 4)), 0, 3);
    return std::string(table[static_cast<std::size_t>(k)]);
}

// Length in bytes of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead) {
    if (lead >= 0xF0)
        return 4;
    if (lead >= 0xE0)
        return 3;
    if (lead >= 0xC0)
        return 2;
    // ASCII bytes, and stray continuation bytes 0x80..0xBF, each count as one byte.
    return 1;
}

} // namespace

PreparedJokes PickJokes(RandomPort& random) {
    PreparedJokes jokes;
    jokes.height = PickEntry(random, kHeights);
    jokes.hairColour = PickEntry(random, kHairColours);
    jokes.eyeColour = PickEntry(random, kEyeColours);
    return jokes;
}

std::string JokeBoxText(std::string_view prepared, std::size_t typedLength) {
    // The first typedLength UTF-16 units of the prepared text.
    std::size_t at = 0, units = 0;
    while (at < prepared.size() && units < typedLength) {
        const std::size_t length = SequenceLength(static_cast<unsigned char>(prepared[at]));
        // A 4-byte sequence is a character outside the BMP, which is two UTF-16 units (a surrogate
        // pair).
        const std::size_t unitsHere = length == 4 ? 2 : 1;
        // Stops before half of a surrogate pair. For example, with one unit left and a 4-byte
        // character next, the character is left out.
        if (units + unitsHere > typedLength)
            break;
        // min keeps `at` inside the text when the text ends in a cut-off sequence.
        at = std::min(prepared.size(), at + length);
        units += unitsHere;
    }
    return std::string(prepared.substr(0, at));
}

Outcome PersonalDataOK(Game& game, const PersonalDataInput& input, MessagePort& messages) {
    Outcome o;
    if (input.name.empty()) {
        messages.Show("Auch wenn Du keinen Namen hast, gib einfach etwas ein...",
                      "Fehler Nr. 1.304E+09", MsgIcon::Warning, MsgButtons::Ok);
        o.focus = "txtName";
        // Returns before any field of the record is written, so a missing name changes nothing.
        return o;
    }
    SaveRecord& player = game.state.Player;
    player.PlayerName = Utf8ToCp1252(input.name); // cut to 60 characters by the field
    // A joke box that shows something stores what it shows; an empty one its placeholder.
    auto stored = [](const std::string& shown, std::string_view placeholder) {
        return shown.empty() ? std::string(placeholder) : Utf8ToCp1252(shown);
    };
    player.Height = stored(input.height, kNoHeight);
    player.HairColour = stored(input.hairColour, kNoHairColour);
    player.EyeColour = stored(input.eyeColour, kNoEyeColour);
    // Main is shown before Daten is unloaded.
    o.steps = {{WindowAction::Show, Window::Main}, {WindowAction::Unload, Window::Daten}};
    return o;
}

void PersonalDataHelp(MessagePort& messages) {
    messages.Show("Sorry, hier kann ich Dir nicht helfen. Falls Du Deine Augenfarbe nicht sehen "
                  "kannst, wäre ein Spiegel recht praktisch... Sonst frag' Deine Mutti, sie kann "
                  "Dir bestimmt helfen!",
                  std::nullopt, MsgIcon::Information, MsgButtons::Ok);
}

} // namespace quib::logic
