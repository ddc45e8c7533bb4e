/*
 * Walks a data folder and hands each file the game would read to a callback as an open descriptor,
 * and reports every other entry with a reason. WalkGameFiles opens the folder once, and
 * Walker::Folder then recurses through each folder's sorted entries. At the top it keeps only
 * seed, level and rating files and enters only QuibPics. Inside QuibPics it keeps files that
 * NamedPictures matches by name, or else files whose opened content is a picture. Each entry is
 * looked at without following links, then opened with O_NOFOLLOW, or, for a link, resolved again
 * from the root with openat2 so it cannot leave the folder, and fstat on the descriptor then
 * confirms a regular file.
 */
#include "GameFiles.h"

#include "data/Ratings.h"
#include "data/SaveStore.h"

#include "engine/Level.h"
#include "engine/Text.h"
#include "platform/Files.h"
#include "platform/Ports.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <linux/openat2.h>
#include <stdexcept>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quib::leveltool {

namespace {

// Drops only trailing spaces, not tabs or leading blanks, so "Level001.qib  " compares as
// "Level001.qib".
std::string_view TrimBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Each candidate is compared with SameFileName, so the game's name-matching rule decides, not byte
// equality.
bool IsOneOf(std::string_view name, std::initializer_list<std::string_view> names) {
    return std::any_of(names.begin(), names.end(),
                       [&](std::string_view n) { return SameFileName(name, n); });
}

bool IsVersionControlFolder(std::string_view name) {
    return IsOneOf(name, {".git", ".svn", ".hg", ".bzr", "CVS", "_darcs"});
}

// What editors leave beside a file they save: "Level001.qib~", "#notes#", "x.gif.bak".
bool IsBackupName(std::string_view name) {
    // Trailing blanks are trimmed first, so "x.bak " counts like "x.bak".
    name = TrimBlanks(name);
    if (name.empty())
        return false;
    // A lone "#" is no backup: the #...# form needs at least two characters.
    if (name.back() == '~' || (name.size() >= 2 && name.front() == '#' && name.back() == '#'))
        return true;
    // The name must be longer than the suffix, so a file named just ".bak" is not taken as a
    // backup here; LeftOutReason reports it as hidden.
    for (std::string_view suffix : {".bak", ".orig", ".rej", ".swp", ".swo"})
        if (name.size() > suffix.size() &&
            SameFileName(name.substr(name.size() - suffix.size()), suffix))
            return true;
    return false;
}

bool HasControlCharacter(std::string_view name) {
    return std::any_of(name.begin(), name.end(), [](char c) {
        auto u = static_cast<unsigned char>(c);
        // Matches bytes below 0x20 and DEL; every byte of a multi-byte UTF-8 character is 0x80 or
        // above, so none of them matches.
        return u < 0x20 || u == 0x7F;
    });
}

// Why a name that is no file the game reads is left out.
std::string LeftOutReason(std::string_view name, bool folder) {
    // Version-control folders are checked before the leading-dot rule, so ".git" is reported as
    // version control rather than merely hidden.
    if (folder && IsVersionControlFolder(name))
        return "a version-control folder";
    if (!name.empty() && name.front() == '.')
        return folder ? "a hidden folder" : "a hidden file";
    if (!folder && IsBackupName(name))
        return "an editor backup";
    return folder ? "a folder the game does not read" : "not a file the game reads";
}

// Opens rel below root, following links only while they stay below root (and no /proc magic).
int OpenBeneath(int root, const std::string& rel, int flags) {
    // RESOLVE_BENEATH makes the kernel fail with EXDEV when any step of the path, links included,
    // would leave root, and RESOLVE_NO_MAGICLINKS refuses /proc-style links. A kernel without
    // openat2 fails with ENOSYS, which the caller reports; it does not fall back to a plain open.
    struct open_how how {};
    how.flags = static_cast<std::uint64_t>(flags | O_CLOEXEC);
    how.resolve = RESOLVE_BENEATH | RESOLVE_NO_MAGICLINKS;
    return static_cast<int>(::syscall(SYS_openat2, root, rel.c_str(), &how, sizeof how));
}

// walk supplies the callbacks and the picture names, folder is used only to build messages, and
// root is the data folder's descriptor that every link is resolved beneath; root must be set
// before Folder runs.
struct Walker {
    const GameFileWalk& walk;
    fs::path folder;
    int root = -1;

    void LeftOut(const std::string& rel, std::string why) const {
        if (walk.leftOut)
            walk.leftOut({rel, std::move(why)});
    }

    // Any error other than a vanished entry aborts the whole walk; the exception carries the full
    // path and the system's message.
    [[noreturn]] void Fail(const std::string& rel, const char* what, int err) const {
        throw std::runtime_error(std::string(what) + " " + (folder / rel).string() + ": " +
                                 std::strerror(err));
    }

    // pictures: the path below QuibPics of this folder's entries, or nullopt at the top.
    void Folder(int dirfd, const std::string& prefix,
                const std::optional<std::vector<std::string>>& pictures) {
        // Entries come sorted, so within each folder files reach take in byte order of their
        // names, and a subfolder's files arrive where the subfolder's name falls.
        for (const std::string& name : FolderEntries(dirfd, (folder / prefix).string())) {
            const std::string rel = prefix + name;
            // The name checks come before any system call on the entry.
            if (!IsValidUtf8(name)) {
                LeftOut(rel, "the name is not UTF-8, which a browser cannot store");
                continue;
            }
            if (HasControlCharacter(name)) {
                LeftOut(rel, "the name holds a control character");
                continue;
            }
            struct stat st {};
            // AT_SYMLINK_NOFOLLOW describes the entry itself, so a link is seen here as a link and
            // handled by the OpenBeneath branch below.
            if (::fstatat(dirfd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) {
                if (errno == ENOENT)
                    continue; // gone meanwhile
                Fail(rel, "cannot look at", errno);
            }
            // No folder is entered through a link: a link to a folder is seen here as a link,
            // takes the file path, and is rejected there by the fstat check.
            if (S_ISDIR(st.st_mode)) {
                Subfolder(dirfd, name, rel, st, pictures);
                continue;
            }
            // parts is the file's path below QuibPics, built only inside the pictures folder, for
            // NamedPictures::Has.
            std::vector<std::string> parts;
            if (pictures) {
                parts = *pictures;
                parts.push_back(name);
            }
            // By name first: what the game never reads is not even opened.
            bool pictureByContent = false;
            GameFileRole role = GameFileRole::Content;
            // At the top, seed names become Seed, level-file and rating names stay Content, and
            // anything else is left out without being opened.
            if (!pictures) {
                if (IsSeedFile(name))
                    role = GameFileRole::Seed;
                else if (!LevelFileNumber(name) && !SameFileName(name, kRatingFile)) {
                    LeftOut(rel, LeftOutReason(name, false));
                    continue;
                }
            } else if (!walk.pictures.Has(parts)) {
                if (name.front() == '.' || IsBackupName(name)) {
                    LeftOut(rel, LeftOutReason(name, false));
                    continue;
                }
                pictureByContent = true;
            }
            int fd = -1;
            if (S_ISREG(st.st_mode)) {
                // O_NOFOLLOW gives ELOOP if the entry became a link after fstatat; O_NONBLOCK
                // keeps an entry swapped for a FIFO from blocking the open.
                fd = ::openat(dirfd, name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
                if (fd < 0 && errno == ENOENT)
                    continue;
                if (fd < 0 && errno == ELOOP) {
                    LeftOut(rel, "replaced by a symbolic link meanwhile");
                    continue;
                }
                if (fd < 0)
                    Fail(rel, "cannot open", errno);
            } else if (S_ISLNK(st.st_mode)) {
                // The link is resolved from root by its full relative path, not from dirfd, so
                // RESOLVE_BENEATH bounds it by the data folder rather than by the current
                // subfolder.
                fd = OpenBeneath(root, rel, O_RDONLY | O_NONBLOCK);
                if (fd < 0) {
                    const int err = errno;
                    // errno picks the reason: EXDEV comes from RESOLVE_BENEATH, and ENOSYS or
                    // EPERM from a system where openat2 is missing or refused.
                    LeftOut(rel, err == EXDEV    ? "a symbolic link that leads out of the data folder"
                                 : err == ENOENT ? "a symbolic link that leads nowhere"
                                 : err == ELOOP  ? "a loop of symbolic links"
                                 : err == ENOSYS || err == EPERM
                                     ? "a symbolic link, which this system cannot follow safely"
                                     : "a symbolic link that cannot be opened: " +
                                           std::string(std::strerror(err)));
                    continue;
                }
            } else {
                LeftOut(rel, "not a regular file but " + EnglishFileKind(st.st_mode));
                continue;
            }
            struct stat opened {};
            // The descriptor is checked again because the entry may have changed since fstatat,
            // and because a link's target is known only now; a link to a folder ends here.
            if (::fstat(fd, &opened) != 0 || !S_ISREG(opened.st_mode)) {
                const bool link = S_ISLNK(st.st_mode);
                ::close(fd);
                LeftOut(rel, std::string(link ? "a symbolic link to " : "not a regular file but ") +
                                 (S_ISDIR(opened.st_mode) ? std::string("a folder")
                                                          : EnglishFileKind(opened.st_mode)));
                continue;
            }
            // The open file itself, by its descriptor: one rule for what counts as a picture.
            if (pictureByContent && PictureKindOfOpenFile(fd).empty()) {
                ::close(fd);
                LeftOut(rel, "not a BMP, GIF, PNG or JPEG picture that a level or the rating "
                             "file names");
                continue;
            }
            // From here on the descriptor belongs to take; without a take callback it is closed at
            // once.
            GameFile file{rel, role, fd};
            if (walk.take)
                walk.take(file);
            else
                ::close(file.fd);
        }
    }

    void Subfolder(int dirfd, const std::string& name, const std::string& rel,
                   const struct stat& st, const std::optional<std::vector<std::string>>& pictures) {
        // The first check uses the identity from fstatat, so a skipped folder is not even opened.
        if (walk.skip.count({st.st_dev, st.st_ino}))
            return;
        // At the top only QuibPics is entered, by the game's name rule; below it, every folder
        // except hidden and version-control ones.
        const bool enter = pictures ? name.front() != '.' && !IsVersionControlFolder(name)
                                    : SameFileName(name, "QuibPics");
        if (!enter) {
            LeftOut(rel + "/", LeftOutReason(name, true));
            return;
        }
        // With O_NOFOLLOW and O_DIRECTORY, a folder replaced by a link gives ELOOP, and one
        // replaced by a file gives ENOTDIR.
        int sub = ::openat(dirfd, name.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (sub < 0 && errno == ENOENT)
            return;
        if (sub < 0 && (errno == ELOOP || errno == ENOTDIR)) {
            LeftOut(rel + "/", "replaced by a symbolic link or a file meanwhile");
            return;
        }
        if (sub < 0)
            Fail(rel, "cannot open the folder", errno);
        struct stat opened {};
        // The skip set is checked again on the folder actually opened, in case the entry was
        // swapped between fstatat and openat.
        if (::fstat(sub, &opened) != 0 || walk.skip.count({opened.st_dev, opened.st_ino})) {
            ::close(sub);
            return;
        }
        // Entering QuibPics from the top gives an empty but present path, which marks the subtree
        // as the pictures folder; deeper folders append their names.
        std::vector<std::string> below = pictures ? *pictures : std::vector<std::string>{};
        if (pictures)
            below.push_back(name);
        // The folder descriptor is closed on both the normal and the exception path before the
        // error travels up.
        try {
            Folder(sub, rel + "/", below);
        } catch (...) {
            ::close(sub);
            throw;
        }
        ::close(sub);
    }
};

// The key is only the part count and the total length, so it does not depend on letter case;
// {"pics","cat.gif"} gives {2, 11}. Both sides must apply the same trailing-blank trimming before
// the key is taken.
std::pair<std::size_t, std::size_t> PartsKey(const std::vector<std::string>& parts) {
    std::size_t length = 0;
    for (const std::string& p : parts)
        length += p.size();
    return {parts.size(), length};
}

} // namespace

std::vector<std::string> FolderEntries(int dirfd, const std::string& shown) {
    // A fresh descriptor of the same folder is opened because fdopendir takes ownership of it and
    // closedir closes it; the caller's dirfd stays open.
    int own = ::openat(dirfd, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR* dir = own < 0 ? nullptr : ::fdopendir(own);
    if (!dir) {
        int err = errno;
        if (own >= 0)
            ::close(own);
        throw std::runtime_error("cannot read the folder " + shown + ": " + std::strerror(err));
    }
    std::vector<std::string> names;
    // errno is cleared before each readdir so that a null return can be told apart: errno still 0
    // means the end, anything else a read error.
    errno = 0;
    while (const dirent* e = ::readdir(dir)) {
        std::string_view n = e->d_name;
        if (n != "." && n != "..")
            names.emplace_back(n);
        errno = 0;
    }
    int err = errno;
    ::closedir(dir);
    if (err != 0)
        throw std::runtime_error("cannot read the folder " + shown + ": " + std::strerror(err));
    // Plain byte order, which is the order in which the walk delivers files.
    std::sort(names.begin(), names.end());
    return names;
}

void NamedPictures::Add(std::string_view stored) {
    // As the game builds the name: up to the first NUL, in UTF-8, below QuibPics.
    stored = stored.substr(0, stored.find('\0'));
    const std::string utf8 = Cp1252ToUtf8(stored);
    const std::string trimmed = Trim(utf8);
    // Names that are empty, start with a slash or backslash, or carry a drive letter such as "C:"
    // cannot resolve below QuibPics, so they are not stored.
    if (trimmed.empty() || trimmed.front() == '\\' || trimmed.front() == '/' ||
        (trimmed.size() >= 2 && trimmed[1] == ':'))
        return;
    std::vector<std::string> parts;
    // Any part that trims to ".." drops the whole name; empty and "." parts are skipped, so
    // doubled separators do not change the parts.
    for (const std::string& part : SplitName(utf8)) {
        std::string_view p = TrimBlanks(part);
        if (Trim(part) == "..")
            return;
        if (!p.empty() && p != ".")
            parts.emplace_back(p);
    }
    // The set keeps one copy of each parts list; a name whose parts were all skipped adds nothing.
    if (!parts.empty())
        names_.insert({PartsKey(parts), std::move(parts)});
}

bool NamedPictures::Has(const std::vector<std::string>& file) const {
    // The file's parts get the same trailing-blank trimming as stored names, so their keys can
    // match.
    std::vector<std::string> parts;
    for (const std::string& part : file)
        parts.emplace_back(TrimBlanks(part));
    const auto key = PartsKey(parts);
    // lower_bound with an empty vector lands on the first entry with this key; only entries with
    // the same count and length are compared, each part with SameFileName.
    for (auto it = names_.lower_bound({key, {}}); it != names_.end() && it->first == key; ++it)
        if (std::equal(parts.begin(), parts.end(), it->second.begin(),
                       [](const std::string& a, const std::string& b) {
                           return SameFileName(a, b);
                       }))
            return true;
    return false;
}

void WalkGameFiles(const fs::path& folder, const GameFileWalk& walk) {
    // root starts at -1 and is set just below, before Folder uses it to resolve links.
    Walker w{walk, folder};
    // The data folder is named by its owner: its own name may be a link, nothing below it.
    w.root = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (w.root < 0)
        throw std::runtime_error("cannot open the data folder " + folder.string() + ": " +
                                 std::strerror(errno));
    // The root descriptor is closed whether the walk finishes or throws.
    try {
        w.Folder(w.root, "", std::nullopt);
    } catch (...) {
        ::close(w.root);
        throw;
    }
    ::close(w.root);
}

std::optional<int> LevelFileNumber(std::string_view name) {
    name = TrimBlanks(name);
    // A trimmed length of 12 to 14 leaves 3 to 5 characters between the first five and the last
    // four; "Level001.qib" gives "001" and n = 1.
    if (name.size() < 12 || name.size() > 14)
        return std::nullopt;
    int n = 0;
    for (char c : name.substr(5, name.size() - 9)) {
        if (c < '0' || c > '9')
            return std::nullopt;
        n = n * 10 + (c - '0');
    }
    // The range check comes before the cast to 16 bits; then the whole name must match
    // LevelFileName(n) by the game's rule, so only a name the game would build for n passes.
    if (n > 32767 || !SameFileName(name, LevelFileName(static_cast<std::int16_t>(n))))
        return std::nullopt;
    return n;
}

bool IsSeedFile(const std::string& relative) {
    // Only names at the top of the data folder can be seed files.
    return relative.find('/') == std::string::npos &&
           IsOneOf(relative, {kSaveHeaderFile, kSaveItemsFile, kHighScoreFile});
}

bool IsValidUtf8(std::string_view s) {
    // Rejects truncated sequences, stray continuation bytes and lead bytes above 0xF7 (all of
    // which reach the else branch), overlong forms, surrogates and code points past 0x10FFFF. The
    // pair 0xC3 0xA9 gives cp = (0x03 << 6) | 0x29 = 0xE9, which is at least 0x80, so it passes.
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
        // An overlong form holds a value that a shorter sequence could hold: 0xC0 0x80 decodes to
        // 0 in two bytes.
        const bool overlong = (length == 2 && cp < 0x80) || (length == 3 && cp < 0x800) ||
                              (length == 4 && cp < 0x10000);
        if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
            return false;
        i += length;
    }
    return true;
}

} // namespace quib::leveltool
