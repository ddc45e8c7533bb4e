#pragma once
// The rating window. Until its controls are built it is an empty window with its caption, size,
// icon and centring.
#include "ui/Controls.h"

namespace quib {

class FrmBewertung : public Form {
  public:
    explicit FrmBewertung(Session& session);

    void Form_Load() override;
};

} // namespace quib
