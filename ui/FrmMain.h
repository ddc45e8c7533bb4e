#pragma once
// The main window: the question with its picture or the inventory, the four answers, level and
// IQ, the answer button, and the menus. It is the display port of the rules (MainView), and
// whenever it becomes the active window it hides the secondary windows.
#include "engine/MainView.h"
#include "logic/MainMenu.h"
#include "ui/Controls.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>

#include <array>

namespace quib {

class FrmMain : public Form, public MainView {
  public:
    explicit FrmMain(Session& session);

    QWidget* Client() override { return client_; }

    void Form_Load() override;
    void Form_Activate() override;
    // Closing the window: the settings are written through the start window and the process
    // ends, without a question.
    void Form_Unload() override;
    void CloseBoxPressed() override;

    void cmdAntworten_Click();
    void Opt_Click(int index);
    void Option1_Click();
    void Option2_Click();
    void HideInventoryRows(bool hidden);

    // MainView
    void SetQuestionText(const std::string& text) override;
    PictureLoadResult LoadPicture(const std::filesystem::path& file) override;
    void SetPictureVisible(bool visible) override;
    void SetNoPictureNoticeVisible(bool visible) override;
    void SetAnswerCaption(int option, const std::string& caption) override;
    void SetAnswerVisible(int option, bool visible) override;
    void SetAnswerSelected(int option, bool selected) override;
    int SelectedAnswer() const override;
    void SetLevelLabel(const std::string& text) override;
    void SetIQLabel(const std::string& text) override;
    void ClearInventoryList() override;
    void AddInventoryLine(const std::string& line) override;
    void ShowPictureView() override;
    void FocusAnswerButton() override;

    QLabel* imgBild = nullptr;
    QListWidget* lstGegenstände = nullptr;
    QLabel* lblKeinBild = nullptr;
    QLabel *Label1 = nullptr, *lblLevel = nullptr, *Label2 = nullptr, *lblIQ = nullptr;
    QGroupBox* Frame3 = nullptr;
    OptionButton *Option1 = nullptr, *Option2 = nullptr;
    QGroupBox* Frame2 = nullptr;
    QLabel* lblFrage = nullptr;
    QGroupBox* Frame1 = nullptr;
    std::array<OptionButton*, 4> Opt{};
    QPushButton* cmdAntworten = nullptr;
    QCheckBox* chkKlick = nullptr;

    QMenuBar* menuBar = nullptr;
    QMenu *mnuDatei = nullptr, *mnuOptionen = nullptr, *mnuHilfe = nullptr;
    QAction *mnuDateiNeu = nullptr, *mnuDateiTrennung2 = nullptr, *mnuDateiLaden = nullptr,
            *mnuDateiSichern = nullptr, *mnuDateiTrennung1 = nullptr, *mnuDateiBeenden = nullptr;
    QAction *mnuOptionenHighscore = nullptr, *mnuBewertung = nullptr, *mnuOptStatistik = nullptr;
    QAction *mnuHilfeSpielbeschreibung = nullptr, *mnuHilfeTrennlinie = nullptr,
            *mnuHilfeInfo = nullptr;

  private:
    void CreateControls();
    // The menus as the window logic lists them, with the same names.
    void CreateMenus();
    // A command of the menu, decided by the window logic.
    void RunCommand(logic::MenuCommand command);
    void WireEvents();
    bool eventFilter(QObject* watched, QEvent* e) override;

    QWidget* client_ = nullptr;
    // Set when the keyboard has just moved to "Antworten" for an answer (its shortcut, or the
    // rules after a click on an answer): the screen reader reads the new question with the
    // focus then, and it is not announced a second time.
    bool questionToldByFocus_ = false;
    // Set while the rules change the answer options, so that only the player's selection
    // counts as a click on an answer.
    bool settingAnswers_ = false;
};

} // namespace quib
