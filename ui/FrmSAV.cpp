#include "ui/FrmSAV.h"

#include "data/SaveStore.h"
#include "engine/Text.h"
#include "ui/Accessibility.h"
#include "ui/FrmMain.h"
#include "ui/ListBox.h"
#include "ui/Session.h"

#include <QIcon>
#include <QKeyEvent>

namespace quib {

namespace {

constexpr const char* kSavePrompt = "Gib eine Bezeichnung für das zu speichernde Spiel ein:";
constexpr const char* kLoadPrompt = "Wähle ein zu ladendes Spiel:";

// The save store's list port on the window's list box.
class ListBoxPort : public SaveListPort {
  public:
    explicit ListBoxPort(QListWidget* list) : list_(list) {}
    void Clear() override {
        list_->clear();
        lines_.clear();
    }
    void Add(const std::string& utf8) override { lines_.append(FromUtf8(utf8)); }
    // One insertion for all names.
    void Flush() { list_->addItems(lines_); }

  private:
    QListWidget* list_;
    QStringList lines_;
};

std::string TrimmedUtf8(const QString& text) {
    return Trim(text.toStdString());
}

} // namespace

FrmSAV::FrmSAV(Session& session) : Form(session, QStringLiteral("frmSAV")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = false, .sizable = true, .inTaskBar = true});
    setWindowTitle(QStringLiteral("QuibGame "));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-32.png")));
    SetClientSizeTw(7485, 4560);

    const QFont bold = UiFont(8.25, true);
    lblSAV = MakeLabel(this, QStringLiteral("lblSAV"), QStringLiteral("lblSAV"),
                       QRect(240, 240, 570, 195), bold, true);
    txtSAV = MakeTextBox(this, QStringLiteral("txtSAV"), QRect(240, 600, 6975, 285), UiFont());
    txtSAV->setMaxLength(100);
    txtSAV->setAccessibleName(QStringLiteral("Bezeichnung des Spiels"));
    lblSAV->setBuddy(txtSAV);
    txtSAV->installEventFilter(this);
    lstSAV = MakeListBox(this, QStringLiteral("lstSAV"), QRect(240, 1080, 6975, 2595),
                         QStringLiteral("Gespeicherte Spiele"));
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                       QRect(240, 3960, 1455, 375), bold);
    cmdLöschen = MakeButton(this, QStringLiteral("cmdLöschen"), QStringLiteral("&Eintrag löschen"),
                            QRect(2040, 3960, 1455, 375), UiFont());
    cmdAllesLöschen =
        MakeButton(this, QStringLiteral("cmdAllesLöschen"), QStringLiteral("&Alle löschen"),
                   QRect(3840, 3960, 1455, 375), UiFont());
    cmdSchliessen = MakeButton(this, QStringLiteral("cmdSchliessen"), QStringLiteral("Schliessen"),
                               QRect(5760, 3960, 1455, 375), UiFont());

    auto on = [this](QPushButton* button, void (FrmSAV::*routine)()) {
        connect(button, &QPushButton::clicked, this,
                [this, routine] { Guard([this, routine] { (this->*routine)(); }); });
    };
    on(cmdOK, &FrmSAV::cmdOK_Click);
    on(cmdLöschen, &FrmSAV::cmdLöschen_Click);
    on(cmdAllesLöschen, &FrmSAV::cmdAllesLöschen_Click);
    on(cmdSchliessen, &FrmSAV::cmdSchliessen_Click);
    // A selection by mouse or keyboard; a click on the entry that is already selected puts its
    // name into the box again.
    auto selected = [this] {
        if (refilling_)
            return;
        CurrentFollowsSelection(lstSAV);
        Guard([this] { lstSAV_Click(); });
    };
    connect(lstSAV, &QListWidget::itemSelectionChanged, this, selected);
    connect(lstSAV, &QListWidget::itemClicked, this, selected);

    setTabOrder(cmdOK, lstSAV);
    setTabOrder(lstSAV, txtSAV);
    setTabOrder(txtSAV, cmdSchliessen);
    setTabOrder(cmdSchliessen, cmdLöschen);
    setTabOrder(cmdLöschen, cmdAllesLöschen);
}

void FrmSAV::Form_Load() {
    CentreOnScreen();
}

bool FrmSAV::SaveMode() const {
    return session_.game.state.SaveDialogMode.Str() == "SAVE";
}

bool FrmSAV::LoadMode() const {
    const std::string mode = session_.game.state.SaveDialogMode.Str();
    return mode == "LOAD" || mode == "1LAD";
}

void FrmSAV::Form_Activate() {
    // At start-up there is no game to go back to until one has been loaded.
    if (session_.game.state.SaveDialogMode.Str() == "1LAD" && !gameLoaded_)
        cmdSchliessen->setEnabled(false);
    refilling_ = true;
    lstSAV->clear();
    refilling_ = false;
    txtSAV->clear();
    Describe(txtSAV, QString());
    Describe(cmdSchliessen, QString());
    // Both modes have the same title; screen readers tell them apart by the name.
    if (SaveMode())
        setAccessibleName(QStringLiteral("QuibGame - Spiel speichern"));
    else if (LoadMode())
        setAccessibleName(QStringLiteral("QuibGame - Spiel laden"));
    if (SaveMode()) {
        cmdOK->setText(QStringLiteral("&Speichern"));
        SetCaption(lblSAV, QString::fromUtf8(kSavePrompt));
        txtSAV->setReadOnly(false);
    } else if (LoadMode()) {
        cmdOK->setText(QStringLiteral("&Laden"));
        SetCaption(lblSAV, QString::fromUtf8(kLoadPrompt));
        txtSAV->setReadOnly(true);
    }
    RefreshList();
    // Saving starts with typing a name, loading with picking a game.
    if (SaveMode()) {
        txtSAV->setFocus();
    } else if (LoadMode()) {
        lstSAV->setFocus();
        // The entry that has the keyboard is the selected one, as a screen reader tells it:
        // "Laden" then loads it rather than doing nothing.
        SelectCurrentEntry();
    }
}

void FrmSAV::SelectCurrentEntry() {
    QItemSelectionModel* selection = lstSAV->selectionModel();
    QAbstractItemModel* model = lstSAV->model();
    if (!selection || !model || model->rowCount() == 0 || selection->hasSelection())
        return;
    QModelIndex current = selection->currentIndex();
    if (!current.isValid())
        current = model->index(0, 0);
    selection->setCurrentIndex(current, QItemSelectionModel::ClearAndSelect);
}

void FrmSAV::RefreshList() {
    refilling_ = true;
    ListBoxPort port(lstSAV);
    Attempt("Die gespeicherten Spiele konnten nicht gelesen werden.", [&] {
        ListeAktualisieren(session_.game.state, port);
        port.Flush();
    });
    refilling_ = false;
}

bool FrmSAV::Attempt(const char* what, const std::function<void()>& step) {
    try {
        step();
        return true;
    } catch (const FileError& e) {
        session_.ReportFileError(e, what);
        return false;
    }
}

void FrmSAV::cmdOK_Click() {
    if (TrimmedUtf8(txtSAV->text()).empty())
        return;
    GameState& state = session_.game.state;
    bool loaded = false;
    if (SaveMode()) {
        std::vector<std::string> entries;
        entries.reserve(static_cast<std::size_t>(lstSAV->count()));
        for (int i = 0; i < lstSAV->count(); ++i)
            entries.push_back(lstSAV->item(i)->text().toStdString());
        bool saved = false;
        Attempt("Das Spiel konnte nicht gespeichert werden. Die gespeicherten Spiele sind "
                "unverändert.",
                [&] {
                    saved =
                        SaveGame(state, txtSAV->text().toStdString(), entries, session_.messages);
                });
        // Nothing on the screen moves where the keyboard is: a screen reader is told here.
        if (saved)
            Describe(txtSAV, QStringLiteral("Gespeichert: ") + txtSAV->text().trimmed());
    } else if (LoadMode()) {
        txtSAV->clear();
        const int row = lstSAV->currentRow();
        // The text box is only filled by selecting an entry, so one is selected here.
        if (row >= 0) {
            FrmMain& main = session_.frmMain.Load();
            Attempt("Das Spiel konnte nicht geladen werden.",
                    [&] { loaded = LoadGame(state, row + 1, main); });
            if (loaded) {
                gameLoaded_ = true;
                cmdSchliessen->setEnabled(true);
                Describe(cmdSchliessen, QStringLiteral("Spiel geladen"));
            }
        }
    }
    RefreshList();
    // After a load the next step is back to the game: Enter or Space on "Schliessen".
    if (loaded)
        cmdSchliessen->setFocus();
}

bool FrmSAV::txtSAV_KeyPress(int keyAscii) {
    if (keyAscii != 13)
        return false;
    cmdOK_Click();
    return true;
}

bool FrmSAV::eventFilter(QObject* watched, QEvent* e) {
    if (watched == txtSAV && e->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(e)->key();
        // Consumed, also while the box is locked: the box receives no character.
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            Guard([this] { txtSAV_KeyPress(13); });
            return true;
        }
    }
    return Form::eventFilter(watched, e);
}

void FrmSAV::lstSAV_Click() {
    QListWidgetItem* item = lstSAV->currentItem();
    if (!item || !item->isSelected())
        return;
    txtSAV->setText(QString::fromStdString(TrimmedUtf8(item->text())));
}

void FrmSAV::cmdLöschen_Click() {
    txtSAV->clear();
    QListWidgetItem* item = lstSAV->currentItem();
    if (item && item->isSelected() && !TrimmedUtf8(item->text()).empty()) {
        const int slot = lstSAV->row(item) + 1;
        Attempt("Das Spiel konnte nicht gelöscht werden. Die gespeicherten Spiele sind unverändert.",
                [&] { DeleteGame(session_.game.state, slot); });
    }
    RefreshList();
}

void FrmSAV::cmdAllesLöschen_Click() {
    if (lstSAV->count() == 0)
        return;
    txtSAV->clear();
    Attempt("Die gespeicherten Spiele konnten nicht gelöscht werden.",
            [&] { DeleteAllGames(session_.game.state); });
    RefreshList();
}

void FrmSAV::cmdSchliessen_Click() {
    session_.frmSAV.Hide();
    session_.frmMain.Show();
}

void FrmSAV::Form_Unload() {
    session_.OrdinaryEnd();
}

void FrmSAV::CloseBoxPressed() {
    // The process ends here, so the window itself is not discarded first.
    Guard([this] { Form_Unload(); });
}

} // namespace quib
