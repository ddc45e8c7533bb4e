#pragma once
// The instructions window: a caption, an OK button and nothing else.
#include "ui/Controls.h"

namespace quib {

class FrmHelp : public Form {
  public:
    explicit FrmHelp(Session& session);

    void Form_Load() override;
    void cmdOK_Click();

    QPushButton* cmdOK = nullptr;
};

} // namespace quib
