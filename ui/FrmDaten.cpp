/*
 * The personal data window builds its controls from the "frmDaten" description and routes each
 * event through Guard. Form_Load picks the joke texts from the session's random source, so the
 * three change handlers depend on loading having run before the player types. Each edit in a joke
 * box re-enters its handler through textChanged, and the OK button hands all four texts to the
 * logic layer's check, whose outcome the session applies.
 */
#include "ui/FrmDaten.h"

#include "logic/PersonalData.h"
#include "ui/Session.h"

namespace quib {

// The pointers refer to the logic layer's own heights, so the table copies no text.
const char* const FrmDaten::kHeights[4] = {logic::kHeights[0].data(), logic::kHeights[1].data(),
                                           logic::kHeights[2].data(), logic::kHeights[3].data()};

FrmDaten::FrmDaten(Session& session) : Form(session, QStringLiteral("frmDaten")) {
    const logic::WindowDescription& window = Description("frmDaten");
    // No title bar: screen readers learn the window by its name and its heading.
    SetUpWindow(*this, window);
    setAccessibleDescription(FromUtf8(window.accessibleDescription));

    const MadeControls made = MakeControls(this, window);
    Label1 = made.Get<QLabel>("Label1");
    Label2 = made.Get<QLabel>("Label2");
    Label3 = made.Get<QLabel>("Label3");
    Label4 = made.Get<QLabel>("Label4");
    Label5 = made.Get<QLabel>("Label5");
    Label6 = made.Get<QLabel>("Label6");
    Label7 = made.Get<QLabel>("Label7");
    txtName = made.Get<QLineEdit>("txtName");
    txtGrösse = made.Get<QLineEdit>("txtGrösse");
    txtHaarfarbe = made.Get<QLineEdit>("txtHaarfarbe");
    txtAugenfarbe = made.Get<QLineEdit>("txtAugenfarbe");
    Command1 = made.Get<QPushButton>("Command1");
    Command2 = made.Get<QPushButton>("Command2");

    connect(txtGrösse, &QLineEdit::textChanged, this,
            [this] { Guard([this] { txtGrösse_Change(); }); });
    connect(txtHaarfarbe, &QLineEdit::textChanged, this,
            [this] { Guard([this] { txtHaarfarbe_Change(); }); });
    connect(txtAugenfarbe, &QLineEdit::textChanged, this,
            [this] { Guard([this] { txtAugenfarbe_Change(); }); });
    connect(Command1, &QPushButton::clicked, this, [this] { Guard([this] { Command1_Click(); }); });
    connect(Command2, &QPushButton::clicked, this, [this] { Guard([this] { Command2_Click(); }); });
}

void FrmDaten::Form_Load() {
    CentreOnScreen();
    // The jokes are picked on each load, so a window unloaded and loaded again gets a new set.
    const logic::PreparedJokes jokes = logic::PickJokes(session_.random);
    FakeHeight = QString::fromStdString(jokes.height);
    FakeHairColour = QString::fromStdString(jokes.hairColour);
    FakeEyeColour = QString::fromStdString(jokes.eyeColour);
    txtName->setFocus();
}

void FrmDaten::ApplyChangeRule(QLineEdit* box, const QString& prepared) {
    // Only the length of what the player typed counts, not its characters: a box holding three
    // characters after a key press is set to the text JokeBoxText gives for three.
    const QString shown = QString::fromStdString(logic::JokeBoxText(
        prepared.toStdString(), static_cast<std::size_t>(box->text().size())));
    // Setting the text changes it once more; that change finds the text as it should be.
    if (box->text() != shown)
        box->setText(shown);
    // The caret is placed even when no text was set, so it does not stay inside the box's text.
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
    // Focus moves before the outcome is applied, and only the name box is named as a focus target
    // here.
    if (outcome.focus == "txtName")
        txtName->setFocus();
    session_.Apply(outcome);
}

void FrmDaten::Command2_Click() {
    logic::PersonalDataHelp(session_.messages);
}

} // namespace quib
