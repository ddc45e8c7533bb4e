#pragma once
#include "platform/Ports.h"

namespace quib {

// Message boxes with German buttons; CR in the text breaks lines.
class MessageBoxQt : public MessagePort {
public:
    MsgResult Show(std::string_view text, std::optional<std::string_view> title, MsgIcon icon,
                   MsgButtons buttons) override;
};

} // namespace quib
