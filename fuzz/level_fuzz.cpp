// A level file, as the level editor or a person may write it, through the question display and
// the answering rules: FillInForm, FillInList and AnswerQuestion with a fake view, a few answers
// long, game over included (the same bytes serve as the level-0 file).
#include "FuzzSupport.h"
#include "TestSupport.h"
#include "engine/Answering.h"
#include "engine/Level.h"

#include <fuzzer/FuzzedDataProvider.h>

using namespace quib;
using namespace quib::fuzz;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    Sandbox& box = Sandbox::Fresh();
    FuzzedDataProvider in(data, size);
    // Parameters come from the end of the input, the level file is the rest.
    const auto question = in.ConsumeIntegralInRange<std::int16_t>(-1, 64);
    const auto iq = in.ConsumeIntegral<std::int16_t>();
    std::uint8_t picks[8];
    for (std::uint8_t& p : picks)
        p = in.ConsumeIntegral<std::uint8_t>();
    const std::vector<std::uint8_t> level = in.ConsumeRemainingBytes<std::uint8_t>();
    WriteFile(box.Data() / "Level001.qib", level);
    WriteFile(box.Data() / "Level000.qib", level);
    std::filesystem::create_directories(box.Data() / "QuibPics");
    WriteFile(box.Data() / "QuibPics" / "bild.gif", {'G', 'I', 'F'});

    Game game;
    game.state.DataPath = box.DataPath();
    game.state.StartNewGame();
    game.state.Question = question;
    game.state.IQ = iq;
    game.state.Player.PlayerName = "Fuzz";
    test::FakeView view;
    test::ScriptedMessages messages;

    FillInForm(game.state, view);
    FillInList(game.state, view);
    FUZZ_CHECK(view.SelectedAnswer() == -1);
    FUZZ_CHECK(view.levelLabel == StrNumber(game.state.Level));
    for (std::uint8_t pick : picks) {
        const int option = pick % 5 - 1; // -1: nothing selected
        if (option >= 0)
            view.SetAnswerSelected(option, true);
        const std::int32_t answers = game.settings.Answers;
        const AnswerOutcome outcome = AnswerQuestion(game, view, messages);
        FUZZ_CHECK(game.settings.Answers == answers + 1);
        if (outcome == AnswerOutcome::Accepted || outcome == AnswerOutcome::NextLevel ||
            outcome == AnswerOutcome::GameOver)
            FUZZ_CHECK(view.SelectedAnswer() == -1);
        if (outcome == AnswerOutcome::GameOver)
            FUZZ_CHECK(game.state.Level == 0 && game.state.Question == 1);
        FUZZ_CHECK(view.inventory == [&] {
            std::vector<std::string> lines;
            for (const std::string& l : InventoryLines(game.state))
                lines.push_back(Cp1252ToUtf8(l));
            return lines;
        }());
    }
    return 0;
}
