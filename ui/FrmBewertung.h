#pragma once
// The rating window: the rating of the player's current IQ. Its small button raises IQ by one
// and shows the new value as its caption.
#include "ui/Controls.h"

namespace quib {

class FrmBewertung : public Form {
  public:
    explicit FrmBewertung(Session& session);

    void Form_Load() override;
    void Form_Activate() override;
    void Command1_Click();
    void cmdOK_Click();
    void NameIQButton();

    QLabel* imgBild = nullptr;
    QLabel* Label = nullptr;
    QPushButton* Command1 = nullptr;
    QPushButton* cmdOK = nullptr;
};

} // namespace quib
