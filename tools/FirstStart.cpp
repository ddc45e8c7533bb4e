#include "FirstStart.h"

#include "data/SaveTransfer.h"
#include "data/Settings.h"
#include "engine/Level.h"
#include "engine/Records.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/file.h>
#include <sstream>
#include <system_error>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace quib::setup {

namespace {

constexpr const char* kAppFolder = "QuibGame";

bool SettingsFileHoldsSomething() {
    std::error_code ec;
    fs::path settings = SettingsFilePath();
    return fs::exists(settings, ec) && fs::file_size(settings, ec) > 0 && !ec;
}

void SyncFile(const fs::path& file) {
    int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw fs::filesystem_error("cannot open the copy", file,
                                   std::error_code(errno, std::generic_category()));
    int rc = ::fsync(fd);
    int err = errno;
    ::close(fd);
    if (rc != 0)
        throw fs::filesystem_error("cannot flush the copy", file,
                                   std::error_code(err, std::generic_category()));
}

// Copies files and folders; the copies belong to the player and can be written (the installed
// demo may be read-only).
void CopyTree(const fs::path& from, const fs::path& to) {
    fs::create_directory(to);
    for (const fs::directory_entry& e : fs::directory_iterator(from)) {
        fs::path dest = to / e.path().filename();
        if (e.is_directory()) {
            CopyTree(e.path(), dest);
        } else if (e.is_regular_file()) {
            fs::copy_file(e.path(), dest);
            fs::permissions(dest, fs::perms::owner_read | fs::perms::owner_write,
                            fs::perm_options::add);
            SyncFile(dest);
        }
    }
    SyncFolder(to);
}

// The temporary siblings are named .QuibGame-<pid>-XXXXXX. One whose process is gone is what an
// interrupted copy left behind.
void RemoveAbandonedCopies(const fs::path& parent, const std::string& name) {
    std::error_code ec;
    const std::string prefix = "." + name + "-";
    for (const fs::directory_entry& e : fs::directory_iterator(parent, ec)) {
        std::string file = e.path().filename().string();
        if (file.rfind(prefix, 0) != 0)
            continue;
        long pid = std::strtol(file.c_str() + prefix.size(), nullptr, 10);
        if (pid > 0 && pid != ::getpid() && ::kill(static_cast<pid_t>(pid), 0) != 0 &&
            errno == ESRCH)
            fs::remove_all(e.path(), ec);
    }
}

// Renames a folder unless the target exists (also when it is an empty folder, which plain
// rename would replace). False when the target exists.
bool RenameNoReplace(const fs::path& from, const fs::path& to) {
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return true;
    int err = errno;
    if (err == EEXIST || err == ENOTEMPTY)
        return false;
    if (err == EINVAL || err == ENOSYS) { // a file system without RENAME_NOREPLACE
        std::error_code ec;
        if (fs::exists(to, ec))
            return false;
        fs::rename(from, to);
        return true;
    }
    throw fs::filesystem_error("cannot rename the prepared copy", from, to,
                               std::error_code(err, std::generic_category()));
}

} // namespace

int WriteSettingsFor(const std::string& folderArg, bool force, std::ostream& out,
                     std::ostream& err) {
    std::error_code ec;
    if (!fs::is_directory(folderArg, ec)) {
        err << "quibgame-setup: the data folder '" << folderArg << "' does not exist\n";
        return kUsage;
    }
    fs::path folder = fs::absolute(folderArg, ec).lexically_normal();
    std::string text = folder.string();
    while (text.size() > 1 && text.back() == '/')
        text.pop_back();
    // The game joins the data folder and its file names with "\" and splits them there again,
    // so a backslash inside a folder name would send it somewhere else.
    if (text.find('\\') != std::string::npos) {
        err << "quibgame-setup: the path '" << text
            << "' contains a backslash, which the game reads as a folder separator\n";
        return kUsage;
    }
    bool lossless = true;
    std::string bytes = Utf8ToCp1252(text, &lossless);
    if (!lossless || bytes.size() > 256) {
        err << "quibgame-setup: the path '" << text
            << "' cannot be stored (at most 256 Windows-1252 characters)\n";
        return kUsage;
    }
    fs::path settings = SettingsFilePath();
    if (SettingsFileHoldsSomething() && !force) {
        err << "quibgame-setup: " << settings.string()
            << " exists already and keeps the play counters; use --force to replace it\n";
        return kFailed;
    }
    const SettingsRecord record = FirstStartSettings(bytes);
    try {
        WriteSettingsFile(record);
    } catch (const std::exception& e) {
        err << "quibgame-setup: " << e.what() << "\n";
        return kFailed;
    }
    out << "quibgame-setup: " << settings.string() << " now names " << text << "\n";
    return kOk;
}

fs::path PlayerDataFolder() {
    fs::path base = UserBaseFolder("XDG_DATA_HOME", fs::path(".local") / "share");
    return base.empty() ? fs::path() : base / kAppFolder;
}

fs::path ProgramFolder(const char* argv0) {
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (ec || self.empty())
        self = fs::absolute(argv0 ? argv0 : "", ec);
    return self.parent_path();
}

namespace {
// A program run from its build folder finds that folder's CMake cache one level up.
bool InBuildTree(const fs::path& programFolder) {
    std::error_code ec;
    return fs::exists(programFolder.parent_path() / "CMakeCache.txt", ec);
}
} // namespace

std::optional<fs::path> FindDemo(const fs::path& programFolder) {
    std::error_code ec;
    fs::path installed = programFolder.parent_path() / "share" / "quibgame" / "demo";
    if (fs::is_directory(installed, ec))
        return installed;
    fs::path built = programFolder.parent_path() / "demo" / "data";
    if (InBuildTree(programFolder) && fs::is_directory(built, ec))
        return built;
    return std::nullopt;
}

fs::path FindGame(const fs::path& programFolder) {
    std::error_code ec;
    fs::path beside = programFolder / "quibgame";
    if (!fs::exists(beside, ec) && InBuildTree(programFolder))
        return programFolder.parent_path() / "app" / "quibgame";
    return beside;
}

bool CopyDemoTo(const fs::path& demo, const fs::path& target) {
    std::error_code ec;
    if (fs::exists(target, ec))
        return false;
    fs::path parent = target.parent_path();
    fs::create_directories(parent);
    const std::string name = target.filename().string();
    RemoveAbandonedCopies(parent, name);
    std::string tmpl = (parent / ("." + name + "-" + std::to_string(::getpid()) + "-XXXXXX")).string();
    if (!::mkdtemp(tmpl.data()))
        throw fs::filesystem_error("cannot create a folder beside the data folder", parent,
                                   std::error_code(errno, std::generic_category()));
    fs::path part = tmpl;
    try {
        fs::remove(part); // CopyTree creates it again
        CopyTree(demo, part);
        bool renamed = RenameNoReplace(part, target);
        if (!renamed)
            fs::remove_all(part, ec); // prepared meanwhile by another start: that one stays
        SyncFolder(parent);
        return renamed;
    } catch (...) {
        fs::remove_all(part, ec);
        throw;
    }
}

std::string GermanReason(int error) {
    // These messages name the folder or file and what could not be done with it, so a refusal
    // and a missing entry are said without naming reading or writing again; every other reason
    // is the file layer's.
    switch (error) {
    case EACCES:
    case EPERM:
        return "keine Berechtigung";
    case ENOENT:
        return "nicht vorhanden";
    default:
        return GermanSystemReason(error, true);
    }
}

namespace {

std::string Quoted(const fs::path& path) {
    return "\u201E" + path.string() + "\u201C";
}

// The folder exists (created when missing) and the user may create files in it.
std::optional<std::string> UsableFolder(const fs::path& folder) {
    std::error_code ec;
    fs::create_directories(folder, ec);
    if (ec)
        return "Der Ordner " + Quoted(folder) +
               " kann nicht angelegt werden: " + GermanReason(ec.value()) + ".";
    if (::access(folder.c_str(), W_OK | X_OK) != 0)
        return "In den Ordner " + Quoted(folder) +
               " kann nicht geschrieben werden: " + GermanReason(errno) + ".";
    return std::nullopt;
}

std::string FixPermissionsHint(const fs::path& folder) {
    return "\n\nWas tun: Sorge daf\u00FCr, dass Dein Benutzer in " + Quoted(folder) +
           " schreiben darf (zum Beispiel mit \u201Echmod u+rwx\u201C) und dort Platz ist, "
           "dann starte QuibGame erneut.";
}

std::optional<std::string> CheckSettingsPlace(const fs::path& settings) {
    if (settings.empty())
        return std::string("QuibGame findet keinen Benutzerordner f\u00FCr seine Einstellungen: "
                           "HOME ist nicht gesetzt, und das Benutzerkonto nennt keinen."
                           "\n\nWas tun: Starte QuibGame mit einem Benutzerkonto, das einen "
                           "Benutzerordner hat, oder setze HOME.");
    const fs::path folder = settings.parent_path();
    if (auto problem = UsableFolder(folder))
        return "Die Einstellungen von QuibGame k\u00F6nnen nicht gespeichert werden.\n" + *problem +
               FixPermissionsHint(folder);
    std::error_code ec;
    if (fs::exists(settings, ec) && ::access(settings.c_str(), R_OK | W_OK) != 0)
        return "Die Einstellungsdatei " + Quoted(settings) +
               " kann nicht gelesen oder geschrieben werden: " + GermanReason(errno) + "." +
               FixPermissionsHint(settings);
    return std::nullopt;
}

// The data folder that the settings file names, as the game finds it.
struct NamedData {
    fs::path folder;
    fs::path level0;
};
NamedData ReadNamedData(const fs::path& settings) {
    std::vector<std::uint8_t> bytes = ReadWholeFile(settings);
    // A short file: what is missing counts as blank, as the game reads it.
    bytes.resize(SettingsRecord::kSize, ' ');
    GameState state;
    state.DataPath = DeriveDataPath(SettingsRecord::Decode(bytes.data()).DataFolder);
    return {ResolveName(state.DataPath), DataFile(state, "Level000.Qib")};
}

bool HasLevel0(const fs::path& level0) {
    std::error_code ec;
    return fs::is_regular_file(level0, ec) && fs::file_size(level0, ec) > 0 && !ec;
}

bool SameFolder(const fs::path& a, const fs::path& b) {
    std::error_code ec1, ec2;
    fs::path ca = fs::weakly_canonical(a, ec1), cb = fs::weakly_canonical(b, ec2);
    return !ec1 && !ec2 ? ca == cb : a.lexically_normal() == b.lexically_normal();
}

bool EntryExists(const fs::path& folder, const std::string& name) {
    std::error_code ec;
    return fs::exists(ResolveName((folder / name).string()), ec);
}

// Moves what `from` has and `to` lacks into `to` (names matched as the game matches them), the
// first level file last, so that an interrupted repair is repaired again on the next start.
void MoveMissing(const fs::path& from, const fs::path& to) {
    std::vector<fs::directory_entry> entries(fs::directory_iterator(from), {});
    std::stable_partition(entries.begin(), entries.end(), [](const fs::directory_entry& e) {
        return !SameFileName(e.path().filename().string(), "Level000.qib");
    });
    for (const fs::directory_entry& e : entries) {
        const std::string name = e.path().filename().string();
        if (!EntryExists(to, name))
            RenameNoReplace(e.path(), to / name);
        else if (e.is_directory() && fs::is_directory(ResolveName((to / name).string())))
            MoveMissing(e.path(), ResolveName((to / name).string()));
    }
    SyncFolder(to);
}

// The player's own data folder without a first level file: the demo's files that are missing
// are put back; the saves and high scores that are still there stay.
void RepairFromDemo(const fs::path& demo, const fs::path& folder) {
    std::error_code ec;
    if (!fs::exists(folder, ec)) {
        CopyDemoTo(demo, folder);
        return;
    }
    // An empty first level file is what a start of the game leaves behind; it holds nothing.
    const fs::path level0 = ResolveName((folder / "Level000.qib").string());
    if (fs::is_regular_file(level0, ec) && fs::file_size(level0, ec) == 0)
        fs::remove(level0);
    // A complete copy beside the folder first, so that only whole files are moved in.
    // Hidden and named like the copies of CopyDemoTo, so that one left by a crash is removed.
    RemoveAbandonedCopies(folder.parent_path(), folder.filename().string());
    std::string stagingName = ".";
    stagingName += folder.filename().string();
    stagingName += '-';
    stagingName += std::to_string(::getpid());
    stagingName += "-demo";
    const fs::path staging = folder.parent_path() / stagingName;
    fs::remove_all(staging, ec);
    CopyDemoTo(demo, staging);
    try {
        MoveMissing(staging, folder);
    } catch (...) {
        fs::remove_all(staging, ec);
        throw;
    }
    fs::remove_all(staging, ec);
}

std::string ErrorReason(const std::exception& e) {
    if (const auto* fe = dynamic_cast<const fs::filesystem_error*>(&e))
        return GermanReason(fe->code().value());
    if (const auto* fe = dynamic_cast<const FileError*>(&e))
        return fe->reason();
    return e.what();
}

std::string WhereTheDemoIs(const fs::path& programFolder) {
    return (programFolder.parent_path() / "share" / "quibgame" / "demo").string();
}

// The player's own data folder, gone or without its first level: prepared again from the demo.
std::optional<std::string> RepairOwnFolder(const fs::path& programFolder, const fs::path& own,
                                           std::ostream& out, std::ostream& err) {
    std::optional<fs::path> demo = FindDemo(programFolder);
    if (!demo)
        return "Der Datenordner " + Quoted(own) +
               " fehlt oder enth\u00E4lt keine Datei Level000.qib, und die mitgelieferte Demo "
               "wurde nicht gefunden (" +
               WhereTheDemoIs(programFolder) + ").\n\nWas tun: Installiere QuibGame erneut.";
    if (auto problem = UsableFolder(own.parent_path()))
        return "Der Datenordner " + Quoted(own) + " kann nicht neu angelegt werden.\n" + *problem +
               FixPermissionsHint(own.parent_path());
    try {
        RepairFromDemo(*demo, own);
        out << "quibgame-setup: the demo was copied to " << own.string() << " again\n";
    } catch (const std::exception& e) {
        err << "quibgame-setup: the demo could not be copied to " << own.string() << ": "
            << e.what() << "\n";
        return "Der Datenordner " + Quoted(own) +
               " konnte nicht neu angelegt werden: " + ErrorReason(e) + "." +
               FixPermissionsHint(own.parent_path());
    }
    return std::nullopt;
}

std::optional<std::string> FirstStart(const fs::path& programFolder, std::ostream& out,
                                      std::ostream& err) {
    const fs::path data = PlayerDataFolder();
    std::error_code ec;
    bool copied = false;
    if (!fs::exists(data, ec)) {
        std::optional<fs::path> demo = FindDemo(programFolder);
        if (!demo) {
            // The game starts and tells the player that it has no settings.
            err << "quibgame-setup: the demo data that comes with the game was not found in "
                << WhereTheDemoIs(programFolder) << "\n";
            return std::nullopt;
        }
        if (auto problem = UsableFolder(data.parent_path()))
            return "Die Spieldaten von QuibGame k\u00F6nnen nicht angelegt werden.\n" + *problem +
                   FixPermissionsHint(data.parent_path());
        try {
            copied = CopyDemoTo(*demo, data);
            if (copied)
                out << "quibgame-setup: the demo was copied to " << data.string() << "\n";
        } catch (const std::exception& e) {
            err << "quibgame-setup: the demo could not be copied to " << data.string() << ": "
                << e.what() << "\n";
            return "Die Demo konnte nicht nach " + Quoted(data) +
                   " kopiert werden: " + ErrorReason(e) + "." +
                   FixPermissionsHint(data.parent_path());
        }
    } else if (!HasLevel0(ResolveName((data / "Level000.qib").string()))) {
        if (auto problem = RepairOwnFolder(programFolder, data, out, err))
            return problem;
    }
    std::ostringstream why;
    if (WriteSettingsFor(data.string(), false, out, why) != kOk) {
        err << why.str();
        // A copy without settings naming it is not left behind: the next start begins anew.
        if (copied)
            fs::remove_all(data, ec);
        return "Die Einstellungsdatei " + Quoted(SettingsFilePath()) +
               " konnte nicht geschrieben werden.\n(" + why.str().substr(0, why.str().find('\n')) +
               ")" + FixPermissionsHint(SettingsFilePath().parent_path());
    }
    return std::nullopt;
}

} // namespace

namespace {

// Held while one start prepares: two starts at once (a double click in the menu) then prepare one
// after the other, and the second finds the settings the first wrote instead of failing on them or
// removing the copy they name. The folder itself is locked, so no lock file is left in it; the
// descriptor is closed before the game is started.
class FolderLock {
  public:
    explicit FolderLock(const fs::path& folder)
        : fd_(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)) {
        while (fd_ >= 0 && ::flock(fd_, LOCK_EX) != 0 && errno == EINTR) {
        }
    }
    ~FolderLock() {
        if (fd_ >= 0)
            ::close(fd_);
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

  private:
    int fd_;
};

} // namespace

std::optional<std::string> PrepareToPlay(const fs::path& programFolder, std::ostream& out,
                                         std::ostream& err) {
    const fs::path settings = SettingsFilePath();
    if (auto problem = CheckSettingsPlace(settings))
        return problem;
    FolderLock preparing(settings.parent_path());
    if (!SettingsFileHoldsSomething())
        return FirstStart(programFolder, out, err);

    NamedData named;
    try {
        named = ReadNamedData(settings);
    } catch (const std::exception& e) {
        return "Die Einstellungsdatei " + Quoted(settings) +
               " kann nicht gelesen werden: " + ErrorReason(e) + "." +
               FixPermissionsHint(settings.parent_path());
    }
    if (HasLevel0(named.level0)) {
        if (::access(named.level0.c_str(), R_OK) != 0)
            return "Die Datei " + Quoted(named.level0) +
                   " kann nicht gelesen werden: " + GermanReason(errno) +
                   ".\n\nWas tun: Gib Deinem Benutzer Leserechte auf den "
                   "Datenordner " +
                   Quoted(named.folder) + ".";
        return std::nullopt;
    }
    const fs::path own = PlayerDataFolder();
    if (!own.empty() && SameFolder(named.folder, own)) {
        if (auto problem = RepairOwnFolder(programFolder, own, out, err))
            return problem;
        return std::nullopt;
    }
    return "Der Datenordner\n" + Quoted(named.folder) +
           "\nfehlt oder enth\u00E4lt keine Datei Level000.qib.\n\n"
           "Was tun: Stelle den Ordner wieder her. Oder stelle einen anderen Datenordner ein mit\n"
           "    quibgame-setup --force ORDNER\n"
           "Oder l\u00F6sche die Einstellungsdatei " +
           Quoted(settings) +
           ", dann legt der n\u00E4chste Start aus dem Men\u00FC die mitgelieferte Demo neu an. "
           "(Auf diesen beiden Wegen beginnt die Spielstatistik von vorn.)";
}

namespace {

// The data folder that the settings file names, as GameState::DataPath; nothing (and why, on
// err) when there is no settings file naming one or that folder is gone.
std::optional<std::string> SettingsDataPath(std::ostream& err) {
    const fs::path settings = SettingsFilePath();
    std::vector<std::uint8_t> bytes;
    try {
        if (!settings.empty())
            bytes = ReadWholeFile(settings);
    } catch (const FileError& e) {
        err << "quibgame-setup: Die Einstellungsdatei " << Quoted(e.path())
            << " kann nicht gelesen werden: " << e.reason() << ".\n";
        return std::nullopt;
    }
    std::string dataPath;
    if (!bytes.empty()) {
        // A short file: what is missing counts as blank, as the game reads it.
        bytes.resize(std::max(bytes.size(), SettingsRecord::kSize), ' ');
        dataPath = DeriveDataPath(SettingsRecord::Decode(bytes.data()).DataFolder);
    }
    if (dataPath.empty() || dataPath == "\\") {
        err << "quibgame-setup: Keine Einstellungsdatei nennt einen Datenordner ("
            << Quoted(settings)
            << "). Starte QuibGame einmal aus dem Men\u00FC oder nenne den Datenordner mit "
               "\u201Equibgame-setup DATENORDNER\u201C.\n";
        return std::nullopt;
    }
    std::error_code ec;
    const fs::path folder = ResolveName(dataPath);
    if (!fs::is_directory(folder, ec)) {
        err << "quibgame-setup: Den Datenordner " << Quoted(folder)
            << ", den die Einstellungsdatei nennt, gibt es nicht.\n";
        return std::nullopt;
    }
    return dataPath;
}

// A save name from a file, for the terminal: control characters (which a hostile file could use
// to drive the terminal) shown as "?".
std::string Printable(const std::string& utf8) {
    std::string text;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        const bool c1 = c == 0xC2 && i + 1 < utf8.size() &&
                        static_cast<unsigned char>(utf8[i + 1]) >= 0x80 &&
                        static_cast<unsigned char>(utf8[i + 1]) <= 0x9F;
        if (c < 0x20 || c == 0x7F || c1) {
            text += '?';
            i += c1 ? 1 : 0;
        } else {
            text += static_cast<char>(c);
        }
    }
    return text;
}

} // namespace

int ExportSavesTo(const std::string& file, bool force, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    const fs::path target = fs::absolute(file, ec);
    if (fs::is_directory(target, ec)) {
        err << "quibgame-setup: " << Quoted(target) << " ist ein Ordner, keine Datei.\n";
        return kFailed;
    }
    // An export is a copy the player keeps: one given by mistake is not overwritten.
    if (fs::exists(fs::symlink_status(target, ec)) && !force) {
        err << "quibgame-setup: Die Datei " << Quoted(target)
            << " gibt es schon; mit --force wird sie ersetzt.\n";
        return kFailed;
    }
    const std::optional<std::string> dataPath = SettingsDataPath(err);
    if (!dataPath)
        return kFailed;
    std::vector<std::uint8_t> bytes;
    try {
        bytes = ExportSaves(*dataPath);
    } catch (const SavesFileError& e) {
        err << "quibgame-setup: " << e.what() << "\n";
        return kFailed;
    } catch (const FileError& e) {
        err << "quibgame-setup: Die Spielst\u00E4nde in " << Quoted(e.path())
            << " k\u00F6nnen nicht gelesen werden: " << e.reason() << ".\n";
        return kFailed;
    }
    try {
        AtomicReplace(target, bytes);
    } catch (const FileError& e) {
        err << "quibgame-setup: Die Datei " << Quoted(target)
            << " kann nicht geschrieben werden: " << e.reason() << ".\n";
        return kFailed;
    }
    const std::uint32_t games = CheckSavesFile(bytes);
    out << "quibgame-setup: " << games << (games == 1 ? " Spielstand" : " Spielst\u00E4nde")
        << " aus " << Quoted(ResolveName(*dataPath)) << " nach " << Quoted(target)
        << " exportiert.\n";
    return kOk;
}

int ImportSavesFrom(const std::string& file, bool replace, std::ostream& out, std::ostream& err) {
    std::error_code ec;
    const fs::path source = fs::absolute(file, ec);
    if (!fs::exists(source, ec)) {
        err << "quibgame-setup: Die Datei " << Quoted(source) << " gibt es nicht.\n";
        return kFailed;
    }
    std::vector<std::uint8_t> bytes;
    try {
        // A file beyond the limit is refused without being read into memory: one byte more than
        // the limit is enough to refuse it.
        ReadWholeFileInto(source, [&bytes](std::uint64_t size) {
            bytes.resize(static_cast<std::size_t>(std::min(size, kMaxSavesFileBytes + 1)));
            return std::span<std::uint8_t>(bytes);
        });
    } catch (const FileError& e) {
        err << "quibgame-setup: Die Datei " << Quoted(source)
            << " kann nicht gelesen werden: " << e.reason() << ".\n";
        return kFailed;
    }
    const std::optional<std::string> dataPath = SettingsDataPath(err);
    if (!dataPath)
        return kFailed;
    ImportResult result;
    try {
        result = ImportSaves(*dataPath, bytes, replace ? EqualNames::Replace : EqualNames::Keep);
    } catch (const SavesFileError& e) {
        err << "quibgame-setup: " << Quoted(source) << ": " << e.what() << "\n";
        return kFailed;
    } catch (const FileError& e) {
        err << "quibgame-setup: Die Spielst\u00E4nde in " << Quoted(e.path())
            << " k\u00F6nnen nicht geschrieben werden: " << e.reason() << ".\n";
        return kFailed;
    }
    for (const std::string& name : result.added)
        out << "  neu:      " << Printable(name) << "\n";
    for (const std::string& name : result.replaced)
        out << "  ersetzt:  " << Printable(name) << "\n";
    for (const std::string& name : result.kept)
        out << "  behalten: " << Printable(name)
            << " (so hei\u00DFt schon ein gespeichertes Spiel)\n";
    out << "quibgame-setup: " << result.added.size() << " neu, " << result.replaced.size()
        << " ersetzt, " << result.kept.size() << " behalten in " << Quoted(ResolveName(*dataPath))
        << ".\n";
    if (!result.kept.empty())
        out << "quibgame-setup: Mit --replace ersetzen die importierten Spiele die gespeicherten "
               "gleichen Namens.\n";
    return kOk;
}

} // namespace quib::setup
