#pragma once
// The statistics window: how often the game was started, how many answers were given, and the
// running time in total and per start, kept current by a one-second timer that runs from the
// window's creation to the end of the run, shown or hidden.
#include "ui/Controls.h"

#include <QTimer>

#include <array>

namespace quib {

class FrmStatistik : public Form {
  public:
    explicit FrmStatistik(Session& session);

    void Form_Load() override;
    void Form_Activate() override;
    void Timer1_Timer();
    void cmdOK_Click();

    QLabel *lblAnzahl = nullptr, *lblAntworten = nullptr;
    QLabel *lblSpielzeit = nullptr, *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr,
           *Label4 = nullptr;
    QLabel *lblSekunden = nullptr, *lblMinuten = nullptr, *lblStunden = nullptr,
           *lblTage = nullptr;
    QLabel *lblSekPro = nullptr, *lblMinPro = nullptr, *lblStdPro = nullptr,
           *lblTagePro = nullptr;
    QPushButton* cmdOK = nullptr;
    QTimer* Timer1 = nullptr;
};

} // namespace quib
