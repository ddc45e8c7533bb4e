/*
 * Converts between a level file's bytes and a line-oriented text source. The Parser reads the
 * source line by line into a question draft that keeps each field with its line number.
 * FinishQuestion then turns the draft into a QuestionRecord and reports errors and warnings with
 * file and line in a ParseResult. DumpLevel goes the other way: it decodes the bytes into records
 * plus a tail and writes the lines the parser reads, with EscapeValue and TextLines writing values
 * that DecodeValue and the text-line join read back. Values are UTF-8 in the source and
 * Windows-1252 in the file, and a character with no Windows-1252 byte is an error.
 */
#include "LevelSource.h"
#include "SourceLines.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cstdio>
#include <limits>

namespace quib::leveltool {

namespace {

constexpr std::size_t kTextWrap = 78; // characters a "text:" line holds before the dump wraps

bool IsBlankOrTab(char c) { return c == ' ' || c == '\t'; }

// Strips blanks and tabs at both ends; EscapeValue writes edge blanks as \s so that values keep
// them through this.
std::string_view StripBlanks(std::string_view s) {
    while (!s.empty() && IsBlankOrTab(s.front()))
        s.remove_prefix(1);
    while (!s.empty() && IsBlankOrTab(s.back()))
        s.remove_suffix(1);
    return s;
}

std::string AsciiLower(std::string_view s) {
    std::string r(s);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return r;
}

// Only the low byte is printed, as two upper-case digits, so 0x1E5 gives "E5"; buf holds the two
// digits and the NUL.
std::string Hex2(unsigned v) {
    char buf[3];
    std::snprintf(buf, sizeof buf, "%02X", v & 0xFF);
    return buf;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}


// Prints at least four digits: 0x41 gives "U+0041" and 0x1F600 gives "U+1F600".
std::string CodePointName(char32_t cp) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(cp));
    return buf;
}

// Converts one UTF-8 character; -1 when Windows-1252 has no byte for it.
int CharToCp1252(std::string_view utf8Char) {
    // The conversion must be lossless and give exactly one byte; anything else means the code page
    // has no form for the character.
    bool lossless = true;
    std::string b = Utf8ToCp1252(utf8Char, &lossless);
    if (!lossless || b.size() != 1)
        return -1;
    return static_cast<unsigned char>(b[0]);
}

// Appends the literal character at raw[i] (UTF-8) as its Windows-1252 byte.
bool AppendLiteral(std::string_view raw, std::size_t& i, std::string& out, std::string& error) {
    // i moves past the whole sequence only on success; on failure, error names the bad byte or the
    // character and i is left unchanged.
    char32_t cp = 0;
    std::size_t len = DecodeUtf8(raw, i, cp);
    if (len == 0) {
        error = "byte 0x" + Hex2(static_cast<unsigned char>(raw[i])) +
                " is not UTF-8 (save the source as UTF-8)";
        return false;
    }
    int byte = CharToCp1252(raw.substr(i, len));
    if (byte < 0) {
        error = "the character \"" + std::string(raw.substr(i, len)) + "\" (" +
                CodePointName(cp) + ") has no Windows-1252 form";
        return false;
    }
    out.push_back(static_cast<char>(byte));
    i += len;
    return true;
}

// Optimal string alignment distance, for keyword lookalikes (short strings only).
std::size_t EditDistance(std::string_view a, std::string_view b) {
    // Fills the full (|a|+1) by (|b|+1) table; each step is a deletion, an insertion, a
    // substitution or a swap of two neighbours, so "GAMEOVRE" is 1 from "GAMEOVER".
    std::vector<std::vector<std::size_t>> d(a.size() + 1, std::vector<std::size_t>(b.size() + 1));
    for (std::size_t i = 0; i <= a.size(); ++i)
        d[i][0] = i;
    for (std::size_t j = 0; j <= b.size(); ++j)
        d[0][j] = j;
    for (std::size_t i = 1; i <= a.size(); ++i) {
        for (std::size_t j = 1; j <= b.size(); ++j) {
            std::size_t cost = a[i - 1] == b[j - 1] ? 0 : 1;
            d[i][j] = std::min({d[i - 1][j] + 1, d[i][j - 1] + 1, d[i - 1][j - 1] + cost});
            if (i > 1 && j > 1 && a[i - 1] == b[j - 2] && a[i - 2] == b[j - 1])
                d[i][j] = std::min(d[i][j], d[i - 2][j - 2] + 1);
        }
    }
    return d[a.size()][b.size()];
}

// ---- parsing ----------------------------------------------------------------------------------

struct Located {
    // The line is kept so that errors found only in FinishQuestion can name the right source line.
    Value value;
    int line = 0;
};

struct NumberField {
    std::int16_t value = 0;
    int line = 0;
};

struct AnswerDraft {
    int line = 0;
    // Optional fields tell a field never written from one written as zero or empty, which the
    // duplicate checks and WarnAnswer rely on.
    std::optional<Located> text, action, required;
    std::optional<NumberField> next, amount, count;
};

struct QuestionDraft {
    int number = 0;
    int line = 0;
    std::optional<Located> picture;
    std::vector<Located> text;
    // Slots 0 to 3 hold "answer 1" to "answer 4"; answersStarted enforces that picture and text
    // lines come first.
    std::array<std::optional<AnswerDraft>, 4> answers;
    bool answersStarted = false;
};

class Parser {
public:
    Parser(std::string_view text, std::string fileName) : text_(text), file_(std::move(fileName)) {}

    ParseResult Run() {
        ForEachSourceLine(text_,
                          [this](std::string_view line, int lineNo) { ParseLine(line, lineNo); });
        FinishQuestion();
        if (result_.level.questions.empty() && result_.errors.empty() && !tailSeen_)
            Warn(0, "no question in this source: the level file will be empty");
        return std::move(result_);
    }

private:
    void Error(int line, std::string msg) { result_.errors.push_back({file_, line, std::move(msg)}); }
    void Warn(int line, std::string msg) { result_.warnings.push_back({file_, line, std::move(msg)}); }

    void ParseLine(std::string_view rawLine, int lineNo) {
        std::string_view s = StripBlanks(rawLine);
        // Blank lines and lines starting with '#' are skipped.
        if (s.empty() || s.front() == '#')
            return;
        // Only the first 16 characters are lowered, which is enough for the "question" prefix
        // check.
        std::string lower = AsciiLower(s.substr(0, std::min<std::size_t>(s.size(), 16)));
        // A question line has no colon anywhere. "question 3" starts question 3, "questionnaire"
        // reaches StartQuestion with "naire" and fails for want of a number, and "question: x"
        // falls through to the field path.
        if (lower.rfind("question", 0) == 0 && s.find(':') == std::string_view::npos) {
            StartQuestion(StripBlanks(s.substr(8)), lineNo);
            return;
        }
        std::size_t colon = s.find(':');
        if (colon == std::string_view::npos) {
            Error(lineNo, "cannot read \"" + std::string(s) +
                              "\": expected \"question N\" or a field such as \"text: ...\"");
            return;
        }
        std::string key = AsciiLower(StripBlanks(s.substr(0, colon)));
        std::string_view raw = StripBlanks(s.substr(colon + 1));

        // "answer 2" and "answer2" both give "2" once the prefix and blanks are stripped; the
        // value after the colon is the answer's text.
        if (key.rfind("answer", 0) == 0) {
            StartAnswer(StripBlanks(std::string_view(key).substr(6)), raw, lineNo);
            return;
        }
        // The open question is built first, so the tail always follows the last record.
        if (key == "tail") {
            FinishQuestion();
            ParseTail(raw, lineNo);
            return;
        }
        static const std::array<std::string_view, 7> kKnown = {"picture", "text",   "next",
                                                                "action",  "amount", "requires",
                                                                "count"};
        // Unknown names are reported before the check for an open question, so a misspelled field
        // is named as such even before the first question.
        if (std::find(kKnown.begin(), kKnown.end(), key) == kKnown.end()) {
            Error(lineNo, "unknown field \"" + key +
                              ":\" (fields: picture, text, answer K, next, action, amount, "
                              "requires, count)");
            return;
        }
        if (!current_) {
            Error(lineNo, "\"" + key + ":\" before the first \"question N\" line");
            return;
        }
        if (key == "picture" || key == "text") {
            // Picture and text lines are rejected once this question has any answer line.
            if (current_->answersStarted) {
                Error(lineNo, "\"" + key + ":\" belongs before the answers of question " +
                                  std::to_string(current_->number));
                return;
            }
            auto v = Decode(raw, lineNo);
            if (!v)
                return;
            if (key == "picture") {
                if (current_->picture) {
                    Error(lineNo, "question " + std::to_string(current_->number) +
                                      " has a second \"picture:\" line (first in line " +
                                      std::to_string(current_->picture->line) + ")");
                    return;
                }
                current_->picture = Located{*v, lineNo};
            } else {
                current_->text.push_back(Located{*v, lineNo});
            }
            return;
        }
        // After an answer line that failed its own checks currentAnswer_ is -1, so its fields are
        // reported instead of attaching to an earlier answer.
        if (currentAnswer_ < 0) {
            Error(lineNo, "\"" + key + ":\" belongs to an answer: write \"answer K: ...\" first");
            return;
        }
        // currentAnswer_ is set only after StartAnswer filled its slot, so the slot holds an
        // AnswerDraft here.
        AnswerDraft& a = *current_->answers[static_cast<std::size_t>(currentAnswer_)];
        auto duplicate = [&](int firstLine) {
            Error(lineNo, "answer " + std::to_string(currentAnswer_ + 1) + " has a second \"" +
                              key + ":\" line (first in line " + std::to_string(firstLine) + ")");
        };
        if (key == "action" || key == "requires") {
            auto& slot = key == "action" ? a.action : a.required;
            if (slot) {
                duplicate(slot->line);
                return;
            }
            auto v = Decode(raw, lineNo);
            if (v)
                slot = Located{*v, lineNo};
            return;
        }
        // Only next, amount and count reach this point; the other known keys returned above.
        auto& slot = key == "next" ? a.next : key == "amount" ? a.amount : a.count;
        if (slot) {
            duplicate(slot->line);
            return;
        }
        auto n = Number(key, raw, lineNo);
        if (n)
            slot = NumberField{*n, lineNo};
    }

    void StartQuestion(std::string_view numberText, int lineNo) {
        // The open question is built before anything is checked, even when this line is then
        // rejected.
        FinishQuestion();
        if (tailSeen_) {
            Error(lineNo, "\"question\" after the \"tail:\" line; the tail comes last");
            return;
        }
        // The expected number is the count of questions built so far, plus any still open, plus
        // one.
        int expected = static_cast<int>(result_.level.questions.size() + drafts_) + 1;
        int n = 0;
        auto [p, ec] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), n);
        // A missing, malformed or wrong number is reported, but the question still takes the
        // expected number, so later questions are checked against the sequence: after 1 and 2,
        // "question 5" is an error and becomes 3, and a following "question 4" is accepted.
        if (numberText.empty() || ec != std::errc() || p != numberText.data() + numberText.size()) {
            Error(lineNo, "\"question\" needs its number, as in \"question " +
                              std::to_string(expected) + "\"");
            n = expected;
        } else if (n != expected) {
            Error(lineNo, "question " + std::to_string(expected) +
                              " expected here, found question " + std::to_string(n) +
                              " (questions are numbered 1, 2, 3, ... without gaps)");
        }
        // Past 32767 no draft is opened, so the fields that follow are reported as coming before a
        // question.
        if (expected > std::numeric_limits<std::int16_t>::max()) {
            Error(lineNo, "more questions than a question number can name (32767)");
            return;
        }
        current_ = QuestionDraft{};
        current_->number = expected;
        current_->line = lineNo;
        currentAnswer_ = -1;
        ++drafts_;
    }

    void StartAnswer(std::string_view numberText, std::string_view raw, int lineNo) {
        if (!current_) {
            Error(lineNo, "\"answer\" before the first \"question N\" line");
            return;
        }
        int k = 0;
        auto [p, ec] = std::from_chars(numberText.data(), numberText.data() + numberText.size(), k);
        // The number must be exactly 1 to 4 with nothing after it; on failure currentAnswer_ is
        // cleared so that the following fields do not attach to an earlier answer.
        if (numberText.empty() || ec != std::errc() || p != numberText.data() + numberText.size() ||
            k < 1 || k > 4) {
            Error(lineNo, "an answer is numbered 1 to 4, as in \"answer 1: ...\"");
            currentAnswer_ = -1;
            return;
        }
        auto& slot = current_->answers[static_cast<std::size_t>(k - 1)];
        if (slot) {
            Error(lineNo, "question " + std::to_string(current_->number) + " has a second answer " +
                              std::to_string(k) + " (first in line " + std::to_string(slot->line) +
                              ")");
            currentAnswer_ = -1;
            return;
        }
        // The slot is made before the text is decoded, so a bad answer text is reported once and
        // the answer's other fields still attach to it.
        current_->answersStarted = true;
        slot = AnswerDraft{};
        slot->line = lineNo;
        currentAnswer_ = k - 1;
        auto v = Decode(raw, lineNo);
        if (v)
            slot->text = Located{*v, lineNo};
    }

    void ParseTail(std::string_view raw, int lineNo) {
        if (tailSeen_) {
            Error(lineNo, "a second \"tail:\" line");
            return;
        }
        // tailSeen_ is set even when the value is rejected, so a later second tail or question is
        // still reported.
        tailSeen_ = true;
        auto v = Decode(raw, lineNo);
        if (!v)
            return;
        if (v->nulFill) {
            Error(lineNo, "\"\\0*\" fills a field; the tail has no field to fill (write \\x00)");
            return;
        }
        // The tail must be shorter than one record; that many bytes or more would hold a whole
        // record, which belongs in a question block.
        if (v->bytes.size() >= QuestionRecord::kSize) {
            Error(lineNo, "the tail holds " + std::to_string(v->bytes.size()) +
                              " bytes: a whole record or more belongs in a question block");
            return;
        }
        // Every accepted tail is stored and also gets a warning, since the game reads these bytes
        // as no question.
        result_.level.tail.assign(v->bytes.begin(), v->bytes.end());
        Warn(lineNo, "the level file gets " + std::to_string(v->bytes.size()) +
                         " bytes after its last whole record (as the dumped file had)");
    }

    // Turns a DecodeValue failure into an error at the given line, so callers only check the
    // optional.
    std::optional<Value> Decode(std::string_view raw, int lineNo) {
        std::string error;
        auto v = DecodeValue(raw, error);
        if (!v)
            Error(lineNo, error);
        return v;
    }

    std::optional<std::int16_t> Number(const std::string& key, std::string_view raw, int lineNo) {
        std::string_view digits = raw;
        // A leading '+' is stripped here because std::from_chars does not accept one.
        if (!digits.empty() && digits.front() == '+')
            digits.remove_prefix(1);
        long long n = 0;
        auto [p, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), n);
        // Any trailing character, as in "12abc", fails as not a whole number; a value beyond long
        // long or the 16-bit range, such as "+40000", fails as out of range.
        if (digits.empty() || p != digits.data() + digits.size() ||
            ec == std::errc::invalid_argument) {
            Error(lineNo, key + ": \"" + std::string(raw) + "\" is not a whole number");
            return std::nullopt;
        }
        if (ec == std::errc::result_out_of_range || n < std::numeric_limits<std::int16_t>::min() ||
            n > std::numeric_limits<std::int16_t>::max()) {
            Error(lineNo, key + ": " + std::string(raw) + " is outside -32768 ... 32767");
            return std::nullopt;
        }
        return static_cast<std::int16_t>(n);
    }

    template <std::size_t N>
    void Fill(FixedText<N>& field, const Located& v, const std::string& what) {
        // Length counts Windows-1252 bytes after decoding, so an escape such as \x41 counts as
        // one.
        if (v.value.bytes.size() > N) {
            Error(v.line, what + " is " + std::to_string(v.value.bytes.size()) +
                              " characters long; its field holds " + std::to_string(N) +
                              " (Windows-1252 bytes)");
            return;
        }
        // With \0* the bytes are NUL-padded to the full field width and copied raw; otherwise
        // Assign fills the field.
        if (v.value.nulFill) {
            std::string full = v.value.bytes;
            full.resize(N, '\0');
            field.CopyFrom(reinterpret_cast<const std::uint8_t*>(full.data()));
        } else {
            field.Assign(v.value.bytes);
        }
    }

    void FinishQuestion() {
        if (!current_)
            return;
        QuestionDraft& d = *current_;
        QuestionRecord r = QuestionRecord::Blank();
        std::string q = "question " + std::to_string(d.number);
        if (d.picture)
            Fill(r.PictureFile, *d.picture, "the picture name of " + q);
        if (!d.text.empty()) {
            // The text lines are joined with one blank, the inverse of the wrapping in TextLines.
            Located joined{{}, 0};
            for (std::size_t i = 0; i < d.text.size(); ++i) {
                const Located& part = d.text[i];
                if (i > 0)
                    joined.value.bytes += ' ';
                joined.value.bytes += part.value.bytes;
                // \0* is honoured only on the last line; on an earlier line it is reported, but
                // its bytes are still joined.
                if (part.value.nulFill && i + 1 < d.text.size())
                    Error(part.line, "\"\\0*\" ends the text: it belongs in the last \"text:\" "
                                     "line of " + q);
                // The first line that takes the text past its field is the one to name.
                if (joined.line == 0 && joined.value.bytes.size() > decltype(r.QuestionText)::kSize)
                    joined.line = part.line;
            }
            // When the text fits, the last text line is named; when it is too long, the first line
            // that pushed it past the field.
            if (joined.line == 0)
                joined.line = d.text.back().line;
            // The joined value takes only the last line's \0* flag.
            joined.value.nulFill = d.text.back().value.nulFill;
            Fill(r.QuestionText, joined, "the text of " + q);
        }
        // Answer slots never written keep the values of the blank record.
        for (std::size_t k = 0; k < 4; ++k) {
            if (!d.answers[k])
                continue;
            const AnswerDraft& a = *d.answers[k];
            std::string an = "answer " + std::to_string(k + 1) + " of " + q;
            if (a.text)
                Fill(r.AnswerText[k], *a.text, "the text of " + an);
            if (a.next)
                r.NextQuestion[k] = a.next->value;
            if (a.action)
                Fill(r.Action[k], *a.action, "the action of " + an);
            if (a.amount)
                r.Amount[k] = a.amount->value;
            if (a.required)
                Fill(r.RequiredItem[k], *a.required, "the required item of " + an);
            if (a.count)
                r.RequiredCount[k] = a.count->value;
            // Warnings read the built record, so they see the action and the item as stored in
            // their fields.
            WarnAnswer(r, k, a, an);
        }
        // The record is stored even when errors were reported for it, so question numbering stays
        // in step with the source.
        result_.level.questions.push_back(r);
        // drafts_ goes back down with the open question gone.
        --drafts_;
        current_.reset();
        currentAnswer_ = -1;
    }

    // Fields that build fine but are almost surely not what the author meant.
    void WarnAnswer(const QuestionRecord& r, std::size_t k, const AnswerDraft& a,
                    const std::string& an) {
        // ActionKeyword gives the keyword in upper case, or an empty string for an item name.
        std::string action = r.Action[k].Str();
        std::string keyword = ActionKeyword(action);
        if (a.action) {
            std::string like = LookalikeKeyword(action);
            if (!like.empty())
                Warn(a.action->line, "the action of " + an + " looks like the keyword \"" + like +
                                         "\" but is not one: the game takes it as an item name");
        }
        // For GAME OVER and NEXT LEVEL a requires line is reported as unused.
        if ((keyword == "GAME OVER" || keyword == "NEXT LEVEL") && a.required)
            Warn(a.required->line, "\"requires:\" of " + an + " is never checked: \"" + keyword +
                                       "\" answers are always accepted");
        // A non-blank required item without a count line warns, as "requires: Key" alone does,
        // since count 0 is met by any slot carrying the name.
        if (a.required && !Trim(r.RequiredItem[k].Str()).empty() && !a.count &&
            keyword != "GAME OVER" && keyword != "NEXT LEVEL")
            Warn(a.required->line, an + " requires an item without \"count:\": count 0 is met by "
                                        "any slot carrying the name, even with the count 0 "
                                        "(write \"count: 1\")");
        if (a.count && !a.required)
            Warn(a.count->line, "\"count:\" of " + an + " without \"requires:\" is never looked at");
        // An answer with blank text but other fields is reported because the game never offers it;
        // a wholly empty answer passes silently.
        if (!a.text || Trim(r.AnswerText[k].Str()).empty()) {
            if (a.next || a.action || a.amount || a.required || a.count)
                Warn(a.line, an + " has no text, so the game never offers it");
        }
    }

    std::string_view text_;
    std::string file_;
    ParseResult result_;
    // The question being read, if any; currentAnswer_ indexes its answers or is -1, and once
    // tailSeen_ is set no further question or tail is accepted.
    std::optional<QuestionDraft> current_;
    int currentAnswer_ = -1;
    int drafts_ = 0;
    bool tailSeen_ = false;
};

// ---- dumping ----------------------------------------------------------------------------------

// A field as a source value: its padding dropped, NUL padding written as "\0*".
std::string FieldValue(std::string_view f) {
    // An all-NUL field becomes just "\0*". A field ending in NUL keeps its content and gains
    // "\0*", so "cat.gif" followed by NULs gives "cat.gif\0*". Otherwise trailing blanks are
    // dropped as padding.
    if (AllNul(f))
        return "\\0*";
    if (f.back() == '\0') {
        std::size_t end = f.size();
        while (end > 0 && f[end - 1] == '\0')
            --end;
        return EscapeValue(f.substr(0, end)) + "\\0*";
    }
    std::size_t end = f.size();
    while (end > 0 && f[end - 1] == ' ')
        --end;
    return EscapeValue(f.substr(0, end));
}

// Only blanks count; an empty field is blank too.
bool IsBlankField(std::string_view f) {
    return std::all_of(f.begin(), f.end(), [](char c) { return c == ' '; });
}

// The question text as "text:" lines, wrapped at single blanks between words; the parser joins
// the lines with one blank again.
std::vector<std::string> TextLines(std::string_view f) {
    // The kind of padding stripped follows the last byte: NULs if it is a NUL, blanks otherwise.
    if (AllNul(f))
        return {"\\0*"};
    bool nulFill = f.back() == '\0';
    std::size_t end = f.size();
    char pad = nulFill ? '\0' : ' ';
    while (end > 0 && f[end - 1] == pad)
        --end;
    std::string_view content = f.substr(0, end);
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (true) {
        std::size_t split = std::string_view::npos;
        // Only a remainder longer than kTextWrap is split; with no split point within reach, the
        // rest stays one long line.
        if (content.size() - start > kTextWrap) {
            for (std::size_t i = start + 1; i + 1 < content.size() && i - start <= kTextWrap; ++i) {
                // Only a single blank between two non-blanks qualifies, because the parser puts
                // exactly one blank back. With 100 characters and such blanks at 70 and 85, the
                // last one within 78 of the start is 70, and the 29 characters after it form the
                // second line.
                if (content[i] == ' ' && content[i - 1] != ' ' && content[i + 1] != ' ')
                    split = i;
            }
        }
        if (split == std::string_view::npos) {
            lines.push_back(EscapeValue(content.substr(start)));
            break;
        }
        lines.push_back(EscapeValue(content.substr(start, split - start)));
        // The blank at the split is dropped here; the parser's join restores it.
        start = split + 1;
    }
    // \0* goes on the last line, the only place the parser accepts it.
    if (nulFill)
        lines.back() += "\\0*";
    return lines;
}

} // namespace

bool AllNul(std::string_view field) {
    // An empty field gives true.
    return std::all_of(field.begin(), field.end(), [](char c) { return c == '\0'; });
}

// {1, 2, 3} with ", " gives "1, 2, 3"; an empty list gives "".
std::string JoinNumbers(const std::vector<int>& numbers, std::string_view separator) {
    std::string s;
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (i > 0)
            s += separator;
        s += std::to_string(numbers[i]);
    }
    return s;
}

// Length of the UTF-8 sequence at s[i] and its code point; 0 when the bytes are not UTF-8.
std::size_t DecodeUtf8(std::string_view s, std::size_t i, char32_t& cp) {
    // i must be below s.size(), since s[i] is read unchecked. The pair 0xC3 0xA9 gives cp = 0xE9
    // and length 2; overlong forms fail the min check below.
    auto b = static_cast<unsigned char>(s[i]);
    std::size_t len;
    char32_t min;
    if (b < 0x80) {
        cp = b;
        return 1;
    } else if ((b & 0xE0) == 0xC0) {
        len = 2, cp = b & 0x1F, min = 0x80;
    } else if ((b & 0xF0) == 0xE0) {
        len = 3, cp = b & 0x0F, min = 0x800;
    } else if ((b & 0xF8) == 0xF0) {
        len = 4, cp = b & 0x07, min = 0x10000;
    } else {
        return 0;
    }
    if (i + len > s.size())
        return 0;
    for (std::size_t k = 1; k < len; ++k) {
        auto c = static_cast<unsigned char>(s[i + k]);
        if ((c & 0xC0) != 0x80)
            return 0;
        cp = (cp << 6) | (c & 0x3F);
    }
    if (cp < min || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        return 0;
    return len;
}

std::string Diagnostic::Format() const {
    if (line > 0)
        return file + ":" + std::to_string(line) + ": " + message;
    return file + ": " + message;
}

std::vector<std::uint8_t> LevelContent::Encode() const {
    // Records are written in order with the tail after them, so Decode of the result gives the
    // same number of records and the same tail.
    std::vector<std::uint8_t> out;
    out.reserve(questions.size() * QuestionRecord::kSize + tail.size());
    for (const QuestionRecord& q : questions) {
        auto b = q.Encode();
        out.insert(out.end(), b.begin(), b.end());
    }
    out.insert(out.end(), tail.begin(), tail.end());
    return out;
}

LevelContent LevelContent::Decode(std::span<const std::uint8_t> bytes) {
    LevelContent c;
    // Bytes past the last whole record, fewer than kSize, go to tail; a file two and a half
    // records long gives two records and half a record of tail.
    std::size_t whole = bytes.size() / QuestionRecord::kSize;
    c.questions.reserve(whole);
    for (std::size_t i = 0; i < whole; ++i)
        c.questions.push_back(QuestionRecord::Decode(bytes.data() + i * QuestionRecord::kSize));
    c.tail.assign(bytes.begin() + static_cast<std::ptrdiff_t>(whole * QuestionRecord::kSize),
                  bytes.end());
    return c;
}

std::string EscapeValue(std::string_view bytes) {
    // Edge blanks become \s so that StripBlanks in the parser keeps them: "  hi " gives
    // "\s\shi\s".
    std::size_t lead = 0;
    while (lead < bytes.size() && bytes[lead] == ' ')
        ++lead;
    std::size_t trail = 0;
    // The trailing count is bounded by what lead left, so an all-blank value counts only as
    // leading: three blanks give three \s, not six.
    while (trail < bytes.size() - lead && bytes[bytes.size() - 1 - trail] == ' ')
        ++trail;
    std::string out;
    for (std::size_t i = 0; i < lead; ++i)
        out += "\\s";
    for (std::size_t i = lead; i < bytes.size() - trail; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        switch (b) {
        case '\\': out += "\\\\"; continue;
        case '\r': out += "\\r"; continue;
        case '\n': out += "\\n"; continue;
        case '\t': out += "\\t"; continue;
        default: break;
        }
        // Control characters, the five bytes the code page leaves undefined, and the invisible
        // no-break space and soft hyphen are written by number.
        bool byNumber = b < 0x20 || b == 0x7F || b == 0x81 || b == 0x8D || b == 0x8F ||
                        b == 0x90 || b == 0x9D || b == 0xA0 || b == 0xAD;
        if (byNumber)
            out += "\\x" + Hex2(b);
        else
            out += Cp1252ToUtf8(bytes.substr(i, 1));
    }
    for (std::size_t i = 0; i < trail; ++i)
        out += "\\s";
    return out;
}

// Literal characters go through AppendLiteral to Windows-1252 bytes, while escapes give bytes
// directly: "A\x41" gives "AA", since 4 * 16 + 1 = 65.
std::optional<Value> DecodeValue(std::string_view raw, std::string& error) {
    Value v;
    std::size_t i = 0;
    while (i < raw.size()) {
        char c = raw[i];
        if (c != '\\') {
            if (!AppendLiteral(raw, i, v.bytes, error))
                return std::nullopt;
            continue;
        }
        if (i + 1 >= raw.size()) {
            error = "a lone \"\\\" ends the value (write \\\\ for a backslash)";
            return std::nullopt;
        }
        char e = raw[i + 1];
        switch (e) {
        case '\\': v.bytes += '\\'; i += 2; continue;
        case 'r': v.bytes += '\r'; i += 2; continue;
        case 'n': v.bytes += '\n'; i += 2; continue;
        case 't': v.bytes += '\t'; i += 2; continue;
        case 's': v.bytes += ' '; i += 2; continue;
        case 'x': {
            // A hex digit past the end of raw counts as missing, so a cut-off "\x4" fails.
            int hi = i + 2 < raw.size() ? HexDigit(raw[i + 2]) : -1;
            int lo = i + 3 < raw.size() ? HexDigit(raw[i + 3]) : -1;
            if (hi < 0 || lo < 0) {
                error = "\"\\x\" needs two hex digits, as in \\xE4";
                return std::nullopt;
            }
            v.bytes += static_cast<char>(hi * 16 + lo);
            i += 4;
            continue;
        }
        case '0':
            // \0* counts only as the last three characters of the value; it sets nulFill and adds
            // no byte.
            if (i + 2 < raw.size() && raw[i + 2] == '*' && i + 3 == raw.size()) {
                v.nulFill = true;
                i += 3;
                continue;
            }
            error = "\"\\0\" is only known as \"\\0*\" at the end of a value (the rest of the "
                    "field NUL characters); write \\x00 for one NUL character";
            return std::nullopt;
        default: {
            error = "unknown escape \"\\" + std::string(1, e) +
                    "\" (known: \\\\ \\r \\n \\t \\s \\xHH \\0*)";
            return std::nullopt;
        }
        }
    }
    return v;
}

// Converts the whole string and stops at the first character without a single Windows-1252 byte.
std::optional<std::string> Utf8ToCp1252Strict(std::string_view utf8, std::string& error) {
    std::string out;
    std::size_t i = 0;
    while (i < utf8.size()) {
        if (!AppendLiteral(utf8, i, out, error))
            return std::nullopt;
    }
    return out;
}

std::string ActionKeyword(std::string_view actionField) {
    // Blanks are trimmed and case is ignored, so " game over " is the keyword "GAME OVER".
    std::string a = UpperCase(Trim(actionField));
    if (a == "GAME OVER" || a == "NEXT LEVEL" || a == "IQ")
        return a;
    return {};
}

std::string LookalikeKeyword(std::string_view actionField) {
    if (!ActionKeyword(actionField).empty())
        return {};
    // After upper-casing, only ASCII letters and digits are kept. "Game-Ovr" becomes "GAMEOVR",
    // one edit from "GAMEOVER", and "next_level" becomes "NEXTLEVEL"; exact keywords have already
    // returned empty above.
    std::string norm;
    for (char c : UpperCase(actionField)) {
        if ((c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))
            norm += c;
    }
    if (norm.empty())
        return {};
    // "I.Q." normalizes to "IQ".
    if (norm == "IQ")
        return "IQ";
    if (EditDistance(norm, "GAMEOVER") <= 1)
        return "GAME OVER";
    if (EditDistance(norm, "NEXTLEVEL") <= 1)
        return "NEXT LEVEL";
    return {};
}

ParseResult ParseLevelSource(std::string_view text, const std::string& fileName) {
    return Parser(text, fileName).Run();
}

std::string DumpLevel(std::span<const std::uint8_t> bytes, const std::string& fileName) {
    // The header line counts whole records and all bytes; a trailing part shorter than a record is
    // written as a tail line at the end.
    LevelContent level = LevelContent::Decode(bytes);
    std::string out = "# Level file " + fileName + ": " + std::to_string(level.questions.size()) +
                      (level.questions.size() == 1 ? " question" : " questions") + ", " +
                      std::to_string(bytes.size()) + " bytes.\n";
    for (std::size_t qi = 0; qi < level.questions.size(); ++qi) {
        const QuestionRecord& q = level.questions[qi];
        out += "\nquestion " + std::to_string(qi + 1) + "\n";
        // Blank fields and zero numbers are left out of the dump.
        if (!IsBlankField(q.PictureFile.Str()))
            out += "picture: " + FieldValue(q.PictureFile.Str()) + "\n";
        if (!IsBlankField(q.QuestionText.Str())) {
            for (const std::string& line : TextLines(q.QuestionText.Str()))
                out += "text: " + line + "\n";
        }
        for (std::size_t k = 0; k < 4; ++k) {
            // An answer is skipped only when all six of its fields are blank or zero; one with
            // blank text but other fields is still written, as "answer K:" with nothing after the
            // colon.
            bool blank = IsBlankField(q.AnswerText[k].Str()) && q.NextQuestion[k] == 0 &&
                         IsBlankField(q.Action[k].Str()) && q.Amount[k] == 0 &&
                         IsBlankField(q.RequiredItem[k].Str()) && q.RequiredCount[k] == 0;
            if (blank)
                continue;
            std::string text = FieldValue(q.AnswerText[k].Str());
            out += "answer " + std::to_string(k + 1) + ":" + (text.empty() ? "" : " " + text) + "\n";
            // Fields are indented under their answer; the parser strips the blanks.
            if (q.NextQuestion[k] != 0)
                out += "  next: " + std::to_string(q.NextQuestion[k]) + "\n";
            if (!IsBlankField(q.Action[k].Str()))
                out += "  action: " + FieldValue(q.Action[k].Str()) + "\n";
            if (q.Amount[k] != 0)
                out += "  amount: " + std::to_string(q.Amount[k]) + "\n";
            if (!IsBlankField(q.RequiredItem[k].Str()))
                out += "  requires: " + FieldValue(q.RequiredItem[k].Str()) + "\n";
            if (q.RequiredCount[k] != 0)
                out += "  count: " + std::to_string(q.RequiredCount[k]) + "\n";
        }
    }
    if (!level.tail.empty()) {
        std::string tail(level.tail.begin(), level.tail.end());
        // The explanation is a '#' line, which the parser skips.
        out += "\n# The file's length is not a multiple of " + std::to_string(QuestionRecord::kSize) +
               " bytes: these " + std::to_string(level.tail.size()) +
               " bytes follow the last whole record. The game reads them as no question.\n";
        out += "tail: " + EscapeValue(tail) + "\n";
    }
    return out;
}

} // namespace quib::leveltool
