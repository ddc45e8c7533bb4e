#include "Publish.h"

#include "Check.h"
#include "Json.h"
#include "data/Sha256.h"
#include "platform/Files.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <map>
#include <random>
#include <set>
#include <stdexcept>
#include <sys/file.h>
#include <sys/stat.h>
#include <sys/syscall.h>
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
constexpr const char* kManifest = "data/manifest.json";
constexpr const char* kRecordHeader =
    "# quibgame-level publish wrote these files; it replaces and removes only these";
// A folder at the site's root where a publish puts the new files before they take their names;
// one that an interrupted publish left is removed by the next.
constexpr std::string_view kStagingPrefix = ".quibgame-publish-";

// What stops a publish; what it staged is removed, the site keeps what it had.
struct PublishError : std::runtime_error {
    using std::runtime_error::runtime_error;
};

[[noreturn]] void Fail(const std::string& what, int err) {
    throw PublishError(what + ": " + std::strerror(err));
}

// A descriptor closed at the end of its scope.
class Fd {
public:
    explicit Fd(int fd = -1) : fd_(fd) {}
    Fd(Fd&& o) noexcept : fd_(std::exchange(o.fd_, -1)) {}
    Fd& operator=(Fd&& o) noexcept {
        if (this != &o) {
            Reset();
            fd_ = std::exchange(o.fd_, -1);
        }
        return *this;
    }
    Fd(const Fd&) = delete;
    Fd& operator=(const Fd&) = delete;
    ~Fd() { Reset(); }
    int get() const { return fd_; }
    explicit operator bool() const { return fd_ >= 0; }
    void Reset() {
        if (fd_ >= 0)
            ::close(fd_);
        fd_ = -1;
    }

private:
    int fd_;
};

std::vector<std::string> Parts(const std::string& rel) {
    std::vector<std::string> parts;
    std::size_t start = 0;
    for (std::size_t i = 0; i <= rel.size(); ++i)
        if (i == rel.size() || rel[i] == '/') {
            parts.push_back(rel.substr(start, i - start));
            start = i + 1;
        }
    return parts;
}

std::string Parent(const std::string& rel) {
    const auto slash = rel.rfind('/');
    return slash == std::string::npos ? std::string() : rel.substr(0, slash);
}

std::string Leaf(const std::string& rel) {
    const auto slash = rel.rfind('/');
    return slash == std::string::npos ? rel : rel.substr(slash + 1);
}

// A name publish may have written: relative, no empty, "." or ".." part, no hidden file or
// folder, no control character. What a record lists must be such a name, so a damaged or
// edited record can never make publish remove .git or anything outside the site.
bool PublishableName(const std::string& rel) {
    if (rel.empty() || !IsValidUtf8(rel))
        return false;
    for (char c : rel)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return false;
    for (const std::string& part : Parts(rel))
        if (part.empty() || part.front() == '.')
            return false;
    return true;
}

// Opens the folder rel below root, part by part, never through a link. create: missing
// folders are made. Returns an invalid Fd with errno set when that fails (ELOOP or ENOTDIR: a
// link or a file stands where a folder should).
Fd OpenFolderBelow(int root, const std::string& rel, bool create) {
    Fd cur(::openat(root, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    if (rel.empty() || !cur)
        return cur;
    for (const std::string& part : Parts(rel)) {
        int next = ::openat(cur.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (next < 0 && errno == ENOENT && create) {
            if (::mkdirat(cur.get(), part.c_str(), 0777) != 0 && errno != EEXIST)
                return Fd();
            next = ::openat(cur.get(), part.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        }
        if (next < 0)
            return Fd();
        cur = Fd(next);
    }
    return cur;
}

// What stands at rel below root, looked at without following a link.
enum class Entry { Absent, File, Folder, BlockedPath };
Entry LookAt(int root, const std::string& rel) {
    Fd parent = OpenFolderBelow(root, Parent(rel), false);
    if (!parent)
        return errno == ENOENT ? Entry::Absent : Entry::BlockedPath;
    struct stat st {};
    if (::fstatat(parent.get(), Leaf(rel).c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
        return Entry::Absent;
    return S_ISDIR(st.st_mode) ? Entry::Folder : Entry::File;
}

bool IsStagingName(std::string_view name) {
    return name.size() == kStagingPrefix.size() + 6 && name.substr(0, kStagingPrefix.size()) == kStagingPrefix;
}

// Every entry below dirfd that is no folder, relative ("/" between folders); links are entries,
// never followed. The root's staging folders are not the site's.
void ListFiles(int dirfd, const std::string& prefix, std::vector<std::string>& files) {
    const std::string shown = "the site's folder " + (prefix.empty() ? std::string(".") : prefix);
    for (const std::string& name : FolderEntries(dirfd, shown)) {
        if (prefix.empty() && IsStagingName(name))
            continue;
        struct stat st {};
        if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (!S_ISDIR(st.st_mode)) {
            files.push_back(prefix + name);
            continue;
        }
        Fd sub(::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!sub)
            Fail("cannot open the folder " + prefix + name + " of the site", errno);
        ListFiles(sub.get(), prefix + name + "/", files);
    }
}

// Reads a small file below root without following a link; nullopt when it is absent.
std::optional<std::string> ReadBelow(int root, const std::string& rel) {
    Fd parent = OpenFolderBelow(root, Parent(rel), false);
    if (!parent)
        return std::nullopt;
    Fd fd(::openat(parent.get(), Leaf(rel).c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    struct stat st {};
    if (!fd || ::fstat(fd.get(), &st) != 0 || !S_ISREG(st.st_mode))
        return std::nullopt;
    std::string text;
    char buf[65536];
    for (;;) {
        ssize_t r = ::read(fd.get(), buf, sizeof buf);
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            Fail("cannot read " + rel + " of the site", errno);
        if (r == 0)
            break;
        text.append(buf, static_cast<std::size_t>(r));
    }
    return text;
}

// Copies the open file from into a new file name of folder to, flushed to the disk; sha, when
// given, takes the bytes as they are copied.
void CopyOpenFile(int from, const std::string& shown, int to, const std::string& name,
                  Sha256* sha) {
    Fd out(::openat(to, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out)
        Fail("cannot create a file in the site for " + shown, errno);
    std::vector<char> buf(1 << 16);
    for (;;) {
        ssize_t r = ::read(from, buf.data(), buf.size());
        if (r < 0 && errno == EINTR)
            continue;
        if (r < 0)
            Fail("cannot read " + shown, errno);
        if (r == 0)
            break;
        if (sha)
            sha->Update(buf.data(), static_cast<std::size_t>(r));
        for (ssize_t done = 0; done < r;) {
            ssize_t w = ::write(out.get(), buf.data() + done, static_cast<std::size_t>(r - done));
            if (w < 0 && errno == EINTR)
                continue;
            if (w < 0)
                Fail("cannot copy " + shown + " into the site", errno);
            done += w;
        }
    }
    if (::fsync(out.get()) != 0)
        Fail("cannot copy " + shown + " into the site", errno);
}

void WriteText(int folder, const std::string& name, const std::string& text) {
    Fd out(::openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NOFOLLOW | O_CLOEXEC, 0666));
    if (!out)
        Fail("cannot write " + name + " in the site", errno);
    for (std::size_t done = 0; done < text.size();) {
        ssize_t w = ::write(out.get(), text.data() + done, text.size() - done);
        if (w < 0 && errno == EINTR)
            continue;
        if (w < 0)
            Fail("cannot write " + name + " in the site", errno);
        done += static_cast<std::size_t>(w);
    }
    if (::fsync(out.get()) != 0)
        Fail("cannot write " + name + " in the site", errno);
}

void SyncFd(int fd) {
    // A file system that cannot flush folders is no failure.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP && errno != EROFS)
        Fail("cannot flush a folder of the site to the disk", errno);
}

// Removes a staging folder: it only ever holds files.
void RemoveStaging(int root, const std::string& name) {
    Fd dir(::openat(root, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
    if (!dir)
        return;
    for (const std::string& entry : FolderEntries(dir.get(), name))
        ::unlinkat(dir.get(), entry.c_str(), 0);
    dir = Fd();
    ::unlinkat(root, name.c_str(), AT_REMOVEDIR);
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

// Removes what interrupted publishes of earlier versions left beside the site
// (".SITE.publish-XXXXXX", where they built a whole site before it took the name).
void RemoveOldLeftovers(const fs::path& site) {
    std::string prefix(1, '.');
    prefix += site.filename().string();
    prefix += ".publish-";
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

// Some names, for a message: "a, b, c and 4 more".
std::string SomeNames(const std::vector<std::string>& names) {
    std::string s;
    const std::size_t shown = std::min<std::size_t>(names.size(), 5);
    for (std::size_t i = 0; i < shown; ++i)
        s += (i ? ", " : "") + names[i];
    if (names.size() > shown)
        s += " and " + std::to_string(names.size() - shown) + " more";
    return s;
}

// The lists of a manifest an earlier publish wrote; nullopt when the text is not one.
std::optional<std::set<std::string>> ManifestNames(const std::string& text) {
    std::optional<JsonValue> v = ParseJson(text);
    if (!v || !v->IsObject())
        return std::nullopt;
    std::set<std::string> names;
    for (std::size_t k = 0; k < v->keys.size(); ++k) {
        const JsonValue& list = v->array[k];
        if (v->keys[k] == "sha256") { // the digests of the listed files
            if (!list.IsObject())
                return std::nullopt;
            continue;
        }
        if (v->keys[k] != "content" && v->keys[k] != "seed")
            return std::nullopt;
        if (!list.IsArray())
            return std::nullopt;
        for (const JsonValue& name : list.array) {
            if (!name.IsString())
                return std::nullopt;
            names.insert(name.string);
        }
    }
    return names;
}

// The files of the site that publish owns, from its record; an empty folder owns none. A
// site made before publish kept a record is taken when it holds nothing but what publish then
// wrote: the player's files and data/ with its manifest and the files it lists.
std::set<std::string> OwnedFiles(int root, const std::string& shown,
                                 const std::set<std::string>& playerFiles) {
    if (std::optional<std::string> record = ReadBelow(root, kSiteRecord)) {
        std::set<std::string> owned;
        std::size_t start = 0, line = 0;
        while (start < record->size()) {
            std::size_t end = record->find('\n', start);
            if (end == std::string::npos)
                end = record->size();
            const std::string name = record->substr(start, end - start);
            start = end + 1;
            if (++line == 1) {
                if (name != kRecordHeader)
                    throw PublishError(shown + "/" + kSiteRecord + " is not a record that "
                                       "publish wrote; move it away");
                continue;
            }
            if (!PublishableName(name))
                throw PublishError(shown + "/" + kSiteRecord + " line " + std::to_string(line) +
                                   " names no file publish writes; the record is damaged, so "
                                   "nothing is replaced");
            owned.insert(name);
        }
        if (line == 0)
            throw PublishError(shown + "/" + kSiteRecord + " is empty; the record is damaged");
        return owned;
    }
    std::vector<std::string> files;
    ListFiles(root, "", files);
    if (files.empty() && LookAt(root, kSiteRecord) == Entry::Absent) {
        // Folders without files: nothing of anybody's would be written over.
        return {};
    }
    std::optional<std::string> manifest = ReadBelow(root, kManifest);
    std::optional<std::set<std::string>> listed;
    if (manifest)
        listed = ManifestNames(*manifest);
    if (!listed)
        throw PublishError(shown + " is a folder that is not empty and holds no site made by "
                           "publish (no record " + kSiteRecord + ", " +
                           (manifest ? "a data/manifest.json that publish did not write"
                                     : "no data/manifest.json") +
                           "); publish writes only into a new or empty folder or one it wrote "
                           "before");
    std::vector<std::string> foreign;
    for (const std::string& f : files)
        if (f != kManifest && !playerFiles.count(f) &&
            !(f.rfind("data/", 0) == 0 && listed->count(f.substr(5))))
            foreign.push_back(f);
    if (!foreign.empty())
        throw PublishError(shown + " holds a data/manifest.json but no record " + kSiteRecord +
                           ", and files that publish did not write there: " + SomeNames(foreign) +
                           "; move them away, or publish into a new or empty folder");
    return {files.begin(), files.end()};
}

std::string RecordText(const std::set<std::string>& files) {
    std::string text = kRecordHeader;
    text += "\n";
    for (const std::string& f : files)
        text += f + "\n";
    return text;
}

// The web player's files: regular files and links to files inside its folder, by descriptor
// as the data folder is read; hidden files stay out.
struct PlayerFile {
    std::string name;
    fs::path source;
};

void ListPlayer(int dirfd, const fs::path& dir, const std::string& prefix,
                std::vector<PlayerFile>& files, std::ostream& err) {
    for (const std::string& name : FolderEntries(dirfd, dir.string())) {
        if (name.front() == '.')
            continue;
        struct stat st {};
        if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0)
            continue;
        if (S_ISDIR(st.st_mode)) {
            Fd sub(::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (sub)
                ListPlayer(sub.get(), dir / name, prefix + name + "/", files, err);
            continue;
        }
        if (!PublishableName(prefix + name) || !(S_ISREG(st.st_mode) || S_ISLNK(st.st_mode))) {
            err << "quibgame-level publish: left out of the player: " << (dir / name).string()
                << "\n";
            continue;
        }
        files.push_back({prefix + name, dir / name});
    }
}

// A file of the player, links followed only inside its folder; where the system lacks that
// (openat2), by name: the player is the installation's own, not content from elsewhere.
int OpenPlayerFile(int root, const fs::path& player, const std::string& rel) {
    struct open_how how {};
    how.flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    int fd = static_cast<int>(::syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how));
    if (fd < 0 && (errno == ENOSYS || errno == EPERM))
        fd = ::open((player / rel).c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    return fd;
}

std::string StagingName() {
    static const char digits[] = "0123456789abcdefghijklmnopqrstuvwxyz";
    std::random_device rd;
    std::string name(kStagingPrefix);
    for (int i = 0; i < 6; ++i)
        name += digits[rd() % 36];
    return name;
}

// A new site being made in a staging folder at the site's root, then put in place file by
// file: each file renamed over the old one, so it is always either the old or the new.
class SiteUpdate {
public:
    SiteUpdate(int root, std::string shown) : root_(root), shown_(std::move(shown)) {
        for (const std::string& name : FolderEntries(root_, shown_))
            if (IsStagingName(name))
                RemoveStaging(root_, name);
        for (int attempt = 0; attempt < 100 && !staging_; ++attempt) {
            std::string name = StagingName();
            if (::mkdirat(root_, name.c_str(), 0700) != 0) {
                if (errno == EEXIST)
                    continue;
                Fail("cannot create a folder in " + shown_, errno);
            }
            stagingName_ = name;
            staging_ = Fd(::openat(root_, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
            if (!staging_)
                Fail("cannot open the folder " + name + " in " + shown_, errno);
        }
    }
    ~SiteUpdate() {
        staging_ = Fd();
        try {
            if (!stagingName_.empty())
                RemoveStaging(root_, stagingName_);
        } catch (const std::exception&) {
            // Left for the next publish, which removes it first.
        }
    }

    // The open file from, under the site's name rel; sha, when given, takes its bytes.
    void Add(const std::string& rel, int from, const std::string& shown, Sha256* sha = nullptr) {
        const std::string staged = std::to_string(files_.size());
        CopyOpenFile(from, shown, staging_.get(), staged, sha);
        files_.emplace_back(rel, staged);
    }
    void AddText(const std::string& rel, const std::string& text) {
        const std::string staged = std::to_string(files_.size());
        WriteText(staging_.get(), staged, text);
        files_.emplace_back(rel, staged);
    }
    std::set<std::string> Names() const {
        std::set<std::string> names;
        for (const auto& f : files_)
            names.insert(f.first);
        return names;
    }

    // Refuses, before anything changes, to write over or remove what publish did not write or
    // to write through a link.
    void CheckPlaces(const std::set<std::string>& owned) const {
        std::vector<std::string> blocked, foreign, folders;
        for (const auto& [rel, staged] : files_) {
            switch (LookAt(root_, rel)) {
            case Entry::Absent: break;
            case Entry::BlockedPath: blocked.push_back(rel); break;
            case Entry::Folder: folders.push_back(rel); break;
            case Entry::File:
                if (!owned.count(rel))
                    foreign.push_back(rel);
                break;
            }
        }
        for (const std::string& rel : owned)
            if (LookAt(root_, rel) == Entry::Folder)
                folders.push_back(rel);
        if (!blocked.empty())
            throw PublishError("a link or a file stands where publish needs a folder for " +
                               SomeNames(blocked) + " in " + shown_ +
                               "; publish writes no file through a link");
        if (!foreign.empty())
            throw PublishError(shown_ + " holds " + SomeNames(foreign) +
                               ", which publish did not write and would write over; move them "
                               "away");
        if (!folders.empty())
            throw PublishError(shown_ + " holds a folder where publish writes or removes a file: " +
                               SomeNames(folders));
    }

    // Puts the new files in place and removes the owned files the new site lacks. The record
    // names every file that may be publish's at each moment, so an interruption anywhere
    // leaves nothing of its own that the next publish does not know of.
    void Commit(const std::set<std::string>& owned) {
        const std::set<std::string> names = Names();
        std::set<std::string> both = owned;
        both.insert(names.begin(), names.end());
        PutRecord(both);

        std::map<std::string, Fd> folders;
        for (const auto& [rel, staged] : files_) {
            auto it = folders.find(Parent(rel));
            if (it == folders.end()) {
                Fd dir = OpenFolderBelow(root_, Parent(rel), true);
                if (!dir)
                    Fail("cannot make the folder " + Parent(rel) + " in " + shown_, errno);
                it = folders.emplace(Parent(rel), std::move(dir)).first;
            }
            if (::renameat(staging_.get(), staged.c_str(), it->second.get(), Leaf(rel).c_str()) != 0)
                Fail("cannot put " + rel + " in place in " + shown_, errno);
        }
        for (auto& [rel, dir] : folders)
            SyncFd(dir.get());
        SyncFd(root_);

        std::set<std::string> emptied;
        for (const std::string& rel : owned) {
            if (names.count(rel))
                continue;
            Fd dir = OpenFolderBelow(root_, Parent(rel), false);
            if (!dir)
                continue;
            if (::unlinkat(dir.get(), Leaf(rel).c_str(), 0) != 0 && errno != ENOENT)
                Fail("cannot remove " + rel + " from " + shown_, errno);
            SyncFd(dir.get());
            for (std::string f = Parent(rel); !f.empty(); f = Parent(f))
                emptied.insert(f);
        }
        // Folders that held only files publish removed go too, the deepest first.
        std::vector<std::string> order(emptied.begin(), emptied.end());
        std::sort(order.begin(), order.end(), [](const std::string& a, const std::string& b) {
            return std::count(a.begin(), a.end(), '/') > std::count(b.begin(), b.end(), '/');
        });
        for (const std::string& f : order) {
            Fd parent = OpenFolderBelow(root_, Parent(f), false);
            if (parent)
                ::unlinkat(parent.get(), Leaf(f).c_str(), AT_REMOVEDIR); // not empty: stays
        }
        PutRecord(names);
    }

private:
    void PutRecord(const std::set<std::string>& files) {
        WriteText(staging_.get(), "record", RecordText(files));
        if (::renameat(staging_.get(), "record", root_, kSiteRecord) != 0)
            Fail(std::string("cannot write ") + kSiteRecord + " in " + shown_, errno);
        SyncFd(root_);
    }

    int root_;
    std::string shown_;
    std::string stagingName_;
    Fd staging_;
    std::vector<std::pair<std::string, std::string>> files_; // site name, staged name
};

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

std::string ManifestJson(const std::vector<std::string>& content,
                         const std::vector<std::string>& seed, const FileDigests& sha256) {
    auto list = [](const std::vector<std::string>& names) {
        if (names.empty())
            return std::string("[]");
        std::string out = "[\n";
        for (std::size_t i = 0; i < names.size(); ++i)
            out += "    " + JsonString(names[i]) + (i + 1 < names.size() ? ",\n" : "\n");
        return out + "  ]";
    };
    std::string text = "{\n  \"content\": " + list(content) + ",\n  \"seed\": " + list(seed);
    if (!sha256.empty()) {
        text += ",\n  \"sha256\": {\n";
        for (std::size_t i = 0; i < sha256.size(); ++i)
            text += "    " + JsonString(sha256[i].first) + ": " + JsonString(sha256[i].second) +
                    (i + 1 < sha256.size() ? ",\n" : "\n");
        text += "  }";
    }
    return text + "\n}\n";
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

    // The same check as "check": an error stops the publish before anything is written. What
    // it would leave out is listed below, as the copy finds it.
    CheckReport report = CheckDataFolder(o.folder);
    for (const Finding& f : report.findings)
        if (f.kind != FindingKind::LeftOut)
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
    bool made = false;
    try {
        if (!site.has_filename() || site.parent_path() == site)
            throw PublishError(shownSite + " cannot be a site folder");

        Fd playerRoot(::open(player.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
        if (!playerRoot)
            Fail("cannot open the player folder " + player.string(), errno);
        std::vector<PlayerFile> playerFiles;
        ListPlayer(playerRoot.get(), player, "", playerFiles, err);
        std::set<std::string> playerNames;
        for (const PlayerFile& f : playerFiles) {
            // The site's data folder is the player's to read, not to bring.
            if (SameFileName(Parts(f.name).front(), "data"))
                throw PublishError((player / Parts(f.name).front()).string() +
                                   ": the player folder may have no entry named data, where "
                                   "the site keeps the data folder");
            playerNames.insert(f.name);
        }

        struct stat st {};
        if (::lstat(site.c_str(), &st) != 0) {
            if (errno != ENOENT)
                Fail("cannot look at " + shownSite, errno);
            MakeFolders(site);
            made = true;
        } else if (S_ISLNK(st.st_mode)) {
            throw PublishError(shownSite + " is a symbolic link; give the folder it leads to");
        } else if (!S_ISDIR(st.st_mode)) {
            throw PublishError(shownSite + " exists and is " + EnglishFileKind(st.st_mode) +
                               ", not a folder");
        }
        Fd root(::open(site.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC));
        if (!root)
            Fail("cannot open the folder " + shownSite, errno);
        // One publish into a folder at a time: a second would take the first's staging folder
        // for a leftover and remove it mid-way, and each would read a record the other is
        // changing. The lock is on the folder itself, so no file of ours stands in it, and it
        // ends with the process. A file system without such locks publishes as before.
        if (::flock(root.get(), LOCK_EX | LOCK_NB) != 0 && errno == EWOULDBLOCK)
            throw PublishError("another publish into " + shownSite +
                               " is running; publish again when it has ended");
        const std::set<std::string> owned = OwnedFiles(root.get(), shownSite, playerNames);
        if (::fstat(root.get(), &st) != 0)
            Fail("cannot look at " + shownSite, errno);

        SiteUpdate update(root.get(), shownSite);
        std::size_t playerCount = 0;
        for (const PlayerFile& f : playerFiles) {
            Fd from(OpenPlayerFile(playerRoot.get(), player, f.name));
            if (!from && errno != EXDEV && errno != ENOENT && errno != ELOOP)
                Fail("cannot open " + f.source.string(), errno); // a site without it is broken
            struct stat fs {};
            if (!from || ::fstat(from.get(), &fs) != 0 || !S_ISREG(fs.st_mode)) {
                err << "quibgame-level publish: left out of the player: " << f.source.string()
                    << ": not a regular file inside the player folder\n";
                continue;
            }
            update.Add(f.name, from.get(), f.source.string());
            ++playerCount;
        }

        std::vector<std::string> content, seed, leftOut;
        FileDigests digests;
        GameFileWalk walk;
        walk.pictures = report.pictures;
        walk.skip.insert({st.st_dev, st.st_ino}); // the site inside the data folder
        walk.take = [&](GameFile& f) {
            Fd from(f.fd);
            Sha256 sha;
            update.Add("data/" + f.name, from.get(), (o.folder / f.name).string(), &sha);
            digests.emplace_back(f.name, sha.HexDigest());
            (f.role == GameFileRole::Seed ? seed : content).push_back(f.name);
        };
        walk.leftOut = [&](const LeftOutFile& f) {
            err << "quibgame-level publish: left out: " << (o.folder / f.name).string() << ": "
                << f.why << "\n";
            leftOut.push_back(f.name);
        };
        WalkGameFiles(o.folder, walk);
        update.AddText(kManifest, ManifestJson(content, seed, digests)); // last: read first by a browser

        update.CheckPlaces(owned);
        update.Commit(owned);
        made = false;
        RemoveOldLeftovers(site);
        out << shownSite << ": " << Count(playerCount, "player file", "player files")
            << ", " << Count(content.size(), "content file", "content files") << ", "
            << Count(seed.size(), "seed file", "seed files") << " from " << shownData;
        if (!leftOut.empty())
            out << "; " << Count(leftOut.size(), "entry", "entries")
                << " that the game does not read left out";
        out << "\n";
        return kOk;
    } catch (const std::exception& e) {
        if (made) {
            std::error_code removeError;
            fs::remove(site, removeError); // only when still empty
        }
        err << "quibgame-level publish: " << e.what() << "; " << shownSite << " not written\n";
        return kFailed;
    }
}

} // namespace quib::leveltool
