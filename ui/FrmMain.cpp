#include "ui/FrmMain.h"

#include "engine/Answering.h"
#include "engine/Level.h"
#include "logic/MainMenu.h"
#include "ui/Accessibility.h"
#include "ui/BuiltInImage.h"
#include "ui/QtPorts.h"
#include "ui/Session.h"

#include <QFocusEvent>
#include <QIcon>
#include <QVBoxLayout>

#include <utility>

namespace quib {

FrmMain::FrmMain(Session& session) : Form(session, QStringLiteral("frmMain")) {
    const logic::WindowDescription& window = Description("frmMain");
    SetFrameStyle(window.frame);
    setWindowTitle(FromUtf8(window.title));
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
    client_->setMinimumSize(TwSize(window.clientWidth, window.clientHeight));
    layout->addWidget(client_);

    CreateControls();
    CreateMenus();
    WireEvents();
}

void FrmMain::CreateControls() {
    const MadeControls made = MakeControls(client_, Description("frmMain"));
    imgBild = made.Get<QLabel>("imgBild");
    lblKeinBild = made.Get<QLabel>("lblKeinBild");
    lstGegenstände = made.Get<QListWidget>("lstGegenstände");
    Label1 = made.Get<QLabel>("Label1");
    lblLevel = made.Get<QLabel>("lblLevel");
    // Level and IQ are read with their captions, which are separate labels on the screen.
    MakeReadable(lblLevel, QStringLiteral("Level: lblLevel"));
    Label2 = made.Get<QLabel>("Label2");
    lblIQ = made.Get<QLabel>("lblIQ");
    MakeReadable(lblIQ, QStringLiteral("IQ: lblIQ"));
    Frame3 = made.Get<QGroupBox>("Frame3");
    Option1 = made.Get<OptionButton>("Option1");
    Option2 = made.Get<OptionButton>("Option2");
    Frame2 = made.Get<QGroupBox>("Frame2");
    lblFrage = made.Get<QLabel>("lblFrage");
    MakeReadable(lblFrage, QString());
    Frame1 = made.Get<QGroupBox>("Frame1");
    for (int i = 0; i < 4; ++i)
        Opt[i] = made.Get<OptionButton>(QStringLiteral("Opt%1").arg(i).toStdString());
    cmdAntworten = made.Get<QPushButton>("cmdAntworten");
    chkKlick = made.Get<QCheckBox>("chkKlick");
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
            // Every item runs its row's command: a new row needs nothing here.
            if (entry.command)
                connect(action, &QAction::triggered, this, [this, command = *entry.command] {
                    Guard([this, command] { RunCommand(command); });
                });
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
    cmdAntworten->installEventFilter(this);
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
}

bool FrmMain::eventFilter(QObject* watched, QEvent* e) {
    if (watched == cmdAntworten && e->type() == QEvent::FocusIn &&
        static_cast<QFocusEvent*>(e)->reason() == Qt::ShortcutFocusReason)
        questionToldByFocus_ = true;
    return Form::eventFilter(watched, e);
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
    // A refused answer leaves the question as it is; the next one is the player's own.
    questionToldByFocus_ = false;
}

void FrmMain::Opt_Click(int) {
    if (chkKlick->isChecked())
        AnswerQuestion(session_.game, *this, session_.messages);
    questionToldByFocus_ = false;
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
    // A change of the description alone is not spoken (see Announce): where the keyboard stays
    // put, as after Space on "Antworten" or a new game, the new question is announced.
    if (!std::exchange(questionToldByFocus_, false) && isVisible())
        Announce(this, told);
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
    if (!cmdAntworten->hasFocus())
        questionToldByFocus_ = true;
    cmdAntworten->setFocus();
}

} // namespace quib
