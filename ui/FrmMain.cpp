#include "ui/FrmMain.h"

#include "engine/Answering.h"
#include "engine/Level.h"
#include "logic/MainMenu.h"
#include "ui/Accessibility.h"
#include "ui/BuiltInImage.h"
#include "ui/FrmBewertung.h"
#include "ui/FrmHelp.h"
#include "ui/FrmHighScore.h"
#include "ui/FrmInfo.h"
#include "ui/FrmIntro.h"
#include "ui/FrmSAV.h"
#include "ui/FrmStatistik.h"
#include "ui/QtPorts.h"
#include "ui/Session.h"

#include <QIcon>
#include <QVBoxLayout>

namespace quib {

FrmMain::FrmMain(Session& session) : Form(session, QStringLiteral("frmMain")) {
    SetFrameStyle(
        {.titleBar = true, .closeBox = true, .minMax = false, .sizable = true, .inTaskBar = true});
    setWindowTitle(FromUtf8(logic::kMainTitle));
    setWindowIcon(ProgramIcon());

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    menuBar = new QMenuBar(this);
    menuBar->setObjectName(QStringLiteral("menuBar"));
    layout->setMenuBar(menuBar);
    client_ = new QWidget(this);
    client_->setObjectName(QStringLiteral("client"));
    // The client area keeps at least its designed size; the controls keep their places when
    // the window grows.
    client_->setMinimumSize(TwSize(8985, 6450));
    layout->addWidget(client_);

    CreateControls();
    CreateMenus();
    WireEvents();
}

void FrmMain::CreateControls() {
    QWidget* c = client_;
    // Stacking from the bottom: picture, no-picture notice, inventory list over both.
    imgBild = MakeImage(c, QStringLiteral("imgBild"), QRect(240, 120, 6495, 3015), true);
    lblKeinBild = MakeLabel(c, QStringLiteral("lblKeinBild"),
                            QStringLiteral("Fehler: Es konnte kein Bild gefunden werden"),
                            QRect(480, 480, 3930, 195), UiFont(8.25, true, true), true);
    lblKeinBild->setAutoFillBackground(true); // readable over the last picture
    lblKeinBild->hide();
    lstGegenstände = new QListWidget(c);
    lstGegenstände->setObjectName(QStringLiteral("lstGegenstände"));
    lstGegenstände->setGeometry(TwRect(240, 120, 6495, 2985));
    lstGegenstände->hide();

    Label1 = MakeLabel(c, QStringLiteral("Label1"), QStringLiteral("Level:"),
                       QRect(6960, 240, 540, 195), UiFont(8.25, true), true);
    lblLevel = MakeLabel(c, QStringLiteral("lblLevel"), QStringLiteral("lblLevel"),
                         QRect(7680, 240, 855, 255), UiFont(), false);
    // Level and IQ are read with their captions, which are separate labels on the screen.
    MakeReadable(lblLevel, QStringLiteral("Level: lblLevel"));
    Label2 = MakeLabel(c, QStringLiteral("Label2"), QStringLiteral("IQ:"),
                       QRect(6960, 600, 270, 195), UiFont(8.25, true), true);
    lblIQ = MakeLabel(c, QStringLiteral("lblIQ"), QStringLiteral("lblIQ"),
                      QRect(7680, 600, 735, 255), UiFont(), false);
    MakeReadable(lblIQ, QStringLiteral("IQ: lblIQ"));

    Frame3 =
        MakeFrame(c, QStringLiteral("Frame3"), QString(), QRect(6960, 1920, 1815, 975), UiFont());
    Option1 = MakeOption(Frame3, QStringLiteral("Option1"), QStringLiteral("Bild"),
                         QRect(240, 240, 1455, 255), UiFont());
    Option2 = MakeOption(Frame3, QStringLiteral("Option2"), QStringLiteral("Gegenstände"),
                         QRect(240, 600, 1455, 255), UiFont());
    Option1->setChecked(true);

    Frame2 = MakeFrame(c, QStringLiteral("Frame2"), QString(), QRect(240, 3120, 8535, 975),
                       UiFont(8.25, true));
    lblFrage = MakeLabel(Frame2, QStringLiteral("lblFrage"), QStringLiteral("lblFrage"),
                         QRect(120, 240, 8295, 615), UiFont(), false);
    lblFrage->setWordWrap(true);
    FitCaptionToSize(lblFrage);
    MakeReadable(lblFrage, QString());

    Frame1 = MakeFrame(c, QStringLiteral("Frame1"), QStringLiteral("Deine \"schlaue\" Antwort:"),
                       QRect(240, 4200, 6495, 1935), UiFont(8.25, true));
    for (int i = 0; i < 4; ++i)
        // 330 twips high instead of 195, centred on the same line, so that an answer of up to
        // 100 characters has room for a second line in the wider desktop font.
        Opt[i] = MakeOption(Frame1, QStringLiteral("Opt%1").arg(i), QString(),
                            QRect(240, 292 + 360 * i, 6135, 330), UiFont());

    cmdAntworten = MakeButton(c, QStringLiteral("cmdAntworten"), QStringLiteral("&Antworten"),
                              QRect(6960, 5280, 1815, 375), UiFont(8.25, true));
    // Reaches to the client area's right edge (2025 twips, not 1815), so that the caption is
    // not cut off in the wider desktop font.
    chkKlick = MakeCheck(c, QStringLiteral("chkKlick"), QStringLiteral("Mit Klick antworten"),
                         QRect(6960, 5880, 2025, 255), UiFont());

    // Screen readers read the controls in the order of the widget stack: the question, the
    // answers and how to give one first, then level, IQ, the view switch and the picture. The
    // controls moved to the bottom of the stack overlap none of the others.
    for (QWidget* w : {static_cast<QWidget*>(chkKlick), static_cast<QWidget*>(cmdAntworten),
                       static_cast<QWidget*>(Frame1), static_cast<QWidget*>(Frame2)})
        w->lower();

    setTabOrder(Opt[0], Opt[1]);
    setTabOrder(Opt[1], Opt[2]);
    setTabOrder(Opt[2], Opt[3]);
    setTabOrder(Opt[3], cmdAntworten);
    setTabOrder(cmdAntworten, chkKlick);
    setTabOrder(chkKlick, lstGegenstände);
    setTabOrder(lstGegenstände, Option1);
    setTabOrder(Option1, Option2);
}

void FrmMain::CreateMenus() {
    auto text = [](std::string_view t) {
        return QString::fromUtf8(t.data(), static_cast<qsizetype>(t.size()));
    };
    for (const logic::Menu& menu : logic::MenuBar()) {
        QMenu* qmenu = menuBar->addMenu(text(menu.caption));
        qmenu->setObjectName(text(menu.name));
        for (const logic::MenuEntry& entry : menu.entries) {
            QAction* action =
                entry.command ? qmenu->addAction(text(entry.caption)) : qmenu->addSeparator();
            action->setObjectName(text(entry.name));
            if (!entry.key.empty())
                action->setShortcut(QKeySequence(text(entry.key)));
        }
    }
    auto menu = [this](const char* name) {
        return menuBar->findChild<QMenu*>(QString::fromUtf8(name), Qt::FindDirectChildrenOnly);
    };
    auto action = [this](const char* name) {
        return menuBar->findChild<QAction*>(QString::fromUtf8(name));
    };
    mnuDatei = menu("mnuDatei");
    mnuOptionen = menu("mnuOptionen");
    mnuHilfe = menu("mnuHilfe");
    mnuDateiNeu = action("mnuDateiNeu");
    mnuDateiTrennung2 = action("mnuDateiTrennung2");
    mnuDateiLaden = action("mnuDateiLaden");
    mnuDateiSichern = action("mnuDateiSichern");
    mnuDateiTrennung1 = action("mnuDateiTrennung1");
    mnuDateiBeenden = action("mnuDateiBeenden");
    mnuOptionenHighscore = action("mnuOptionenHighscore");
    mnuBewertung = action("mnuBewertung");
    mnuOptStatistik = action("mnuOptStatistik");
    mnuHilfeSpielbeschreibung = action("mnuHilfeSpielbeschreibung");
    mnuHilfeTrennlinie = action("mnuHilfeTrennlinie");
    mnuHilfeInfo = action("mnuHilfeInfo");
}

void FrmMain::WireEvents() {
    auto on = [this](auto* sender, auto signal, void (FrmMain::*routine)()) {
        connect(sender, signal, this,
                [this, routine] { Guard([this, routine] { (this->*routine)(); }); });
    };
    on(cmdAntworten, &QPushButton::clicked, &FrmMain::cmdAntworten_Click);
    // On every change of the view switch, not only on clicks: the toggle action of a screen
    // reader switches it without a click.
    connect(Option1, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Guard([this] { Option1_Click(); });
    });
    connect(Option2, &QRadioButton::toggled, this, [this](bool on) {
        if (on)
            Guard([this] { Option2_Click(); });
    });
    for (int i = 0; i < 4; ++i) {
        // A selection by the player, with the mouse or the arrow keys.
        connect(Opt[i], &QRadioButton::toggled, this, [this, i](bool on) {
            if (on && !settingAnswers_)
                Guard([this, i] { Opt_Click(i); });
        });
    }
    on(mnuDateiNeu, &QAction::triggered, &FrmMain::mnuDateiNeu_Click);
    on(mnuDateiLaden, &QAction::triggered, &FrmMain::mnuDateiLaden_Click);
    on(mnuDateiSichern, &QAction::triggered, &FrmMain::mnuDateiSichern_Click);
    on(mnuDateiBeenden, &QAction::triggered, &FrmMain::mnuDateiBeenden_Click);
    on(mnuOptionenHighscore, &QAction::triggered, &FrmMain::mnuOptionenHighscore_Click);
    on(mnuBewertung, &QAction::triggered, &FrmMain::mnuBewertung_Click);
    on(mnuOptStatistik, &QAction::triggered, &FrmMain::mnuOptStatistik_Click);
    on(mnuHilfeSpielbeschreibung, &QAction::triggered, &FrmMain::mnuHilfeSpielbeschreibung_Click);
    on(mnuHilfeInfo, &QAction::triggered, &FrmMain::mnuHilfeInfo_Click);
}

void FrmMain::Form_Load() {
    // The outer size includes the frame, as far as the window manager's frame is known; the
    // client area does not shrink below its designed size.
    layout()->activate();
    SetOuterSize(TwSize(9105, 7140));
    CentreOnScreen();
    FillInForm(session_.game.state, *this);
    FillInList(session_.game.state, *this);
    // Keyboard players start on the answers, which come first in the tab order; without this
    // the first focusable control would be the view switch.
    for (OptionButton* option : Opt) {
        if (!option->isHidden()) {
            option->setFocus();
            break;
        }
    }
}

void FrmMain::Form_Activate() {
    session_.Apply(logic::MainActivated());
}

void FrmMain::Form_Unload() {
    session_.OrdinaryEnd();
}

void FrmMain::CloseBoxPressed() {
    // The process ends here, so the window itself is not discarded first.
    Guard([this] { Form_Unload(); });
}

void FrmMain::cmdAntworten_Click() {
    AnswerQuestion(session_.game, *this, session_.messages);
}

void FrmMain::Opt_Click(int) {
    if (chkKlick->isChecked())
        AnswerQuestion(session_.game, *this, session_.messages);
}

void FrmMain::Option1_Click() {
    Option1->setChecked(true);
    lstGegenstände->hide();
    HideInventoryRows(true);
    imgBild->show();
}

void FrmMain::Option2_Click() {
    HideInventoryRows(false);
    lstGegenstände->show();
    imgBild->hide();
}

void FrmMain::HideInventoryRows(bool hidden) {
    // Qt reports the entries of a hidden list as showing; a hidden row is not.
    for (int row = 0; row < lstGegenstände->count(); ++row)
        lstGegenstände->setRowHidden(row, hidden);
}

void FrmMain::RunCommand(logic::MenuCommand command) {
    session_.Apply(logic::RunMenuCommand(session_.game, command, *this, session_.messages));
}

void FrmMain::mnuDateiNeu_Click() {
    RunCommand(logic::MenuCommand::NewGame);
}
void FrmMain::mnuDateiLaden_Click() {
    RunCommand(logic::MenuCommand::Load);
}
void FrmMain::mnuDateiSichern_Click() {
    RunCommand(logic::MenuCommand::Save);
}
void FrmMain::mnuDateiBeenden_Click() {
    RunCommand(logic::MenuCommand::Quit);
}
void FrmMain::mnuOptionenHighscore_Click() {
    RunCommand(logic::MenuCommand::HighScore);
}
void FrmMain::mnuBewertung_Click() {
    RunCommand(logic::MenuCommand::Rating);
}
void FrmMain::mnuOptStatistik_Click() {
    RunCommand(logic::MenuCommand::Statistics);
}
void FrmMain::mnuHilfeSpielbeschreibung_Click() {
    RunCommand(logic::MenuCommand::Instructions);
}
void FrmMain::mnuHilfeInfo_Click() {
    RunCommand(logic::MenuCommand::Info);
}

void FrmMain::SetQuestionText(const std::string& text) {
    const QString question = FromUtf8(text);
    SetCaption(lblFrage, question);
    // The record's trailing blanks are not read.
    const QString told = question.trimmed();
    // The keyboard is on an answer or on "Antworten", never on the question: the question is
    // their description, read when the focus lands on them, and a change of it is read at once
    // on the control that has the focus.
    for (OptionButton* option : Opt)
        Describe(option, told);
    Describe(cmdAntworten, told);
}

PictureLoadResult FrmMain::LoadPicture(const std::filesystem::path& file) {
    QPixmap picture;
    PictureLoadResult result = LoadPictureFile(file, picture);
    if (result == PictureLoadResult::Loaded)
        imgBild->setPixmap(picture);
    return result;
}

void FrmMain::SetPictureVisible(bool visible) {
    imgBild->setVisible(visible);
}
void FrmMain::SetNoPictureNoticeVisible(bool visible) {
    lblKeinBild->setVisible(visible);
}

void FrmMain::SetAnswerCaption(int option, const std::string& caption) {
    if (option < 0 || option >= 4)
        return;
    Opt[option]->setText(FromUtf8(caption));
    // Without a caption Qt would name the option by its group's title.
    Opt[option]->setAccessibleName(caption.empty() ? QStringLiteral("keine Antwort") : QString());
}

void FrmMain::SetAnswerVisible(int option, bool visible) {
    if (option >= 0 && option < 4)
        Opt[option]->setVisible(visible);
}

void FrmMain::SetAnswerSelected(int option, bool selected) {
    if (option < 0 || option >= 4)
        return;
    settingAnswers_ = true;
    if (selected)
        Opt[option]->setChecked(true);
    else
        Deselect(Opt[option]);
    settingAnswers_ = false;
}

int FrmMain::SelectedAnswer() const {
    for (int i = 0; i < 4; ++i)
        if (Opt[i]->isChecked())
            return i;
    return -1;
}

void FrmMain::SetLevelLabel(const std::string& text) {
    lblLevel->setText(FromUtf8(text));
    lblLevel->setAccessibleName(QStringLiteral("Level: ") + lblLevel->text().trimmed());
}
void FrmMain::SetIQLabel(const std::string& text) {
    lblIQ->setText(FromUtf8(text));
    lblIQ->setAccessibleName(QStringLiteral("IQ: ") + lblIQ->text().trimmed());
}
void FrmMain::ClearInventoryList() {
    lstGegenstände->clear();
}
void FrmMain::AddInventoryLine(const std::string& line) {
    lstGegenstände->addItem(FromUtf8(line));
    if (lstGegenstände->isHidden())
        lstGegenstände->setRowHidden(lstGegenstände->count() - 1, true);
}
void FrmMain::ShowPictureView() {
    Option1_Click();
}
void FrmMain::FocusAnswerButton() {
    // The answer button is described by the question, which changes right after this: the
    // focus lands without the old question, and the new one is read as the description changes.
    Describe(cmdAntworten, QString());
    cmdAntworten->setFocus();
}

} // namespace quib
