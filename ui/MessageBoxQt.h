#pragma once
#include "platform/Ports.h"

namespace quib {

// Message boxes with German buttons ("OK", "Ja", "Nein"); CR in the text breaks lines. The box
// belongs to the window that is active, so it stays in front of the game.
class MessageBoxQt : public MessagePort {
  public:
    MsgResult Show(std::string_view text, std::optional<std::string_view> title, MsgIcon icon,
                   MsgButtons buttons) override;
};

} // namespace quib
