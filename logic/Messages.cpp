#include "logic/Messages.h"

namespace quib::logic {

void ReplayMessages::BeginRun() {
    next_ = 0;
    pending_.reset();
    fresh_.clear();
}

void ReplayMessages::Answer(MsgResult answer) {
    if (!pending_)
        return;
    log_.push_back({std::move(*pending_), answer});
    pending_.reset();
}

void ReplayMessages::Reset() {
    log_.clear();
    BeginRun();
}

MsgResult ReplayMessages::Show(std::string_view text, std::optional<std::string_view> title,
                               MsgIcon icon, MsgButtons buttons) {
    Message message{std::string(text),
                    title ? std::optional<std::string>(std::string(*title)) : std::nullopt, icon,
                    buttons};
    // A replay meets the messages of the earlier runs again, in the same order.
    if (next_ < log_.size() && log_[next_].message == message)
        return log_[next_++].answer;
    // Anything else is new from here on: what the earlier runs logged beyond it is not reached.
    log_.resize(next_);
    if (buttons == MsgButtons::Ok) {
        log_.push_back({message, MsgResult::Ok});
        ++next_;
        fresh_.push_back(std::move(message));
        return MsgResult::Ok;
    }
    pending_ = message;
    throw QuestionPending{std::move(message)};
}

void ReportFileError(MessagePort& messages, const FileError& error, std::string_view what) {
    std::string text = what.empty()
                           ? std::string("Eine Datei konnte nicht gelesen oder geschrieben werden.")
                           : std::string(what);
    text += "\r\rDatei: " + error.path().string() + "\rGrund: " + error.reason();
    messages.Show(text, kFileErrorTitle, MsgIcon::Warning, MsgButtons::Ok);
}

} // namespace quib::logic
