// What a screen reader is told as the game goes on: windows by role and a name that tells them
// apart, the new question where the keyboard is after an answer, readable values, actions that
// do what a click does, and message boxes by their title and text.
#include "UiFixture.h"

#include "ui/FrmBewertung.h"
#include "ui/FrmDaten.h"
#include "ui/FrmInfo.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"
#include "ui/FrmSAV.h"
#include "ui/MessageBoxQt.h"

#include <QAccessible>
#include <QApplication>
#include <QMessageBox>
#include <QTest>
#include <QTimer>

namespace quib::test {
namespace {

QAccessibleInterface* Iface(QObject* o) {
    return QAccessible::queryAccessibleInterface(o);
}
QString NameOf(QObject* o) {
    return Iface(o)->text(QAccessible::Name);
}
QString DescriptionOf(QObject* o) {
    return Iface(o)->text(QAccessible::Description);
}
QString ReadText(QObject* o) {
    QAccessibleTextInterface* text = Iface(o)->textInterface();
    return text ? text->text(0, text->characterCount()) : QStringLiteral("<no text interface>");
}

class ScreenReader : public UiTest {};

// What the window's announcer tells right now: its name while it is shown as a notification,
// else nothing.
QString Announced(QWidget* window) {
    auto* announcer =
        window->findChild<QWidget*>(QStringLiteral("quibAnnouncer"), Qt::FindDirectChildrenOnly);
    if (!announcer || !announcer->isVisible())
        return {};
    QAccessibleInterface* iface = Iface(announcer);
    if (!iface || iface->role() != QAccessible::Notification)
        return QStringLiteral("<not a notification>");
    return iface->text(QAccessible::Name);
}

TEST_F(ScreenReader, WindowsAreFramesOrDialogsWithNamesThatTellThemApart) {
    StartRun();
    Reveal();
    EXPECT_EQ(Iface(session->frmIntro.get())->role(), QAccessible::Window);
    Choose(1);
    FrmDaten* daten = session->frmDaten.get();
    EXPECT_EQ(Iface(daten)->role(), QAccessible::Dialog);
    EXPECT_EQ(NameOf(daten), QStringLiteral("Personalien"));
    daten->txtName->setText(QStringLiteral("Anna"));
    daten->Command1->click();
    FrmMain* main = session->frmMain.get();
    EXPECT_EQ(Iface(main)->role(), QAccessible::Window);
    EXPECT_EQ(NameOf(main), main->windowTitle());

    ChooseMenuItem(&FrmMain::mnuHilfeInfo);
    EXPECT_EQ(Iface(session->frmInfo.get())->role(), QAccessible::Dialog);
    EXPECT_EQ(NameOf(session->frmInfo.get()), QStringLiteral("Informationen zum QuibGame"));

    // The save and load windows share their title, not their name.
    ChooseMenuItem(&FrmMain::mnuDateiSichern);
    FrmSAV* sav = session->frmSAV.get();
    EXPECT_EQ(sav->windowTitle(), QStringLiteral("QuibGame "));
    EXPECT_EQ(NameOf(sav), QStringLiteral("QuibGame - Spiel speichern"));
    ChooseMenuItem(&FrmMain::mnuDateiLaden);
    EXPECT_EQ(sav->windowTitle(), QStringLiteral("QuibGame "));
    EXPECT_EQ(NameOf(sav), QStringLiteral("QuibGame - Spiel laden"));
}

TEST_F(ScreenReader, TheStartWindowTakesTheKeyboardAsItsChoicesAppear) {
    StartRun();
    FrmIntro* intro = session->frmIntro.get();
    EXPECT_EQ(intro->focusWidget(), nullptr);
    Reveal();
    // The window itself, which shows no focus mark; its description tells how to go on.
    EXPECT_EQ(intro->focusWidget(), intro);
    EXPECT_TRUE(DescriptionOf(intro).startsWith(QStringLiteral("Wähle eine Option")));
    // Tab goes on to the first choice, as it did from nowhere.
    QWidget* next = intro->nextInFocusChain();
    while (next != intro && !((next->focusPolicy() & Qt::TabFocus) && next->isVisibleTo(intro)))
        next = next->nextInFocusChain();
    EXPECT_EQ(next, intro->Opt[0]);
}

TEST_F(ScreenReader, AfterAnAnswerTheNewQuestionIsTheDescriptionWhereTheKeyboardIs) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(DescriptionOf(main->Opt[i]), QStringLiteral("Frage eins?"));
    main->SetAnswerSelected(1, true);
    main->cmdAntworten->click();
    // The keyboard is on the answer button, which is described by the new question (the
    // AT-SPI play checks that the change reaches the screen reader as an event).
    EXPECT_EQ(main->focusWidget(), main->cmdAntworten);
    EXPECT_EQ(DescriptionOf(main->cmdAntworten), QStringLiteral("Frage zwei?"));
    EXPECT_EQ(DescriptionOf(main->Opt[0]), QStringLiteral("Frage zwei?"));
    EXPECT_EQ(ReadText(main->lblFrage).trimmed(), QStringLiteral("Frage zwei?"));
}

// A description change alone is not spoken by screen readers under Qt 6.4: the new question is
// announced where the keyboard stays put, and not a second time where the keyboard moves to
// "Antworten" for the answer (the focus reads it there).
struct AnswerCase {
    const char* how;
    Qt::FocusReason reason;
    const char* announced;
};

class QuestionAnnounced : public UiTest, public ::testing::WithParamInterface<AnswerCase> {};

TEST_P(QuestionAnnounced, WhereTheKeyboardStaysPut) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    // The keyboard is the window's only while it is the active one.
    main->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(main));
    main->SetAnswerSelected(1, true);
    main->cmdAntworten->setFocus(GetParam().reason);
    ASSERT_TRUE(main->cmdAntworten->hasFocus());
    main->cmdAntworten->click();
    ASSERT_EQ(DescriptionOf(main->cmdAntworten), QStringLiteral("Frage zwei?"));
    EXPECT_EQ(Announced(main), QString::fromUtf8(GetParam().announced));
}

INSTANTIATE_TEST_SUITE_P(
    ScreenReader, QuestionAnnounced,
    ::testing::Values(AnswerCase{"SpaceOnTheFocusedButton", Qt::TabFocusReason, "Frage zwei?"},
                      AnswerCase{"TheButtonsShortcut", Qt::ShortcutFocusReason, ""}),
    [](const ::testing::TestParamInfo<AnswerCase>& info) { return std::string(info.param.how); });

TEST_F(ScreenReader, SavingAndDeletingAreAnnounced) {
    StartGame();
    ChooseMenuItem(&FrmMain::mnuDateiSichern);
    FrmSAV* sav = session->frmSAV.get();
    sav->txtSAV->setText(QStringLiteral("Erstes "));
    sav->cmdOK->click();
    EXPECT_EQ(Announced(sav), QStringLiteral("Gespeichert: Erstes"));
    // Nothing is deleted without a selection, and nothing is told.
    sav->cmdLöschen->click();
    EXPECT_EQ(Announced(sav), QStringLiteral("Gespeichert: Erstes"));
    sav->lstSAV->setCurrentIndex(sav->lstSAV->model()->index(0, 0));
    sav->cmdLöschen->click();
    EXPECT_EQ(sav->lstSAV->model()->rowCount(), 0);
    EXPECT_EQ(Announced(sav), QStringLiteral("Gelöscht: Erstes"));
}

TEST_F(ScreenReader, ValuesAreReadWithTheirCaptionsAndHiddenAnswersByNoGroupTitle) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    EXPECT_EQ(NameOf(main->lblLevel), QStringLiteral("Level: 1"));
    EXPECT_EQ(NameOf(main->lblIQ), QStringLiteral("IQ: 0"));
    EXPECT_EQ(ReadText(main->lblIQ), main->lblIQ->text());
    main->SetAnswerSelected(1, true); // Klopfen: IQ -3, question 2 with one answer
    main->cmdAntworten->click();
    EXPECT_EQ(NameOf(main->lblIQ), QStringLiteral("IQ: -3"));
    EXPECT_EQ(NameOf(main->Opt[0]), QStringLiteral("Zurück"));
    for (int i = 1; i < 4; ++i) {
        EXPECT_FALSE(main->Opt[i]->isVisibleTo(main));
        EXPECT_EQ(NameOf(main->Opt[i]), QStringLiteral("keine Antwort")) << i;
    }
    // The visible caption is untouched.
    EXPECT_TRUE(main->Opt[1]->text().isEmpty());
}

TEST_F(ScreenReader, TheViewSwitchFollowsItsActionAndHiddenEntriesAreNotShowing) {
    StartGame();
    FrmMain* main = session->frmMain.get();
    main->SetAnswerSelected(0, true); // Apfel nehmen
    main->cmdAntworten->click();
    ASSERT_EQ(main->lstGegenstände->count(), 1);
    QAccessibleInterface* list = Iface(main->lstGegenstände);
    ASSERT_GT(list->childCount(), 0);
    EXPECT_TRUE(list->child(0)->state().invisible);

    QAccessibleActionInterface* action = Iface(main->Option2)->actionInterface();
    ASSERT_NE(action, nullptr);
    const QStringList names = action->actionNames();
    const QString toggle = names.contains(QAccessibleActionInterface::toggleAction())
                               ? QAccessibleActionInterface::toggleAction()
                               : QAccessibleActionInterface::pressAction();
    action->doAction(toggle);
    EXPECT_TRUE(main->Option2->isChecked());
    EXPECT_TRUE(main->lstGegenstände->isVisibleTo(main));
    EXPECT_FALSE(main->imgBild->isVisibleTo(main));
    EXPECT_FALSE(main->lstGegenstände->isRowHidden(0));

    Iface(main->Option1)->actionInterface()->doAction(toggle);
    EXPECT_FALSE(main->lstGegenstände->isVisibleTo(main));
    EXPECT_TRUE(main->imgBild->isVisibleTo(main));
    EXPECT_TRUE(main->lstGegenstände->isRowHidden(0));
    // Entries added while hidden are hidden too; the list keeps them all.
    main->AddInventoryLine("Schirm (2)");
    EXPECT_TRUE(main->lstGegenstände->isRowHidden(1));
    EXPECT_EQ(main->lstGegenstände->item(1)->text(), QStringLiteral("Schirm (2)"));
}

TEST_F(ScreenReader, TheRatingIsReadAsTextAndTheIqButtonByItsCaption) {
    StartGame();
    ChooseMenuItem(&FrmMain::mnuBewertung);
    FrmBewertung* w = session->frmBewertung.get();
    ASSERT_NE(w, nullptr);
    SetCaption(w->Label, QStringLiteral("Ein Toaster hat mehr Einstellungen als Du."));
    EXPECT_EQ(NameOf(w->Label), QStringLiteral("Bewertung"));
    EXPECT_EQ(ReadText(w->Label), QStringLiteral("Ein Toaster hat mehr Einstellungen als Du."));
    EXPECT_TRUE(NameOf(w->Command1).startsWith(QStringLiteral("Command1")));
    EXPECT_TRUE(NameOf(w->Command1).contains(QStringLiteral("IQ um eins erhöhen")));
    w->Command1->click();
    EXPECT_EQ(w->Command1->text(), QStringLiteral("1"));
    EXPECT_TRUE(NameOf(w->Command1).startsWith(QStringLiteral("1,")));
    // Where the keyboard lands, the rating is the description.
    EXPECT_EQ(DescriptionOf(w->cmdOK), w->Label->text());
}

TEST_F(ScreenReader, SavingAndLoadingAreToldWhereTheKeyboardIs) {
    StartGame();
    ChooseMenuItem(&FrmMain::mnuDateiSichern);
    FrmSAV* sav = session->frmSAV.get();
    sav->txtSAV->setText(QStringLiteral("Erstes"));
    sav->cmdOK->click();
    EXPECT_EQ(DescriptionOf(sav->txtSAV), QStringLiteral("Gespeichert: Erstes"));
    // A load window: the entry that has the keyboard is selected, "Laden" loads it.
    ChooseMenuItem(&FrmMain::mnuDateiLaden);
    EXPECT_TRUE(DescriptionOf(sav->txtSAV).isEmpty());
    ASSERT_EQ(sav->lstSAV->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(sav->lstSAV->selectionModel()->selectedRows().first(), sav->lstSAV->currentIndex());
    sav->cmdOK->click();
    EXPECT_EQ(DescriptionOf(sav->cmdSchliessen), QStringLiteral("Spiel geladen"));

    // After the load nothing is selected. The entry's own action selects it as a click does:
    // current too, its name in the box.
    ASSERT_FALSE(sav->lstSAV->selectionModel()->hasSelection());
    sav->lstSAV->selectionModel()->clearCurrentIndex();
    QAccessibleInterface* entry = Iface(sav->lstSAV)->child(0);
    ASSERT_NE(entry, nullptr);
    ASSERT_NE(entry->actionInterface(), nullptr);
    entry->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
    ASSERT_EQ(sav->lstSAV->selectionModel()->selectedRows().size(), 1);
    EXPECT_EQ(sav->lstSAV->currentIndex().row(), 0);
    EXPECT_EQ(sav->txtSAV->text(), QStringLiteral("Erstes"));
}

TEST_F(ScreenReader, AMessageBoxIsReadByItsTitleAndText) {
    struct Case {
        std::optional<std::string_view> title;
        MsgButtons buttons;
        QString name;
    };
    const Case cases[] = {
        {"Adio", MsgButtons::YesNo, QStringLiteral("Adio")},
        {"", MsgButtons::YesNo, QStringLiteral("QuibGame")}, // the title bar stays empty
        {std::nullopt, MsgButtons::Ok, QStringLiteral("QuibGame")},
    };
    for (const Case& c : cases) {
        QString name, description, buttonDescription;
        QTimer::singleShot(0, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            name = NameOf(box);
            description = DescriptionOf(box);
            buttonDescription = DescriptionOf(box->defaultButton());
            box->defaultButton()->click();
        });
        MessageBoxQt().Show("Erste Zeile\rzweite Zeile", c.title, MsgIcon::Question, c.buttons);
        EXPECT_EQ(name, c.name);
        EXPECT_EQ(description, QStringLiteral("Erste Zeile\nzweite Zeile"));
        EXPECT_EQ(buttonDescription, description);
    }
}

} // namespace
} // namespace quib::test
