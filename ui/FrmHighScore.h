#pragma once
// The high-score window. Until its controls are built it is an empty window with its caption, size,
// icon and centring.
#include "ui/Controls.h"

namespace quib {

class FrmHighScore : public Form {
  public:
    explicit FrmHighScore(Session& session);

    void Form_Load() override;
};

} // namespace quib
