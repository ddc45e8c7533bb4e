#pragma once
// The statistics window. Until its controls are built it is an empty window with its caption, size,
// icon and centring.
#include "ui/Controls.h"

namespace quib {

class FrmStatistik : public Form {
  public:
    explicit FrmStatistik(Session& session);

    void Form_Load() override;
};

} // namespace quib
