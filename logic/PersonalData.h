#pragma once
// The personal data window's decisions: the name box takes what is typed; the three joke boxes
// (height, hair colour, eye colour) show a prepared text, one character per key typed, whatever
// the player types; OK stores the four fields into the player's record.
#include "engine/GameState.h"
#include "logic/Outcome.h"
#include "platform/Ports.h"

#include <array>
#include <cstddef>
#include <string>
#include <string_view>

namespace quib::logic {

// The prepared tables (UTF-8), entries 1 to 4.
inline constexpr std::array<std::string_view, 4> kHeights = {
    "Bald so gross wie Papi",
    "1.740941857395205928429482948274838472937498492749274m",
    "durschnittlich",
    "8'6\"ft",
};
inline constexpr std::array<std::string_view, 4> kHairColours = {"fahl braun", "kahl",
                                                                 "schimmelgrün", "nikotingelb"};
inline constexpr std::array<std::string_view, 4> kEyeColours = {"milchig grau", "blaugeschlagen",
                                                                "rot blutend", "scheissbraun"};

// What an empty joke box stores.
inline constexpr std::string_view kNoHeight = "(keine Angabe)";
inline constexpr std::string_view kNoHairColour = "(streng geheim)";
inline constexpr std::string_view kNoEyeColour = "(bin blind...)";

enum class JokeField { Height, HairColour, EyeColour };

// The prepared texts of one load of the window, UTF-8.
struct PreparedJokes {
    std::string height, hairColour, eyeColour;
    const std::string& Of(JokeField field) const;
};

// Picks one entry of each table at the window's load, in the order height, hair, eyes: entry
// floor(r * 4) for each draw r of `random` (limited to 0..3).
PreparedJokes PickJokes(RandomPort& random);

// The change rule of a joke box: after any change it shows as many characters of the prepared
// text as it holds now (`typedLength`, counted in UTF-16 code units as both hosts' text boxes
// count; the prepared texts have one unit per character), caret at the end. Returns the text
// the box must show (UTF-8); a host sets it only when it differs, since setting it is a change.
std::string JokeBoxText(std::string_view prepared, std::size_t typedLength);

// The four boxes as shown, UTF-8.
struct PersonalDataInput {
    std::string name, height, hairColour, eyeColour;
};

// OK (Command1): an empty name gets a warning and focus "txtName", nothing else. Otherwise the
// player's record takes the name (Windows-1252, cut by the field) and each joke box's text, or
// its placeholder when empty; then Show Main, Unload Daten.
Outcome PersonalDataOK(Game& game, const PersonalDataInput& input, MessagePort& messages);

// Help (Command2): a message only.
void PersonalDataHelp(MessagePort& messages);

} // namespace quib::logic
