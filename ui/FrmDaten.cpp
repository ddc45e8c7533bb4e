#include "ui/FrmDaten.h"

#include "engine/Text.h"
#include "ui/FrmMain.h"
#include "ui/Session.h"

#include <algorithm>
#include <cmath>

namespace quib {

const char* const FrmDaten::kHeights[4] = {
    "Bald so gross wie Papi",
    "1.740941857395205928429482948274838472937498492749274m",
    "durschnittlich",
    "8'6\"ft",
};
const char* const FrmDaten::kHairColours[4] = {"fahl braun", "kahl", "schimmelgrün", "nikotingelb"};
const char* const FrmDaten::kEyeColours[4] = {"milchig grau", "blaugeschlagen", "rot blutend",
                                              "scheissbraun"};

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

QString FrmDaten::PickEntry(const char* const (&table)[4]) {
    // The random port seeds itself from the time of day before each draw.
    double r = session_.random.Next01();
    int k = std::clamp(static_cast<int>(std::floor(r * 4)), 0, 3);
    return QString::fromUtf8(table[k]);
}

void FrmDaten::Form_Load() {
    CentreOnScreen();
    FakeHeight = PickEntry(kHeights);
    FakeHairColour = PickEntry(kHairColours);
    FakeEyeColour = PickEntry(kEyeColours);
    txtName->setFocus();
}

void FrmDaten::ApplyChangeRule(QLineEdit* box, const QString& prepared) {
    QString shown = prepared.left(box->text().size());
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
    if (txtName->text().isEmpty()) {
        session_.Message("Auch wenn Du keinen Namen hast, gib einfach etwas ein...",
                         "Fehler Nr. 1.304E+09", MsgIcon::Warning);
        txtName->setFocus();
        return;
    }
    SaveRecord& player = session_.game.state.Player;
    auto bytes = [](const QLineEdit* box) { return Utf8ToCp1252(box->text().toStdString()); };
    player.PlayerName = bytes(txtName); // cut to 60 characters by the field
    // A joke box that shows something stores what it shows; an empty one its placeholder.
    player.Height = txtGrösse->text().isEmpty() ? std::string("(keine Angabe)") : bytes(txtGrösse);
    player.HairColour =
        txtHaarfarbe->text().isEmpty() ? std::string("(streng geheim)") : bytes(txtHaarfarbe);
    player.EyeColour =
        txtAugenfarbe->text().isEmpty() ? std::string("(bin blind...)") : bytes(txtAugenfarbe);
    session_.frmMain.Show();
    session_.frmDaten.Unload();
}

void FrmDaten::Command2_Click() {
    session_.Message(
        "Sorry, hier kann ich Dir nicht helfen. Falls Du Deine Augenfarbe nicht sehen kannst, wäre "
        "ein "
        "Spiegel recht praktisch... Sonst frag' Deine Mutti, sie kann Dir bestimmt helfen!",
        std::nullopt);
}

} // namespace quib
