#include "Level.h"

#include "platform/Files.h"

#include <stdexcept>

namespace quib {

std::string LevelFileName(std::int16_t level) {
    std::string digits = IntText(level);
    if (digits.size() < 3)
        digits.insert(0, 3 - digits.size(), '0');
    return "Level" + digits + ".qib";
}

std::filesystem::path DataFile(const GameState& state, const std::string& name) {
    return ResolveName(state.DataPath + name);
}

namespace {

// The picture name as a file name inside DataPath + "QuibPics\", UTF-8; std::nullopt when it
// names no file there.
std::optional<std::string> PictureName(const GameState& state, std::string_view name) {
    // A file name ends at its first NUL character, as the level editor's platform reads it; a
    // field of NULs (never assigned) therefore names no file at all.
    name = name.substr(0, name.find('\0'));
    std::string utf8 = Cp1252ToUtf8(name);
    std::string trimmed = Trim(utf8);
    if (trimmed.empty() || trimmed.front() == '\\' || trimmed.front() == '/' ||
        (trimmed.size() >= 2 && trimmed[1] == ':'))
        return std::nullopt;
    for (const std::string& part : SplitName(trimmed)) {
        if (Trim(part) == "..")
            return std::nullopt;
    }
    return state.DataPath + "QuibPics\\" + utf8;
}

} // namespace

std::optional<std::filesystem::path> PictureFile(const GameState& state, std::string_view name) {
    std::optional<std::string> file = PictureName(state, name);
    if (!file)
        return std::nullopt;
    return ResolveName(*file);
}

namespace {

std::optional<QuestionRecord> ReadQuestionFrom(const RecordFile& file, std::int16_t question) {
    if (question < 1)
        return std::nullopt;
    std::array<std::uint8_t, QuestionRecord::kSize> raw{};
    if (file.Read(question, raw) < raw.size())
        return std::nullopt;
    return QuestionRecord::Decode(raw.data());
}

} // namespace

std::optional<QuestionRecord> ReadQuestion(const std::filesystem::path& levelFile,
                                           std::int16_t question) {
    // The open comes first: it creates a missing level file, whatever the question number.
    return ReadQuestionFrom(RecordFile(levelFile, QuestionRecord::kSize), question);
}

namespace {

// The picture of a question with a picture name. Every failure stays inside: a load that fails
// for any reason other than a missing file leaves the previous picture on show.
void ShowQuestionPicture(const GameState& state, MainView& view, std::string_view name) {
    PictureLoadResult result = PictureLoadResult::OtherFailure;
    try {
        std::optional<std::string> file = PictureName(state, name);
        if (!file) {
            // A name that would leave the pictures folder names no picture of the game.
            result = PictureLoadResult::FileMissing;
        } else {
            // The name as it stands first: the loader opens the file anyway, so the common case
            // needs no look-up of its own. Only when that fails is the name matched without
            // regard to letter case and trailing blanks, and loaded again if that finds another.
            std::filesystem::path exact = ExactName(*file);
            result = view.LoadPicture(exact);
            if (result != PictureLoadResult::Loaded) {
                std::filesystem::path resolved = ResolveName(*file);
                if (resolved != exact)
                    result = view.LoadPicture(resolved);
            }
        }
    } catch (...) {
        result = PictureLoadResult::OtherFailure;
    }
    if (result == PictureLoadResult::FileMissing) {
        view.SetNoPictureNoticeVisible(true);
        view.SetPictureVisible(false);
    }
}

} // namespace

void FillInForm(GameState& state, MainView& view) {
    state.LevelFile = LevelFileName(state.Level);

    std::optional<QuestionRecord> record;
    try {
        // The level file is opened on every answer: by its name as it stands first.
        record = ReadQuestionFrom(
            OpenRecordFile(state.DataPath + state.LevelFile, QuestionRecord::kSize),
            state.Question);
    } catch (const std::runtime_error&) {
        // A level file that cannot be opened or read shows the same blank page as a missing
        // record: the player still has the menus (new game, load).
        record.reset();
    }
    state.CurrentQuestion = record ? *record : QuestionRecord::Blank();
    const QuestionRecord& q = state.CurrentQuestion;

    for (int i = 0; i < 4; ++i)
        view.SetAnswerVisible(i, !Trim(q.AnswerText[static_cast<std::size_t>(i)].View()).empty());

    if (!Trim(q.PictureFile.View()).empty()) {
        view.SetNoPictureNoticeVisible(false);
        view.ShowPictureView();
        ShowQuestionPicture(state, view, q.PictureFile.View());
    } else {
        view.SetPictureVisible(false);
        view.SetNoPictureNoticeVisible(true);
    }

    view.SetQuestionText(Cp1252ToUtf8(q.QuestionText.View()));
    for (int i = 0; i < 4; ++i) {
        view.SetAnswerCaption(i,
                              Cp1252ToUtf8(Trim(q.AnswerText[static_cast<std::size_t>(i)].View())));
        view.SetAnswerSelected(i, false);
    }
    view.SetLevelLabel(StrNumber(static_cast<std::int32_t>(state.Level)));
    view.SetIQLabel(StrNumber(static_cast<std::int32_t>(state.IQ)));
}

std::vector<std::string> InventoryLines(const GameState& state) {
    std::vector<std::string> lines;
    for (const ItemRecord& slot : state.Inventory) {
        if (slot.Count == 0)
            continue;
        std::string line = Trim(slot.Name.View());
        if (slot.Count != 1)
            line += " (" + IntText(slot.Count) + ")";
        lines.push_back(std::move(line));
    }
    return lines;
}

void FillInList(const GameState& state, MainView& view) {
    view.ClearInventoryList();
    for (const std::string& line : InventoryLines(state))
        view.AddInventoryLine(Cp1252ToUtf8(line));
}

} // namespace quib
