#pragma once
// The save and load window, in three modes that its opener sets in SaveDialogMode: "SAVE"
// stores the current game, "LOAD" loads a saved game during play, "1LAD" loads one at start-up,
// before the main window has been shown. Each activation adapts captions, prompt and text box
// to the mode and reads the list of saved games afresh. The file work is the save store's.
#include "logic/SaveWindow.h"
#include "ui/Controls.h"

class QListView;

namespace quib {

class SaveNamesModel;
class WidestLineDelegate;

class FrmSAV : public Form {
  public:
    explicit FrmSAV(Session& session);

    void Form_Load() override;
    void Form_Activate() override;
    // The close box, in every mode: the settings are written through the start window and the
    // process ends, without a question.
    void Form_Unload() override;
    void CloseBoxPressed() override;

    // The OK flow: save under the typed name, or load the selected game.
    void cmdOK_Click();
    // A character typed into the text box; Enter (13) runs the OK flow. Returns whether the key
    // was consumed.
    bool txtSAV_KeyPress(int keyAscii);
    void lstSAV_Click();
    void SelectCurrentEntry();
    void cmdLöschen_Click();
    void cmdAllesLöschen_Click();
    void cmdSchliessen_Click();

    QLabel* lblSAV = nullptr;
    QLineEdit* txtSAV = nullptr;
    // Rows are the saved games in slot order, read from the file as they are shown.
    QListView* lstSAV = nullptr;
    QPushButton* cmdOK = nullptr;
    QPushButton* cmdLöschen = nullptr;
    QPushButton* cmdAllesLöschen = nullptr;
    QPushButton* cmdSchliessen = nullptr;

  protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

  private:
    // The row of the selected entry, or -1.
    int SelectedRow() const;
    // ListeAktualisieren into lstSAV. A failure is reported; the list then stays empty.
    void RefreshList();
    // Shows what a step of the window logic did (`typed`: the text box before the step).
    void Finish(const logic::SaveStep& step, const QString& typed);

    // What the window decides, and whether a game has been loaded in this run.
    logic::SaveWindow logic_;

    SaveNamesModel* names_ = nullptr;
    WidestLineDelegate* lineWidth_ = nullptr;
    // Set while the list is refilled, so that only the player's selection fills the text box.
    bool refilling_ = false;
};

} // namespace quib
