#include "Settings.h"

#include "engine/Level.h"
#include "platform/Files.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

#ifndef _WIN32
#include <pwd.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace quib {

namespace {

constexpr std::string_view kNoSetupText =
    "Bitte zuerst das QuibGame Setup starten, und dort mindestens den PFAD einstellen!";
constexpr std::string_view kNoSetupTitle = "nix function!";
constexpr std::string_view kNoLevelTitle = "nix Level!";

std::string NoLevelText() {
    return "Die Datei Level000.Qib ist besch\xC3\xA4" "digt oder konnte nicht gefunden werden. "
           "Wahrscheinlich ist der Pfad falsch festgelegt.\r\r-> Starte das QuibGame Setup!";
}

// The settings path, with its folder created when missing (a fresh account has no ~/.config),
// each new folder made durable in its parent. Throws FileError.
fs::path SettingsPathWithFolder() {
    fs::path path = SettingsFilePath();
    try {
        MakeFolders(path.parent_path());
    } catch (const FileError& e) {
        // The player looks for the settings file: the message names it, the reason the folder.
        throw FileError(path, std::string("cannot create its folder: ") + e.what(), e.reason(),
                        e.error());
    }
    return path;
}

} // namespace

fs::path SettingsFilePath() {
#ifdef _WIN32
    return fs::path("C:\\WINDOWS\\QuibGame.Ini");
#else
    fs::path base = UserBaseFolder("XDG_CONFIG_HOME", ".config");
    // Without any home the file has no place; an empty path makes the open fail, which the
    // start-up check reports as a missing setup rather than reading a file of the working folder.
    return base.empty() ? fs::path() : base / "QuibGame.Ini";
#endif
}

fs::path UserBaseFolder(const char* xdgVariable, const fs::path& underHome) {
    const char* xdg = std::getenv(xdgVariable);
    if (xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg);
    fs::path home;
    if (const char* env = std::getenv("HOME"); env && fs::path(env).is_absolute())
        home = env;
#ifndef _WIN32
    else if (const passwd* pw = ::getpwuid(::getuid());
             pw && pw->pw_dir && fs::path(pw->pw_dir).is_absolute())
        home = pw->pw_dir;
#endif
    return home.empty() ? fs::path() : home / underHome;
}

std::string DeriveDataPath(const FixedText<256>& dataFolder) {
    // The folder's name ends at its first NUL, as picture names do: a field that the setup
    // program never assigned beyond the name holds NULs there, not blanks.
    std::string folder = dataFolder.Str();
    folder.resize(std::min(folder.size(), folder.find('\0')));
    std::string path = Cp1252ToUtf8(Trim(folder));
    if (path.empty() || path.back() != '\\')
        path += '\\';
    return path;
}

bool LoadSettings(Game& game, MessagePort& messages, ProcessEndPort& end) {
    std::uint64_t length = 0;
    std::array<std::uint8_t, SettingsRecord::kSize> raw{};
    try {
        RecordFile file(SettingsPathWithFolder(), SettingsRecord::kSize); // created when missing
        length = file.Length();
        if (length > 0) {
            std::size_t got = file.Read(1, raw);
            // A short file: what is missing counts as blank text and zero counters.
            std::fill(raw.begin() + static_cast<std::ptrdiff_t>(std::min<std::size_t>(got, 692)),
                      raw.begin() + 692, std::uint8_t{' '});
        }
    } catch (const FileError&) {
        length = 0; // an unreadable settings file is as good as none
    }
    if (length == 0) {
        messages.Show(kNoSetupText, kNoSetupTitle, MsgIcon::Information, MsgButtons::Ok);
        end.EndNow();
        return false;
    }
    game.settings = SettingsRecord::Decode(raw.data());
    game.settings.Starts = SaturatingAdd32(game.settings.Starts, 1);
    game.state.DataPath = DeriveDataPath(game.settings.DataFolder);

    fs::path level0 = DataFile(game.state, "Level000.Qib");
    std::uint64_t levelLength = 0;
    bool opened = false;
    try {
        RecordFile file(level0, QuestionRecord::kSize);
        opened = true;
        levelLength = file.Length();
    } catch (const FileError&) {
        // The folder does not exist or cannot be read: the same as a missing level file.
    }
    if (levelLength > 0) {
        game.state.StartNewGame();
        return true;
    }
    messages.Show(NoLevelText(), kNoLevelTitle, MsgIcon::Information, MsgButtons::Ok);
    if (opened) {
        try {
            DeleteFile(level0);
        } catch (const FileError&) {
        }
    }
    end.EndNow();
    return false;
}

void SaveSettings(Game& game) {
    game.settings.Status = "GEKLAPPT!";
    WriteSettingsFile(game.settings);
}

SettingsRecord FirstStartSettings(std::string_view dataFolderBytes) {
    SettingsRecord record;
    record.Status = "";
    record.SetupText1 = "";
    record.SetupText2 = "";
    record.DataFolder = dataFolderBytes;
    return record;
}

void WriteSettingsFile(const SettingsRecord& record) {
    fs::path path = SettingsPathWithFolder();
    // Only record 1 is the game's: whatever follows it in the file stays as it is.
    std::vector<std::uint8_t> bytes = ReadWholeFile(path);
    const auto encoded = record.Encode();
    if (bytes.size() < encoded.size())
        bytes.resize(encoded.size());
    std::copy(encoded.begin(), encoded.end(), bytes.begin());
    AtomicReplace(path, bytes);
}

} // namespace quib
