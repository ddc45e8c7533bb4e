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
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = true, .sizable = true, .inTaskBar = true});
    setWindowTitle(FromUtf8(logic::kHighScoreTitle));
    setWindowIcon(QIcon(QStringLiteral(":/assets/quibgame-tilted-32.png")));
    SetClientSizeTw(6270, 4695);

    lstHighScore = MakeListBox(this, QStringLiteral("lstHighScore"), QRect(240, 240, 2895, 4155),
                               QStringLiteral("Bestenliste"));
    // Every line is one line of text in one font: the list need not measure each of them,
    // which matters for a table of many thousand entries. It measures one sample line, which
    // the delegate makes as wide as the widest line, so none is cut to "…".
    lstHighScore->setUniformItemSizes(true);
    lineWidth_ = new WidestLineDelegate(lstHighScore);
    lstHighScore->setItemDelegate(lineWidth_);
    imgBild = MakeOwnSizeImage(this, QStringLiteral("imgBild"), QRect(3360, 240, 2655, 2175),
                               QStringLiteral("Bild zur Bewertung"));
    Label = MakeRatingLabel(this, QRect(3360, 2640, 2655, 1215));
    cmdLöschen = MakeButton(this, QStringLiteral("cmdLöschen"), QStringLiteral("&Löschen"),
                            QRect(3360, 4080, 1215, 375), UiFont());
    cmdOK = MakeButton(this, QStringLiteral("cmdOK"), QStringLiteral("&OK"),
                       QRect(4800, 4080, 1215, 375), UiFont(8.25, true));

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

    setTabOrder(lstHighScore, cmdLöschen);
    setTabOrder(cmdLöschen, cmdOK);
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
    // The keyboard stays on the list: the rating of the selected entry is read there.
    Describe(lstHighScore, Label->text());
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
