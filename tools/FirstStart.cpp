#include "FirstStart.h"

#include "data/Settings.h"
#include "engine/Records.h"
#include "platform/Files.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pwd.h>
#include <system_error>
#include <unistd.h>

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
    SettingsRecord record;
    record.Status = "";
    record.SetupText1 = "";
    record.SetupText2 = "";
    record.DataFolder = bytes;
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
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg && fs::path(xdg).is_absolute())
        return fs::path(xdg) / kAppFolder;
    const char* home = std::getenv("HOME");
    fs::path base;
    if (home && *home) {
        base = home;
    } else if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) {
        base = pw->pw_dir;
    }
    return base / ".local" / "share" / kAppFolder;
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

int PrepareFirstStart(const fs::path& programFolder, std::ostream& out, std::ostream& err) {
    if (SettingsFileHoldsSomething())
        return kOk;
    fs::path data = PlayerDataFolder();
    std::error_code ec;
    if (!fs::exists(data, ec)) {
        std::optional<fs::path> demo = FindDemo(programFolder);
        if (!demo) {
            err << "quibgame-setup: the demo data that comes with the game was not found in "
                << (programFolder.parent_path() / "share" / "quibgame" / "demo").string() << "\n";
            return kFailed;
        }
        try {
            if (CopyDemoTo(*demo, data))
                out << "quibgame-setup: the demo was copied to " << data.string() << "\n";
        } catch (const std::exception& e) {
            err << "quibgame-setup: the demo could not be copied to " << data.string() << ": "
                << e.what() << "\n";
            return kFailed;
        }
    }
    return WriteSettingsFor(data.string(), false, out, err);
}

} // namespace quib::setup
