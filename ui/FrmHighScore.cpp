#include "ui/FrmHighScore.h"

#include "engine/HighScores.h"
#include "engine/Text.h"
#include "logic/RatingWindows.h"
#include "ui/Accessibility.h"
#include "ui/ListBox.h"
#include "ui/RatingDisplay.h"
#include "ui/Session.h"

#include <QIcon>

#include <algorithm>

namespace quib {

namespace {

// The lines of the table as list entries, each converted as it is built: a table of many
// thousand lines is listed at once. Windows-1252 is Latin-1 but for the bytes 0x80 to 0x9F, so a
// line without those goes straight through QString's Latin-1 conversion.
QStringList ListEntries(const GameState& state) {
    QStringList entries;
    ForEachHighScoreLine(state, [&entries](std::string_view line) {
        const bool latin1 = std::none_of(line.begin(), line.end(), [](char c) {
            return static_cast<unsigned char>(c) >= 0x80 && static_cast<unsigned char>(c) < 0xA0;
        });
        entries.append(latin1
                           ? QString::fromLatin1(line.data(), static_cast<qsizetype>(line.size()))
                           : FromUtf8(Cp1252ToUtf8(line)));
    });
    return entries;
}

} // namespace

FrmHighScore::FrmHighScore(Session& session) : Form(session, QStringLiteral("frmHighScore")) {
    SetUpWindow(*this, Description("frmHighScore"));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));

    const MadeControls made = MakeControls(
        this, Description("frmHighScore"),
        [](const logic::Control& c, QWidget* parent) -> QWidget* {
            if (c.kind != logic::ControlKind::List)
                return MakeRatingControl(c, parent);
            QListWidget* list = MakeListBox(parent, FromUtf8(c.name),
                                            QRect(c.rect.left, c.rect.top, c.rect.width,
                                                  c.rect.height),
                                            FromUtf8(c.accessibleName));
            // Every line is one line of text in one font: the list need not measure each of
            // them, which matters for a table of many thousand entries. It measures one sample
            // line, which the delegate makes as wide as the widest line, so none is cut to "…".
            list->setUniformItemSizes(true);
            return list;
        });
    lstHighScore = made.Get<QListWidget>("lstHighScore");
    lineWidth_ = new WidestLineDelegate(lstHighScore);
    lstHighScore->setItemDelegate(lineWidth_);
    imgBild = made.Get<QLabel>("imgBild");
    Label = made.Get<QLabel>("Label");
    cmdLöschen = made.Get<QPushButton>("cmdLöschen");
    cmdOK = made.Get<QPushButton>("cmdOK");

    auto selected = [this] {
        if (refilling_)
            return;
        CurrentFollowsSelection(lstHighScore);
        Guard([this] { lstHighScore_Click(); });
    };
    connect(lstHighScore, &QListWidget::itemSelectionChanged, this, selected);
    connect(lstHighScore, &QListWidget::itemClicked, this, selected);
    connect(cmdLöschen, &QPushButton::clicked, this,
            [this] { Guard([this] { cmdLöschen_Click(); }); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { Guard([this] { cmdOK_Click(); }); });
}

void FrmHighScore::Form_Load() {
    CentreOnScreen();
}

void FrmHighScore::Form_Activate() {
    refilling_ = true;
    lstHighScore->clear();
    refilling_ = false;
    QStringList entries = ListEntries(session_.game.state);
    lineWidth_->Reset();
    lineWidth_->NoteLines(entries, lstHighScore->font());
    refilling_ = true;
    lstHighScore->addItems(entries);
    refilling_ = false;
}

void FrmHighScore::lstHighScore_Click() {
    QListWidgetItem* item = lstHighScore->currentItem();
    if (!item || !item->isSelected())
        return;
    const logic::LineRating shown =
        logic::HighScoreLineRating(session_.game.state, item->text().toStdString());
    switch (shown.kind) {
    case logic::LineRating::Kind::Cleared:
        imgBild->hide();
        SetCaption(Label, QString());
        break;
    case logic::LineRating::Kind::Shown:
        ShowRating(Label, imgBild, shown.rating);
        break;
    case logic::LineRating::Kind::Unchanged:
        break;
    }
    // The keyboard stays on the list: the rating of the selected entry is read there, and
    // announced, as a description change alone is not spoken.
    Describe(lstHighScore, Label->text());
    if (shown.kind == logic::LineRating::Kind::Shown)
        Announce(this, Label->text());
}

void FrmHighScore::cmdLöschen_Click() {
    if (!logic::ClearHighScoreTable(session_.game, session_.messages))
        return;
    SetCaption(Label, FromUtf8(logic::kClearedText));
    imgBild->hide();
    Form_Activate();
}

void FrmHighScore::cmdOK_Click() {
    session_.frmHighScore.Hide();
}

} // namespace quib
