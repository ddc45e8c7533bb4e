#pragma once
// One run of the game as the windows see it: the game object, the ports the rules call out
// through, every window's slot, which window of ours is active, and the ends of the run.
#include "engine/GameState.h"
#include "logic/Outcome.h"
#include "logic/WindowManager.h"
#include "platform/Files.h"
#include "platform/Ports.h"
#include "ui/Forms.h"

#include <QMargins>

#include <string>
#include <vector>

namespace quib {

class FrmIntro;
class FrmDaten;
class FrmMain;
class FrmSAV;
class FrmHighScore;
class FrmBewertung;
class FrmStatistik;
class FrmInfo;
class FrmHelp;

class Session {
  public:
    Session(Game& game, MessagePort& messages, ProcessEndPort& end, RandomPort& random);
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    Game& game;
    MessagePort& messages;
    RandomPort& random;

    // The windows, by their names.
    Slot<FrmIntro> frmIntro;
    Slot<FrmDaten> frmDaten;
    Slot<FrmMain> frmMain;
    Slot<FrmSAV> frmSAV;
    Slot<FrmHighScore> frmHighScore;
    Slot<FrmBewertung> frmBewertung;
    Slot<FrmStatistik> frmStatistik;
    Slot<FrmInfo> frmInfo;
    Slot<FrmHelp> frmHelp;

    // The process entry: the start window is created first and shown once its load routine
    // has returned (unless that routine ended the run).
    void Start();

    // An ordinary end: the start window is unloaded (its unload routine writes the settings
    // record back), then the process ends at once.
    void OrdinaryEnd();
    // Ends the process at once; no further unload routine runs.
    void EndAtOnce();
    // Whether the process has been ended. The real end never returns; with a recorded end (in
    // tests) the windows stay, but none of their routines runs any more.
    bool Ended() const { return ended_; }
    // The end port for the rules that end the process themselves (the start-up checks).
    ProcessEndPort& EndPort() { return endPort_; }

    // Message boxes of the windows (UTF-8 text; CR breaks lines).
    MsgResult Message(std::string_view text, std::optional<std::string_view> title,
                      MsgIcon icon = MsgIcon::Information, MsgButtons buttons = MsgButtons::Ok);
    // Reports a failed file operation: which file, and the system's reason.
    void ReportFileError(const FileError& error, std::string_view what);

    // Carries out what a decision of the window logic left to the windows: its window steps in
    // order, then the end of the process. Nothing once the process has ended.
    void Apply(const logic::Outcome& outcome);
    // The slot of a window of the logic.
    FormSlot& SlotOf(logic::Window window);
    const FormSlot& SlotOf(logic::Window window) const;
    // The window a slot holds.
    logic::Window WindowOf(const FormSlot& slot) const;

    // The window manager the slots report to: what is loaded, shown and active, and so where
    // the keyboard goes back to when a window goes. The slots carry out what it asks for
    // themselves (Qt loads, raises and activates on show); a window counts as active only once
    // Qt reports it, which a Wayland compositor may never do.
    logic::WindowManager& Windows() { return windows_; }

    // The close box (or Alt+F4) of a window: as the window manager's rule for it says.
    void CloseBoxPressed(Form& form);

    // Activation among our own windows. A window's activation routine runs when it becomes the
    // active one of ours: when it is shown, or when the player turns to it from another of our
    // windows. A return from another program finds the same window active and runs nothing.
    void NoteActivated(Form* form);
    void NoteHiddenOrGone(Form* form);
    Form* ActiveForm() const { return active_; }

    // Frame sizes learned from windows the window manager has framed, for centring windows
    // before they are shown, by kind of frame: with or without title bar, sizable or fixed (a
    // window manager may give a sizable window a grip bar). A kind not seen yet is guessed from
    // the other kind with the same title bar; zero until a framed window has been seen.
    QMargins KnownFrame(bool titleBar, bool sizable) const;
    void LearnFrame(bool titleBar, bool sizable, QMargins frame);

    // The slot that holds this window, or nullptr.
    FormSlot* SlotOf(const Form* form);

    // Windows that were unloaded but whose deletion is still pending.
    void Bury(Form* form);

  private:
    // In the order of logic::kWindows.
    std::vector<FormSlot*> AllSlots();
    std::vector<const FormSlot*> AllSlots() const;

    struct EndThroughSession : ProcessEndPort {
        explicit EndThroughSession(Session& s) : session(s) {}
        void EndNow() override { session.EndAtOnce(); }
        Session& session;
    };

    ProcessEndPort& end_;
    EndThroughSession endPort_{*this};
    bool ended_ = false;
    Form* active_ = nullptr;
    logic::WindowManager windows_;
    struct LearnedFrame {
        QMargins margins;
        bool known = false;
    };
    LearnedFrame frames_[2][2]; // [titleBar][sizable]
    std::vector<QPointer<Form>> buried_;
};

} // namespace quib
