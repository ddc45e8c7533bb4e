#include "ui/FrmDaten.h"

#include "logic/PersonalData.h"
#include "ui/FrmMain.h"
#include "ui/Session.h"

namespace quib {

const char* const FrmDaten::kHeights[4] = {logic::kHeights[0].data(), logic::kHeights[1].data(),
                                           logic::kHeights[2].data(), logic::kHeights[3].data()};
const char* const FrmDaten::kHairColours[4] = {
    logic::kHairColours[0].data(), logic::kHairColours[1].data(), logic::kHairColours[2].data(),
    logic::kHairColours[3].data()};
const char* const FrmDaten::kEyeColours[4] = {
    logic::kEyeColours[0].data(), logic::kEyeColours[1].data(), logic::kEyeColours[2].data(),
    logic::kEyeColours[3].data()};

FrmDaten::FrmDaten(Session& session) : Form(session, QStringLiteral("frmDaten")) {
    SetFrameStyle({.titleBar = false,
                   .closeBox = false,
                   .minMax = false,
                   .sizable = false,
                   .inTaskBar = false});
    SetClientSizeTw(5955, 3720);
    // No title bar: screen readers learn the window by this name and its heading.
    setAccessibleName(QStringLiteral("Personalien"));
    setAccessibleDescription(
        QStringLiteral("Wir brauchen Deine Personalien! (Falls Du irgendeinen Scheiss baust...)"));

    const QFont heading = UiFont(FontStyle{Face::MsSansSerif, 9.75, true, false});
    Label1 =
        MakeLabel(this, QStringLiteral("Label1"), QStringLiteral("Wir brauchen Deine Personalien!"),
                  QRect(360, 240, 4635, 360), UiFont(FontStyle{Face::Arial, 15.75}), true);
    Label2 = MakeLabel(this, QStringLiteral("Label2"),
                       QStringLiteral("(Falls Du irgendeinen Scheiss baust...)"),
                       QRect(360, 600, 4335, 255), UiFont(), false);
    Label3 = MakeLabel(this, QStringLiteral("Label3"), QStringLiteral("Name:"),
                       QRect(360, 1080, 690, 240), heading, true);
    txtName = MakeTextBox(this, QStringLiteral("txtName"), QRect(1800, 1080, 3135, 285), UiFont());
    Label4 = MakeLabel(this, QStringLiteral("Label4"), QStringLiteral("Grösse:"),
                       QRect(360, 1560, 825, 240), heading, true);
    txtGrösse =
        MakeTextBox(this, QStringLiteral("txtGrösse"), QRect(1800, 1560, 2055, 285), UiFont());
    Label5 = MakeLabel(this, QStringLiteral("Label5"), QStringLiteral("Haarfarbe:"),
                       QRect(360, 2040, 1125, 240), heading, true);
    txtHaarfarbe =
        MakeTextBox(this, QStringLiteral("txtHaarfarbe"), QRect(1800, 2040, 2055, 285), UiFont());
    Label6 = MakeLabel(this, QStringLiteral("Label6"),
                       QStringLiteral("(öhh, was braucht so 'n Rechtslastiger so alles...)"),
                       QRect(360, 2520, 3450, 195), UiFont(), true);
    Label7 = MakeLabel(this, QStringLiteral("Label7"), QStringLiteral("Augenfarbe:"),
                       QRect(360, 3000, 1275, 240), heading, true);
    txtAugenfarbe =
        MakeTextBox(this, QStringLiteral("txtAugenfarbe"), QRect(1800, 3000, 2055, 285), UiFont());
    Command2 = MakeButton(this, QStringLiteral("Command2"), QStringLiteral("&Hilfe"),
                          QRect(4680, 2400, 975, 375), UiFont());
    Command1 = MakeButton(this, QStringLiteral("Command1"), QStringLiteral("&OK"),
                          QRect(4680, 3000, 975, 375), UiFont(8.25, true));

    connect(txtGrösse, &QLineEdit::textChanged, this,
            [this] { Guard([this] { txtGrösse_Change(); }); });
    connect(txtHaarfarbe, &QLineEdit::textChanged, this,
            [this] { Guard([this] { txtHaarfarbe_Change(); }); });
    connect(txtAugenfarbe, &QLineEdit::textChanged, this,
            [this] { Guard([this] { txtAugenfarbe_Change(); }); });
    connect(Command1, &QPushButton::clicked, this, [this] { Guard([this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { Guard([this] { Command2_Click(); }); });

    setTabOrder(txtName, txtGrösse);
    setTabOrder(txtGrösse, txtHaarfarbe);
    setTabOrder(txtHaarfarbe, txtAugenfarbe);
    setTabOrder(txtAugenfarbe, Command1);
    setTabOrder(Command1, Command2);
}

void FrmDaten::Form_Load() {
    CentreOnScreen();
    const logic::PreparedJokes jokes = logic::PickJokes(session_.random);
    FakeHeight = QString::fromStdString(jokes.height);
    FakeHairColour = QString::fromStdString(jokes.hairColour);
    FakeEyeColour = QString::fromStdString(jokes.eyeColour);
    txtName->setFocus();
}

void FrmDaten::ApplyChangeRule(QLineEdit* box, const QString& prepared) {
    const QString shown = QString::fromStdString(logic::JokeBoxText(
        prepared.toStdString(), static_cast<std::size_t>(box->text().size())));
    // Setting the text changes it once more; that change finds the text as it should be.
    if (box->text() != shown)
        box->setText(shown);
    box->setCursorPosition(static_cast<int>(shown.size()));
}

void FrmDaten::txtGrösse_Change() {
    ApplyChangeRule(txtGrösse, FakeHeight);
}
void FrmDaten::txtHaarfarbe_Change() {
    ApplyChangeRule(txtHaarfarbe, FakeHairColour);
}
void FrmDaten::txtAugenfarbe_Change() {
    ApplyChangeRule(txtAugenfarbe, FakeEyeColour);
}

void FrmDaten::Command1_Click() {
    const auto text = [](const QLineEdit* box) { return box->text().toStdString(); };
    const logic::Outcome outcome = logic::PersonalDataOK(
        session_.game, {text(txtName), text(txtGrösse), text(txtHaarfarbe), text(txtAugenfarbe)},
        session_.messages);
    if (outcome.focus == "txtName")
        txtName->setFocus();
    session_.Apply(outcome);
}

void FrmDaten::Command2_Click() {
    logic::PersonalDataHelp(session_.messages);
}

} // namespace quib
