#pragma once
// The start window: the splash picture, and after three seconds the six choices of how a run
// begins. It stays loaded, hidden once the game has begun, until the process ends: its timer
// counts the seconds of the whole run, and unloading it writes the settings record back.
#include "ui/Controls.h"

#include <QTimer>

#include <array>
#include <cstdint>

namespace quib {

class FrmIntro : public Form {
  public:
    explicit FrmIntro(Session& session);

    void Form_Load() override;
    void Form_Unload() override;
    // No control box: the window cannot be closed.
    void CloseBoxPressed() override {}

    void Timer1_Timer();
    void cmdOK_Click();

    // Timer ticks since the load. Only its reaching 3 matters, so it stops there.
    std::int16_t IntroTicks = 0;

    QTimer* Timer1 = nullptr;
    QLabel* imgIntro = nullptr;
    QGroupBox* fraWahl = nullptr;
    std::array<OptionButton*, 6> Opt{};
    QPushButton* cmdOK = nullptr;

    static const char* const kOptionCaptions[6];

  private:
    void HandOverToPersonalData();
};

} // namespace quib
