#pragma once
// Message boxes of the windows' decisions, and the way a host that cannot wait for an answer
// (a browser) asks their Yes/No questions.
//
// Yes/No design: replay. Every decision that asks a Yes/No question asks all of its questions
// before it changes anything (game state, files, settings) – it only reads until its last
// question is answered. So a decision can be run again from the start with the answers given so
// far, and it reaches the same questions in the same order. A host whose MessagePort blocks (Qt)
// just answers synchronously and nothing below applies to it. A host that cannot block runs the
// decision with a ReplayMessages port:
//
//     ReplayMessages port;                 // one per decision
//     for (;;) {
//         port.BeginRun();
//         try {
//             Outcome o = RunMenuCommand(game, MenuCommand::Quit, view, port);
//             show port.Fresh() in order; apply o; break;
//         } catch (const QuestionPending& q) {
//             show port.Fresh() in order; ask q.question; later: port.Answer(yesOrNo); loop
//         }
//     }
//
// A run that meets a question without an answer throws QuestionPending (it has changed nothing).
// The next run replays: messages shown by earlier runs are not shown again (Fresh() holds only
// the new ones), earlier questions get the recorded answers. The decisions that ask: the new
// game and quit commands, clearing the high scores, and saving under a name that is listed
// already (one question per equal entry, data/SaveStore's SaveGame).
//
// Chosen over splitting each decision into "what would you ask" and "do it with this answer"
// because the overwrite question of a save comes from inside the save store (once per equal
// entry, the first No ends it): a split would copy the store's matching rule out of it. Replay
// keeps every rule in one place and the Qt behaviour untouched, at the cost of reading again
// (the save list) on each rerun.
#include "platform/Files.h"
#include "platform/Ports.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quib::logic {

// One message box: UTF-8 text (CR breaks lines), title (nullopt: the application title).
struct Message {
    std::string text;
    std::optional<std::string> title;
    MsgIcon icon = MsgIcon::None;
    MsgButtons buttons = MsgButtons::Ok;
    bool operator==(const Message&) const = default;
};

// Thrown by ReplayMessages::Show for a Yes/No question that has no answer yet. It passes
// through data/'s SaveGame (the overwrite question is asked from inside the save store) and
// through the windows' guards on its way to the host. It must not derive from std::exception:
// those layers catch std::exception (and FileError) as a failure to report, and would show a
// pending question as an error, or let SaveGame clean up as after a failed write, instead of
// letting the host ask it. The save store's `catch (...)` rethrows, so it passes there too.
//
// Window steps (show, hide, unload) are applied only after the decision's last run, when it has
// returned its outcome: a run that stops at a question has decided nothing about the windows.
struct QuestionPending {
    Message question;
};

// A MessagePort for hosts that cannot block; see above.
class ReplayMessages : public MessagePort {
  public:
    // Starts a run (the first or a replay) of the same decision.
    void BeginRun();
    // Answers the question of the last QuestionPending (Yes or No); the next run gets it.
    void Answer(MsgResult answer);
    // Forgets everything: the port can serve a new decision.
    void Reset();
    // The OK messages this run showed that no earlier run had shown, in order.
    const std::vector<Message>& Fresh() const { return fresh_; }
    // The question the last run stopped at, until it is answered or a run begins.
    const std::optional<Message>& Pending() const { return pending_; }

    MsgResult Show(std::string_view text, std::optional<std::string_view> title, MsgIcon icon,
                   MsgButtons buttons) override;

  private:
    struct Shown {
        Message message;
        MsgResult answer;
    };
    std::vector<Shown> log_; // every message of the decision so far, with its answer
    std::size_t next_ = 0;   // position of this run in log_
    std::optional<Message> pending_;
    std::vector<Message> fresh_;
};

// The title of every message about a file that could not be read or written (the web page's
// storage too).
inline constexpr std::string_view kFileErrorTitle = "QuibGame - Dateifehler";

// Shows a failed file operation: what was meant (a default text when empty), the file and the
// system's reason; warning icon, title kFileErrorTitle.
void ReportFileError(MessagePort& messages, const FileError& error, std::string_view what);

} // namespace quib::logic
