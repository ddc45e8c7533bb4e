#pragma once
// The save and load window. Until its controls are built it is an empty window with its caption,
// size, icon and centring; its close box ends the run.
#include "ui/Controls.h"

namespace quib {

class FrmSAV : public Form {
  public:
    explicit FrmSAV(Session& session);

    void Form_Load() override;
    // The close box, in every mode: the settings are written through the start window and the
    // process ends, without a question.
    void Form_Unload() override;
    void CloseBoxPressed() override;
};

} // namespace quib
