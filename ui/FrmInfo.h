#pragma once
// The info window: the program's name and version beside its icon. It centres itself, with its
// current size, every time it becomes the active window.
#include "ui/Controls.h"

namespace quib {

class FrmInfo : public Form {
  public:
    explicit FrmInfo(Session& session);

    void Form_Activate() override;
    // It has no close box; a close request from the window manager (Alt+F4) hides it like OK.
    void CloseBoxPressed() override;
    void Command1_Click();

    QLabel* Image1 = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QPushButton* Command1 = nullptr;
};

} // namespace quib
