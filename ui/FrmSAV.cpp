#include "ui/FrmSAV.h"

#include "data/SaveStore.h"
#include "engine/Text.h"
#include "logic/MainMenu.h"
#include "ui/Accessibility.h"
#include "ui/BuiltInImage.h"
#include "ui/FrmMain.h"
#include "ui/ListBox.h"
#include "ui/Session.h"

#include <QAbstractListModel>
#include <QIcon>
#include <QKeyEvent>

#include <algorithm>

namespace quib {

// The saved games' names for lstSAV, read from the header file a block at a time as the list
// shows them, and kept for a few blocks only: a header file of any size makes a list of that many
// rows but holds only the names on screen. The rows are the file's at the last refresh.
class SaveNamesModel : public QAbstractListModel {
  public:
    // Called with each block of names read, so the list can widen its lines to the widest.
    std::function<void(const QStringList&)> onBlockRead;

    using QAbstractListModel::QAbstractListModel;

    void SetNames(const SaveNames& names) {
        beginResetModel();
        names_ = names;
        cache_.clear();
        endResetModel();
    }
    const SaveNames& Names() const { return names_; }

    int rowCount(const QModelIndex& parent = QModelIndex()) const override {
        // The view keeps a few bytes of layout for every row, so a damaged header file of many
        // gigabytes (it costs nothing on disk when sparse) would take the memory of the whole
        // machine. Games past the first eight million (a file of over 2 GB) are not listed; they
        // stay in the file, and saving still checks its names against all of them.
        constexpr std::int64_t kMaxRows = 8'000'000;
        return parent.isValid() ? 0 : static_cast<int>(std::min(names_.Count(), kMaxRows));
    }

    QVariant data(const QModelIndex& index, int role) const override {
        if (!index.isValid() || index.row() >= rowCount() ||
            (role != Qt::DisplayRole && role != Qt::AccessibleTextRole))
            return {};
        return Text(index.row());
    }

    QString Text(int row) const {
        const std::int64_t block = row / kBlock;
        auto found = std::find_if(cache_.begin(), cache_.end(),
                                  [block](const Block& b) { return b.first == block; });
        if (found == cache_.end()) {
            if (cache_.size() >= kCachedBlocks)
                cache_.erase(cache_.begin());
            cache_.push_back({block, ReadBlock(block)});
            found = std::prev(cache_.end());
            if (onBlockRead)
                onBlockRead(found->second);
        }
        const qsizetype at = row - block * kBlock;
        return at < found->second.size() ? found->second[at] : QString();
    }

  private:
    static constexpr std::int64_t kBlock = 256;
    static constexpr std::size_t kCachedBlocks = 16;
    using Block = std::pair<std::int64_t, QStringList>;

    QStringList ReadBlock(std::int64_t block) const {
        QStringList lines;
        try {
            for (const std::string& name : names_.Read(block * kBlock, kBlock))
                lines.append(FromUtf8(name));
        } catch (const FileError&) {
            // The file went away or became unreadable since the list was read: its rows stay
            // blank until the next refresh, which reports the failure.
        }
        return lines;
    }

    SaveNames names_;
    mutable std::vector<Block> cache_;
};

namespace {

// The save store's list port on the window's list model.
class ListModelPort : public SaveListPort {
  public:
    explicit ListModelPort(SaveNamesModel* model) : model_(model) {}
    void Clear() override { model_->SetNames(SaveNames()); }
    // The names come through Fill, all at once.
    void Add(const std::string&) override {}
    void Fill(const SaveNames& names) override { model_->SetNames(names); }

  private:
    SaveNamesModel* model_;
};

} // namespace

FrmSAV::FrmSAV(Session& session)
    : Form(session, QStringLiteral("frmSAV")), logic_(session.game) {
    SetUpWindow(*this, Description("frmSAV"));
    setWindowIcon(ProgramIcon());

    const MadeControls made = MakeControls(
        this, Description("frmSAV"), [](const logic::Control& c, QWidget* parent) -> QWidget* {
            if (c.kind != logic::ControlKind::List)
                return nullptr;
            return MakeListView(parent, FromUtf8(c.name),
                                QRect(c.rect.left, c.rect.top, c.rect.width, c.rect.height),
                                FromUtf8(c.accessibleName));
        });
    lblSAV = made.Get<QLabel>("lblSAV");
    txtSAV = made.Get<QLineEdit>("txtSAV");
    txtSAV->installEventFilter(this);
    lstSAV = made.Get<QListView>("lstSAV");
    // Every row is one line in one font: the list measures one sample line instead of every
    // row, and the delegate widens that sample to the widest name read so far.
    names_ = new SaveNamesModel(this);
    lineWidth_ = new WidestLineDelegate(lstSAV);
    lstSAV->setUniformItemSizes(true);
    lstSAV->setItemDelegate(lineWidth_);
    lstSAV->setModel(names_);
    names_->onBlockRead = [this](const QStringList& lines) {
        // Laid out again after the current paint, not inside it.
        if (lineWidth_->NoteLines(lines, lstSAV->font()))
            emit lineWidth_->sizeHintChanged(QModelIndex());
    };
    cmdOK = made.Get<QPushButton>("cmdOK");
    cmdLöschen = made.Get<QPushButton>("cmdLöschen");
    cmdAllesLöschen = made.Get<QPushButton>("cmdAllesLöschen");
    cmdSchliessen = made.Get<QPushButton>("cmdSchliessen");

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
    connect(lstSAV->selectionModel(), &QItemSelectionModel::selectionChanged, this, selected);
    connect(lstSAV, &QListView::clicked, this, selected);
}

void FrmSAV::Form_Load() {
    CentreOnScreen();
}

void FrmSAV::Form_Activate() {
    const logic::SaveWindowLook look = logic_.Activate();
    if (look.disableClose)
        cmdSchliessen->setEnabled(false);
    refilling_ = true;
    ListModelPort(names_).Clear();
    refilling_ = false;
    txtSAV->clear();
    Describe(txtSAV, QString());
    Describe(cmdSchliessen, QString());
    if (look.mode != logic::SaveMode::Unknown) {
        // Both modes have the same title; screen readers tell them apart by the name.
        setAccessibleName(QString::fromStdString(look.accessibleName));
        cmdOK->setText(QString::fromStdString(look.okCaption));
        SetCaption(lblSAV, QString::fromStdString(look.prompt));
        txtSAV->setReadOnly(look.textReadOnly);
    }
    RefreshList();
    // Saving starts with typing a name, loading with picking a game.
    if (look.focus == "txtSAV") {
        txtSAV->setFocus();
    } else if (look.focus == "lstSAV") {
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
    const QModelIndex current = selection->currentIndex();
    const int row = logic::SaveWindow::FirstSelection(model->rowCount(),
                                                      current.isValid() ? current.row() : -1);
    selection->setCurrentIndex(model->index(row, 0), QItemSelectionModel::ClearAndSelect);
}

void FrmSAV::RefreshList() {
    refilling_ = true;
    lineWidth_->Reset();
    ListModelPort port(names_);
    logic_.RefreshList(port, session_.messages);
    refilling_ = false;
}

void FrmSAV::Finish(const logic::SaveStep& step, const QString& typed) {
    if (step.clearText)
        txtSAV->clear();
    // Nothing on the screen moves where the keyboard is: a screen reader is told here.
    if (step.saved) {
        const QString saved = QStringLiteral("Gespeichert: ") + typed.trimmed();
        Describe(txtSAV, saved);
        // The description change alone is not spoken.
        Announce(this, saved);
    }
    if (step.loaded) {
        cmdSchliessen->setEnabled(true);
        Describe(cmdSchliessen, QStringLiteral("Spiel geladen"));
    }
    if (step.refreshList)
        RefreshList();
    // After a load the next step is back to the game: Enter or Space on "Schliessen".
    if (step.loaded)
        cmdSchliessen->setFocus();
}

void FrmSAV::cmdOK_Click() {
    const QString typed = txtSAV->text();
    const logic::SaveStep step = logic_.Ok(
        typed.toStdString(), SelectedRow(), names_->Names(),
        [this]() -> MainView& { return session_.frmMain.Load(); }, session_.messages);
    Finish(step, typed);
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

int FrmSAV::SelectedRow() const {
    const QModelIndex current = lstSAV->currentIndex();
    return current.isValid() && lstSAV->selectionModel()->isSelected(current) ? current.row() : -1;
}

void FrmSAV::lstSAV_Click() {
    const int row = SelectedRow();
    if (row < 0)
        return;
    txtSAV->setText(
        QString::fromStdString(logic::SaveWindow::EntryText(names_->Text(row).toStdString())));
}

void FrmSAV::cmdLöschen_Click() {
    const int row = SelectedRow();
    const std::string entry = row >= 0 ? names_->Text(row).toStdString() : std::string();
    const int listed = names_->rowCount();
    Finish(logic_.Delete(row, entry, session_.messages), QString());
    // Nothing on the screen moves where the keyboard is: a screen reader is told here.
    if (names_->rowCount() < listed)
        Announce(this, QStringLiteral("Gelöscht: ") + QString::fromStdString(entry).trimmed());
}

void FrmSAV::cmdAllesLöschen_Click() {
    Finish(logic_.DeleteAll(names_->rowCount(), session_.messages), QString());
}

void FrmSAV::cmdSchliessen_Click() {
    session_.Apply(logic::SaveWindow::Close());
}

void FrmSAV::Form_Unload() {
    session_.OrdinaryEnd();
}

void FrmSAV::CloseBoxPressed() {
    // The process ends here, so the window itself is not discarded first.
    Guard([this] { Form_Unload(); });
}

} // namespace quib
