#include "Publish.h"

#include "Check.h"
#include "Play.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <set>
#include <span>
#include <stdexcept>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

namespace fs = std::filesystem;

#ifndef QUIB_WEB_PLAYER_DIR
#define QUIB_WEB_PLAYER_DIR "share/quibgame/web"
#endif

namespace quib::leveltool {

namespace {

constexpr int kOk = 0;
constexpr int kFailed = 1;
constexpr const char* kManifest = "manifest.json";

// What stops a publish; whatever was made of the new site is removed, the old site stays.
struct PublishError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what, int err) {
    throw PublishError(what + ": " + std::strerror(err));
}

std::string Lower(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c + 32);
    return s;
}

// A browser keeps file names as (UTF-16) strings: a name that is no valid UTF-8 cannot get there.
bool ValidUtf8(const std::string& s) {
    std::size_t i = 0;
    while (i < s.size()) {
        const auto c = static_cast<unsigned char>(s[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        std::size_t length = 0;
        std::uint32_t cp = 0;
        if ((c & 0xE0) == 0xC0) {
            length = 2;
            cp = c & 0x1Fu;
        } else if ((c & 0xF0) == 0xE0) {
            length = 3;
            cp = c & 0x0Fu;
        } else if ((c & 0xF8) == 0xF0) {
            length = 4;
            cp = c & 0x07u;
        } else {
            return false;
        }
        if (i + length > s.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto d = static_cast<unsigned char>(s[i + k]);
            if ((d & 0xC0) != 0x80)
                return false;
            cp = (cp << 6) | (d & 0x3Fu);
        }
        const bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) ||
                              (length == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

// Whether inner lies inside folder (both canonical).
bool Inside(const fs::path& inner, const fs::path& folder) {
    fs::path rel = inner.lexically_relative(folder);
    return !rel.empty() && *rel.begin() != ".." && *rel.begin() != ".";
}

using FileId = std::pair<dev_t, ino_t>;

std::string KindOf(const struct stat& st) {
    return S_ISDIR(st.st_mode) ? std::string("a folder") : EnglishFileKind(st.st_mode);
}

// Copies the regular file open as from into to (a new file), flushed to the disk.
void CopyOpenFile(int from, const fs::path& fromName, const fs::path& to) {
    int out = ::open(to.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (out < 0)
        Fail("cannot create " + to.string(), errno);
    std::vector<char> buf(1 << 16);
    int err = 0;
    while (err == 0) {
        ssize_t r = ::read(from, buf.data(), buf.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            err = errno;
        if (r <= 0)
            break;
        for (ssize_t done = 0; done < r;) {
            ssize_t w = ::write(out, buf.data() + done, static_cast<std::size_t>(r - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0) {
                err = errno;
                break;
            }
            done += w;
        }
    }
    if (err == 0 && ::fsync(out) != 0)
        err = errno;
    if (::close(out) != 0 && err == 0)
        err = errno;
    if (err != 0)
        Fail("cannot copy " + fromName.string() + " to " + to.string(), err);
}

// One folder tree copied into the new site: regular files, and links to regular files inside
// the tree (copied as files); everything else is left out with a warning.
struct TreeCopy {
    TreeCopy(const fs::path& from, std::string what, std::set<FileId> written, std::ostream& e)
        : root(fs::canonical(from)), name(std::move(what)), skip(std::move(written)), err(e) {}

    fs::path root;              // canonical
    std::string name;           // "data folder", "player folder"
    std::set<FileId> skip;      // the folders being written: never copied into themselves
    std::function<bool(const std::string&, const fs::path&)> take; // false: left out
    std::ostream& err;
    std::vector<std::string> files; // copied, relative to the root, "/" between folders
    std::vector<fs::path> folders;  // made, to be flushed

    void Warn(const fs::path& source, const std::string& why) const {
        err << "quibgame-level publish: warning: " << source.string() << ": " << why
            << "; left out\n";
    }

    void Copy(const fs::path& from, const fs::path& to, const std::string& rel) {
        std::vector<std::string> names;
        std::error_code ec;
        for (fs::directory_iterator it(from, ec), end; !ec && it != end; it.increment(ec))
            names.push_back(it->path().filename().string());
        if (ec)
            Fail("cannot read the folder " + from.string(), ec.value());
        std::sort(names.begin(), names.end());
        for (const std::string& entry : names) {
            const fs::path source = from / entry;
            const std::string relName = rel.empty() ? entry : rel + "/" + entry;
            if (!ValidUtf8(entry)) {
                Warn(source, "the name is not UTF-8, which a browser cannot store");
                continue;
            }
            struct stat st {};
            if (::lstat(source.c_str(), &st) != 0) {
                if (errno == ENOENT)
                    continue; // gone meanwhile
                Fail("cannot read " + source.string(), errno);
            }
            if (skip.count({st.st_dev, st.st_ino}))
                continue;
            if (S_ISDIR(st.st_mode)) {
                if (::mkdir((to / entry).c_str(), 0777) != 0)
                    Fail("cannot create the folder " + (to / entry).string(), errno);
                folders.push_back(to / entry);
                Copy(source, to / entry, relName);
                continue;
            }
            fs::path open = source;
            if (S_ISLNK(st.st_mode)) {
                std::error_code linkError;
                fs::path target = fs::canonical(source, linkError);
                if (linkError) {
                    Warn(source, "a symbolic link that leads nowhere");
                    continue;
                }
                if (!Inside(target, root)) {
                    Warn(source, "a symbolic link that leads out of the " + name);
                    continue;
                }
                struct stat ts {};
                if (::stat(target.c_str(), &ts) != 0 || !S_ISREG(ts.st_mode)) {
                    Warn(source, "a symbolic link to " + KindOf(ts));
                    continue;
                }
                open = target;
            } else if (!S_ISREG(st.st_mode)) {
                Warn(source, "not a regular file but " + KindOf(st));
                continue;
            }
            if (take && !take(relName, source))
                continue;
            // O_NOFOLLOW and the file-type check on the open file: what is read is the regular
            // file looked at, never a FIFO or a link swapped in meanwhile.
            int fd = OpenRegularFile(open, O_RDONLY | O_NOFOLLOW);
            if (fd < 0)
                Fail("cannot open " + source.string() + " as a regular file",
                     errno != 0 ? errno : EIO);
            try {
                CopyOpenFile(fd, source, to / entry);
            } catch (...) {
                ::close(fd);
                throw;
            }
            ::close(fd);
            files.push_back(relName);
        }
    }
};

mode_t CurrentUmask() {
    mode_t mask = ::umask(022);
    ::umask(mask);
    return mask;
}

std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

// Where the site stands: its absolute name without a trailing "/" ("." gives the folder's name).
fs::path SiteName(const fs::path& given) {
    fs::path site = fs::absolute(given).lexically_normal();
    if (!site.has_filename())
        site = site.parent_path();
    return site;
}

enum class SiteState { Absent, Empty, Earlier };

// Whether SITE may be written: absent, an empty folder or a site an earlier publish made.
// Throws PublishError with the reason otherwise.
SiteState InspectSite(const fs::path& site, const std::string& shown) {
    struct stat st {};
    if (::lstat(site.c_str(), &st) != 0) {
        if (errno == ENOENT)
            return SiteState::Absent;
        Fail("cannot look at " + shown, errno);
    }
    if (S_ISLNK(st.st_mode))
        throw PublishError(shown + " is a symbolic link; give the folder it leads to");
    if (!S_ISDIR(st.st_mode))
        throw PublishError(shown + " exists and is " + KindOf(st) + ", not a folder");
    std::error_code ec;
    fs::directory_iterator it(site, ec);
    if (ec)
        Fail("cannot read the folder " + shown, ec.value());
    if (it == fs::directory_iterator())
        return SiteState::Empty;
    struct stat manifest {};
    if (::lstat((site / "data" / kManifest).c_str(), &manifest) == 0 && S_ISREG(manifest.st_mode))
        return SiteState::Earlier;
    throw PublishError(shown + " is a folder that is not empty and holds no site made by publish "
                               "(no data/manifest.json)");
}

// The name of the folder a site is made in before it takes its name, without mkdtemp's six
// characters: ".SITE.publish-".
std::string TemporaryPrefix(const fs::path& site) {
    std::string prefix(1, '.');
    prefix += site.filename().string();
    prefix += ".publish-";
    return prefix;
}

// Removes what interrupted publishes of this site left beside it (".SITE.publish-XXXXXX").
void RemoveLeftovers(const fs::path& site) {
    const std::string prefix = TemporaryPrefix(site);
    std::error_code ec;
    for (fs::directory_iterator it(site.parent_path(), ec), end; !ec && it != end;
         it.increment(ec)) {
        const std::string name = it->path().filename().string();
        std::error_code typeError;
        if (name.size() == prefix.size() + 6 && name.compare(0, prefix.size(), prefix) == 0 &&
            !it->is_symlink(typeError) && it->is_directory(typeError))
            fs::remove_all(it->path(), typeError);
    }
}

// Puts the complete new site (made in tmp) in place of site. An earlier site is exchanged with
// the new one in one step where the system can; it is removed afterwards.
void PutInPlace(const fs::path& tmp, const fs::path& site, SiteState state) {
    if (state != SiteState::Earlier) {
        // rename replaces an empty folder; one filled meanwhile makes it fail.
        if (::rename(tmp.c_str(), site.c_str()) != 0)
            Fail("cannot rename " + tmp.string() + " to " + site.string(), errno);
        return;
    }
    fs::path old = tmp;
    if (::renameat2(AT_FDCWD, tmp.c_str(), AT_FDCWD, site.c_str(), RENAME_EXCHANGE) != 0) {
        if (errno != EINVAL && errno != ENOSYS && errno != ENOTSUP)
            Fail("cannot put " + tmp.string() + " in place of " + site.string(), errno);
        // A file system without the exchange: the old site steps aside first.
        old = tmp.string() + "-old";
        if (::rename(site.c_str(), old.c_str()) != 0)
            Fail("cannot move the earlier site " + site.string() + " aside", errno);
        if (::rename(tmp.c_str(), site.c_str()) != 0) {
            int err = errno;
            ::rename(old.c_str(), site.c_str());
            Fail("cannot rename " + tmp.string() + " to " + site.string(), err);
        }
    }
    std::error_code ec;
    fs::remove_all(old, ec);
}

} // namespace

fs::path WebPlayerFolder(const std::optional<fs::path>& option) {
    if (option)
        return *option;
    if (const char* env = std::getenv("QUIBGAME_WEB_PLAYER"); env && *env)
        return env;
    fs::path installed = QUIB_WEB_PLAYER_DIR;
    if (installed.is_absolute())
        return installed;
    // The prefix is the folder above the program's own (bin/ or games/).
    std::error_code ec;
    fs::path self = fs::read_symlink("/proc/self/exe", ec);
    return (ec ? fs::path("/usr") : self.parent_path().parent_path()) / installed;
}

bool IsSeedFile(const std::string& relative) {
    if (relative.find('/') != std::string::npos)
        return false;
    for (const char* name : {"QuibGame.Sav", "Items.Sav", "HighScr1.qib"})
        if (SameFileName(relative, name))
            return true;
    return false;
}

std::string ManifestJson(const std::vector<std::string>& content,
                         const std::vector<std::string>& seed) {
    auto list = [](const std::vector<std::string>& names) {
        if (names.empty())
            return std::string("[]");
        std::string out = "[\n";
        for (std::size_t i = 0; i < names.size(); ++i)
            out += "    " + JsonString(names[i]) + (i + 1 < names.size() ? ",\n" : "\n");
        return out + "  ]";
    };
    return "{\n  \"content\": " + list(content) + ",\n  \"seed\": " + list(seed) + "\n}\n";
}

int PublishSite(const PublishOptions& o, std::ostream& out, std::ostream& err) {
    const std::string shownData = o.folder.string();
    const std::string shownSite = o.site.string();
    std::error_code ec;
    if (!fs::is_directory(o.folder, ec)) {
        err << "quibgame-level publish: the data folder " << shownData
            << (fs::exists(o.folder, ec) ? " is not a folder" : " does not exist") << "; "
            << shownSite << " not written\n";
        return kFailed;
    }

    // The same check as "check": an error stops the publish before anything is written.
    CheckReport report = CheckDataFolder(o.folder);
    for (const Finding& f : report.findings)
        err << f.Format() << "\n";
    if (report.Errors() > 0) {
        err << "quibgame-level publish: the check found "
            << Count(static_cast<std::size_t>(report.Errors()), "error", "errors") << " in "
            << shownData << "; " << shownSite << " not written\n";
        return kFailed;
    }

    const fs::path player = WebPlayerFolder(o.player);
    struct stat index {};
    if (::stat((player / "index.html").c_str(), &index) != 0 || !S_ISREG(index.st_mode)) {
        err << "quibgame-level publish: no web player in " << player.string()
            << " (no index.html there): build it with scripts/web, or name its folder with "
               "--player DIR or the environment variable QUIBGAME_WEB_PLAYER; "
            << shownSite << " not written\n";
        return kFailed;
    }

    const fs::path site = SiteName(o.site);
    fs::path tmp;
    try {
        if (!site.has_filename() || site.parent_path() == site)
            throw PublishError(shownSite + " cannot be a site folder");
        const SiteState state = InspectSite(site, shownSite);
        fs::create_directories(site.parent_path());

        std::string name = (site.parent_path() / (TemporaryPrefix(site) + "XXXXXX")).string();
        if (!::mkdtemp(name.data()))
            Fail("cannot create a temporary folder beside " + shownSite, errno);
        tmp = name;
        // mkdtemp makes it for its owner only; a site is for a web server to read.
        ::chmod(tmp.c_str(), 0777 & ~CurrentUmask());

        std::set<FileId> skip;
        for (const fs::path& p : {tmp, site}) {
            struct stat st {};
            if (::stat(p.c_str(), &st) == 0)
                skip.insert({st.st_dev, st.st_ino});
        }

        // The site's data folder is the player's to read, not to bring.
        for (const auto& entry : fs::directory_iterator(player))
            if (Lower(entry.path().filename().string()) == "data")
                throw PublishError(entry.path().string() + ": the player folder may have no "
                                   "entry named data, where the site keeps the data folder");
        TreeCopy players(player, "player folder", skip, err);
        players.Copy(player, tmp, "");

        const fs::path data = tmp / "data";
        if (::mkdir(data.c_str(), 0777) != 0)
            Fail("cannot create the folder " + data.string(), errno);
        TreeCopy datas(o.folder, "data folder", skip, err);
        datas.folders.push_back(data);
        datas.take = [&](const std::string& rel, const fs::path& source) {
            if (Lower(rel) != kManifest)
                return true;
            datas.Warn(source, "the site's own list of the data files has this name");
            return false;
        };
        datas.Copy(o.folder, data, "");

        std::vector<std::string> content, seed;
        for (const std::string& f : datas.files)
            (IsSeedFile(f) ? seed : content).push_back(f);
        const std::string manifest = ManifestJson(content, seed);
        AtomicReplace(data / kManifest,
                      std::span(reinterpret_cast<const std::uint8_t*>(manifest.data()),
                                manifest.size()));
        // Everything is on the disk before the new site takes the name.
        for (const fs::path& folder : players.folders)
            SyncFolder(folder);
        for (const fs::path& folder : datas.folders)
            SyncFolder(folder);
        SyncFolder(tmp);

        PutInPlace(tmp, site, state);
        tmp.clear();
        SyncFolder(site.parent_path());
        RemoveLeftovers(site);
        out << shownSite << ": " << Count(players.files.size(), "player file", "player files")
            << ", " << Count(content.size(), "content file", "content files") << ", "
            << Count(seed.size(), "seed file", "seed files") << " from " << shownData << "\n";
        return kOk;
    } catch (const std::exception& e) {
        if (!tmp.empty()) {
            std::error_code removeError;
            fs::remove_all(tmp, removeError);
        }
        err << "quibgame-level publish: " << e.what() << "; " << shownSite << " not written\n";
        return kFailed;
    }
}

} // namespace quib::leveltool
