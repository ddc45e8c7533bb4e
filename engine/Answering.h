#pragma once
#include "engine/GameState.h"
#include "engine/MainView.h"
#include "platform/Ports.h"

namespace quib {

enum class AnswerOutcome { NothingSelected, GameOver, NextLevel, RefusedMissing, RefusedTooFew, Accepted };

// Applies the answer selected in the view to the current question.
AnswerOutcome AnswerQuestion(Game& game, MainView& view, MessagePort& messages);

} // namespace quib
