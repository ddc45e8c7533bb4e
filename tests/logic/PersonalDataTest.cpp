// The personal data window: the prepared joke texts, the change rule, what OK stores.
#include "LogicFixture.h"
#include "logic/PersonalData.h"

namespace quib::test {
namespace {

TEST(LogicJokes, EachDrawPicksItsQuarterOfTheTableInHeightHairEyesOrder) {
    ScriptedRandom random;
    // PickJokes takes the values one per field, in the order height, hair colour, eye colour, and
    // the expected texts follow from where each value falls in its field's table.
    random.values = {0.0, 0.25, 0.999999, 1.0};
    logic::PreparedJokes jokes = logic::PickJokes(random);
    EXPECT_EQ(jokes.height, "Bald so gross wie Papi");
    EXPECT_EQ(jokes.hairColour, "kahl");
    EXPECT_EQ(jokes.eyeColour, "scheissbraun");
    // A draw of 1 (outside the port's range) still picks the last entry.
    random.values = {1.0, 0.5, 0.74};
    jokes = logic::PickJokes(random);
    EXPECT_EQ(jokes.height, "8'6\"ft");
    EXPECT_EQ(jokes.hairColour, "schimmelgrün");
    // Of with a JokeField returns the same text as the matching member, here the eye colour.
    EXPECT_EQ(jokes.Of(logic::JokeField::EyeColour), "rot blutend");
}

// JokeBoxText counts in characters, not bytes, so a UTF-8 letter such as ü is never cut in half. A
// count of zero gives an empty text, and a count past the end gives the whole prepared text.
TEST(LogicJokes, ABoxShowsAsManyPreparedCharactersAsWereTyped) {
    struct Case {
        std::string_view prepared;
        std::size_t typed;
        std::string shown;
    };
    for (const Case& c : std::initializer_list<Case>{
             {"kahl", 0, ""},
             {"kahl", 2, "ka"},
             {"kahl", 4, "kahl"},
             {"kahl", 9, "kahl"}, // more typed than prepared (pasted): all of it
             {"schimmelgrün", 11, "schimmelgrü"}, // ü is one character, two bytes
             {"schimmelgrün", 12, "schimmelgrün"},
         })
        EXPECT_EQ(logic::JokeBoxText(c.prepared, c.typed), c.shown) << c.prepared << " " << c.typed;
}

// An empty name stops OK before anything is stored: the player name set before, "Anna", is still
// there, and no window steps are returned.
TEST_F(LogicTest, OkWithoutANameWarnsAndKeepsTheKeyboardOnTheName) {
    // The input fields are name, height, hair colour and eye colour, in that order.
    const logic::Outcome o = logic::PersonalDataOK(game, {"", "8'6", "kahl", "rot"}, messages);
    EXPECT_EQ(o.focus, "txtName");
    EXPECT_TRUE(o.steps.empty());
    ASSERT_EQ(messages.shown.size(), 1u);
    EXPECT_EQ(messages.shown[0].title, "Fehler Nr. 1.304E+09");
    EXPECT_EQ(messages.shown[0].icon, MsgIcon::Warning);
    EXPECT_EQ(Trim(state.Player.PlayerName.Str()), "Anna");
}

// Each box that is left empty is stored as its own placeholder text, and each filled box is stored
// as typed.
TEST_F(LogicTest, OkStoresWhatTheBoxesShowOrThePlaceholdersAndOpensTheMainWindow) {
    struct Case {
        logic::PersonalDataInput input;
        std::string height, hair, eyes;
    };
    for (const Case& c : std::initializer_list<Case>{
             {{"Jürg", "Bald", "schimmelgrün", "milchig grau"}, "Bald", "schimmelgr\xFCn",
              "milchig grau"},
             {{"Jürg", "", "", ""}, "(keine Angabe)", "(streng geheim)", "(bin blind...)"},
         }) {
        // The list is cleared for each case, so the check below sees only this case's messages.
        messages.shown.clear();
        const logic::Outcome o = logic::PersonalDataOK(game, c.input, messages);
        EXPECT_TRUE(messages.shown.empty());
        // The order counts: the main window is shown before the personal data window is unloaded.
        EXPECT_EQ(o.steps, (std::vector<logic::WindowStep>{ShowW(logic::Window::Main),
                                                           UnloadW(logic::Window::Daten)}));
        // Stored as Windows-1252.
        EXPECT_EQ(Trim(state.Player.PlayerName.Str()), "J\xFCrg");
        // The expected hair colour in the first case uses the single Windows-1252 byte for ü, the
        // same letter as the UTF-8 input.
        EXPECT_EQ(Trim(state.Player.Height.Str()), c.height);
        EXPECT_EQ(Trim(state.Player.HairColour.Str()), c.hair);
        EXPECT_EQ(Trim(state.Player.EyeColour.Str()), c.eyes);
    }
}

} // namespace
} // namespace quib::test
