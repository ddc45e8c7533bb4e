#pragma once
// The high-score window: the table grouped by score, rebuilt on every activation; a click on a
// line shows the rating of its score; the table can be cleared.
#include "ui/Controls.h"

namespace quib {

class WidestLineDelegate;

class FrmHighScore : public Form {
  public:
    explicit FrmHighScore(Session& session);

    void Form_Load() override;
    void Form_Activate() override;
    void lstHighScore_Click();
    void cmdLöschen_Click();
    void cmdOK_Click();

    QListWidget* lstHighScore = nullptr;
    QLabel* imgBild = nullptr;
    QLabel* Label = nullptr;
    QPushButton* cmdLöschen = nullptr;
    QPushButton* cmdOK = nullptr;

  private:
    // Widens the one line the list measures to the widest line of the table.
    WidestLineDelegate* lineWidth_ = nullptr;
    // Set while the list is refilled, so that only the player's selection counts as a click.
    bool refilling_ = false;
};

} // namespace quib
