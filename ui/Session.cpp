/*
 * Holds one run of the game. The constructor initialises every window slot with a reference to
 * this session. Logic outcomes become show, hide and unload steps on the slots, and the session
 * tracks which of its windows is active so that activation routines run only on a real change. It
 * also caches learned frame margins and keeps unloaded windows until their deferred deletion. Once
 * ended_ is set, Apply, NoteActivated and both end calls do nothing.
 */
#include "ui/Session.h"

#include "logic/MainMenu.h"
#include "logic/Messages.h"

#include "ui/FrmBewertung.h"
#include "ui/FrmDaten.h"
#include "ui/FrmHelp.h"
#include "ui/FrmHighScore.h"
#include "ui/FrmInfo.h"
#include "ui/FrmIntro.h"
#include "ui/FrmMain.h"
#include "ui/FrmSAV.h"
#include "ui/FrmStatistik.h"

#include <string>

// The pictures and icons are compiled into the program; a static library needs this call so
// the linker keeps them.
static void InitAssets() {
    Q_INIT_RESOURCE(assets);
}

namespace quib {

Session::Session(Game& game_, MessagePort& messages_, ProcessEndPort& end, RandomPort& random_)
    : game(game_), messages(messages_), random(random_), frmIntro(*this), frmDaten(*this),
      frmMain(*this), frmSAV(*this), frmHighScore(*this), frmBewertung(*this), frmStatistik(*this),
      frmInfo(*this), frmHelp(*this), end_(end) {
    // Registered in the constructor body, after every slot has been initialised.
    InitAssets();
}

Session::~Session() {
    // Windows go before the session they refer to; no unload routine runs.
    for (FormSlot* slot : AllSlots())
        slot->Discard();
    for (QPointer<Form>& f : buried_)
        delete f.data();
}

std::vector<FormSlot*> Session::AllSlots() {
    // Must follow logic::kWindows: SlotOf(window) indexes this list by the enum value, and
    // WindowOf maps the index back.
    return {&frmIntro,     &frmDaten,     &frmMain, &frmSAV, &frmHighScore,
            &frmBewertung, &frmStatistik, &frmInfo, &frmHelp};
}

std::vector<const FormSlot*> Session::AllSlots() const {
    return {&frmIntro,     &frmDaten,     &frmMain, &frmSAV, &frmHighScore,
            &frmBewertung, &frmStatistik, &frmInfo, &frmHelp};
}

FormSlot* Session::SlotOf(const Form* form) {
    for (FormSlot* slot : AllSlots())
        if (slot->get() == form)
            return slot;
    return nullptr;
}

void Session::Start() {
    frmIntro.Show();
}

void Session::OrdinaryEnd() {
    // A second end request after the first does nothing.
    if (ended_)
        return;
    Apply(logic::OrdinaryEnd());
}

void Session::EndAtOnce() {
    if (ended_)
        return;
    // Set before EndNow, so a recorded end in tests still leaves the session marked ended.
    ended_ = true;
    end_.EndNow();
}

MsgResult Session::Message(std::string_view text, std::optional<std::string_view> title,
                           MsgIcon icon, MsgButtons buttons) {
    return messages.Show(text, title, icon, buttons);
}

void Session::ReportFileError(const FileError& error, std::string_view what) {
    logic::ReportFileError(messages, error, what);
}

FormSlot& Session::SlotOf(logic::Window window) {
    return *AllSlots()[static_cast<std::size_t>(window)];
}

const FormSlot& Session::SlotOf(logic::Window window) const {
    return *AllSlots()[static_cast<std::size_t>(window)];
}

logic::Window Session::WindowOf(const FormSlot& slot) const {
    const std::vector<const FormSlot*> all = AllSlots();
    for (std::size_t i = 0; i < all.size(); ++i)
        if (all[i] == &slot)
            return logic::kWindows[i];
    // Reached only for a slot not in this session.
    return logic::Window::Main; // every slot is the session's
}

void Session::CloseBoxPressed(Form& form) {
    FormSlot* slot = SlotOf(&form);
    if (!slot)
        return;
    // Each window's close box follows its own rule from the window logic.
    switch (logic::RulesOf(WindowOf(*slot)).closeBox) {
    case logic::CloseAction::None:
        return;
    case logic::CloseAction::Hide:
        slot->Hide();
        return;
    case logic::CloseAction::Unload:
        slot->Unload();
        return;
    case logic::CloseAction::EndRun:
        OrdinaryEnd();
        return;
    }
}

void Session::Apply(const logic::Outcome& outcome) {
    for (const logic::WindowStep& step : outcome.steps) {
        // Checked before every step: a step's unload routine may end the run, and the remaining
        // steps are then skipped.
        if (ended_)
            return;
        FormSlot& slot = SlotOf(step.window);
        switch (step.action) {
        case logic::WindowAction::Show:
            slot.Show();
            break;
        case logic::WindowAction::Hide:
            slot.Hide();
            break;
        case logic::WindowAction::Unload:
            slot.Unload();
            break;
        }
    }
    // EndAtOnce returns at once if a step has already ended the run.
    if (outcome.endProcess)
        EndAtOnce();
}

QMargins Session::KnownFrame(bool titleBar, bool sizable) const {
    const LearnedFrame& exact = frames_[titleBar][sizable];
    // An unseen kind falls back to the other kind with the same title bar; if that is unseen too,
    // its default margins are zero.
    return exact.known ? exact.margins : frames_[titleBar][!sizable].margins;
}

void Session::LearnFrame(bool titleBar, bool sizable, QMargins frame) {
    frames_[titleBar][sizable] = {frame, true};
}

void Session::NoteActivated(Form* form) {
    // The same form again, for example after a return from another program, runs nothing.
    if (ended_ || active_ == form)
        return;
    active_ = form;
    FormSlot* slot = SlotOf(form);
    // A form outside every slot runs its activation routine directly.
    if (!slot) {
        form->Guard([form] { form->Form_Activate(); });
        return;
    }
    // The window's own activation routine centres it where it should (the info window).
    for (const logic::WindowCommand& c : windows_.Activated(WindowOf(*slot)))
        if (c.kind == logic::WindowCommand::Kind::Activation)
            form->Guard([form] { form->Form_Activate(); });
}

void Session::NoteHiddenOrGone(Form* form) {
    if (active_ == form)
        active_ = nullptr;
}

void Session::Bury(Form* form) {
    // Drops the entries whose forms Qt has already deleted, so the list does not grow with every
    // unload.
    std::erase_if(buried_, [](const QPointer<Form>& p) { return p.isNull(); });
    buried_.emplace_back(form);
    // Deleted once control returns to the event loop; forms still pending when the session ends
    // are deleted by its destructor.
    form->deleteLater();
}

} // namespace quib
