#include "Answering.h"

#include "engine/HighScores.h"
#include "engine/Level.h"
#include "platform/Files.h"

namespace quib {

namespace {

enum class Requirement { Missing, Met, TooFew };

// The requirement compares the full 40-character fields, letter case, blanks and NULs included;
// every matching slot is looked at, so the last one decides.
Requirement CheckRequirement(const GameState& state, const FixedText<40>& item,
                             std::int16_t count) {
    if (Trim(item.View()).empty())
        return Requirement::Met;
    Requirement r = Requirement::Missing;
    for (const ItemRecord& slot : state.Inventory) {
        if (slot.Name == item) {
            r = Requirement::Met;
            if (slot.Count < count)
                r = Requirement::TooFew;
        }
    }
    return r;
}

void UpdateInventory(GameState& state, const FixedText<40>& action, std::int16_t amount) {
    const std::string t = Trim(action.View());
    if (!t.empty()) {
        // Part of the name, letter case ignored; free slots that still carry a name count too.
        for (ItemRecord& slot : state.Inventory) {
            if (!ContainsNoCase(slot.Name.View(), t))
                continue;
            if (amount != 0) {
                slot.Count = SaturatingAdd16(slot.Count, amount);
            } else {
                slot.Name = "";
                slot.Count = 0;
            }
            if (slot.Count == 0)
                slot.Name = "";
            return;
        }
    }
    // Not held (always so for a blank action): the first free slot takes the field as stored.
    // With every slot in use the item is dropped without a word.
    for (ItemRecord& slot : state.Inventory) {
        if (slot.Count == 0) {
            slot.Name = action;
            slot.Count = amount;
            return;
        }
    }
}

} // namespace

AnswerOutcome AnswerQuestion(Game& game, MainView& view, MessagePort& messages) {
    GameState& state = game.state;
    game.settings.Answers = SaturatingAdd32(game.settings.Answers, 1);

    const int option = view.SelectedAnswer();
    if (option < 0 || option > 3)
        return AnswerOutcome::NothingSelected;
    const auto k = static_cast<std::size_t>(option);
    const QuestionRecord q = state.CurrentQuestion; // FillInForm below replaces it
    const std::string keyword = UpperCase(Trim(q.Action[k].View()));

    if (keyword == "GAME OVER") {
        try {
            GameOver(state, view);
        } catch (const FileError& e) {
            // The game-over page is on show already; only the table entry was lost.
            messages.Show(Cp1252ToUtf8("Der Eintrag in die Bestenliste ist fehlgeschlagen:\r\r") +
                              e.what(),
                          std::nullopt, MsgIcon::Warning, MsgButtons::Ok);
        }
        return AnswerOutcome::GameOver;
    }
    if (keyword == "NEXT LEVEL") {
        state.Level = SaturatingAdd16(state.Level, 1);
        state.Question = 1;
        FillInForm(state, view);
        FillInList(state, view);
        return AnswerOutcome::NextLevel;
    }
    if (keyword == "IQ") // kept even when the requirement refuses the answer below
        state.IQ = SaturatingAdd16(state.IQ, q.Amount[k]);

    switch (CheckRequirement(state, q.RequiredItem[k], q.RequiredCount[k])) {
    case Requirement::Missing:
        messages.Show(Cp1252ToUtf8("Dir fehlt folgendes:\r\r-> " + q.RequiredItem[k].Str()),
                      std::nullopt, MsgIcon::None, MsgButtons::Ok);
        return AnswerOutcome::RefusedMissing;
    case Requirement::TooFew:
        messages.Show(Cp1252ToUtf8("Du besitzt zu wenig von:\r\r-> " + q.RequiredItem[k].Str()),
                      std::nullopt, MsgIcon::None, MsgButtons::Ok);
        return AnswerOutcome::RefusedTooFew;
    case Requirement::Met:
        break;
    }

    state.Question = q.NextQuestion[k];
    UpdateInventory(state, q.Action[k], q.Amount[k]);
    view.ShowPictureView();
    view.FocusAnswerButton();
    FillInList(state, view);
    FillInForm(state, view);
    return AnswerOutcome::Accepted;
}

} // namespace quib
