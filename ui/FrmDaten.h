#pragma once
// The personal data window: the player's name, and three joke boxes that show a prepared text
// one character per key, whatever the player types.
#include "ui/Controls.h"

namespace quib {

class FrmDaten : public Form {
  public:
    explicit FrmDaten(Session& session);

    void Form_Load() override;
    // No title bar and no control box: the window is left by its OK button only.
    void CloseBoxPressed() override {}

    void txtGrösse_Change();
    void txtHaarfarbe_Change();
    void txtAugenfarbe_Change();
    void Command1_Click();
    void Command2_Click();

    // The prepared heights, entries 1 to 4 (UTF-8).
    static const char* const kHeights[4];

    QString FakeHeight, FakeHairColour, FakeEyeColour;

    QLabel *Label1 = nullptr, *Label2 = nullptr, *Label3 = nullptr, *Label4 = nullptr,
           *Label5 = nullptr, *Label6 = nullptr, *Label7 = nullptr;
    QLineEdit *txtName = nullptr, *txtGrösse = nullptr, *txtHaarfarbe = nullptr,
              *txtAugenfarbe = nullptr;
    QPushButton *Command1 = nullptr, *Command2 = nullptr;

  private:
    // Shows as many characters of the prepared text as the box holds, caret at the end.
    static void ApplyChangeRule(QLineEdit* box, const QString& prepared);
};

} // namespace quib
