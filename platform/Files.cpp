#include "Files.h"
#include "FileOps.h"
#include "Ports.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <random>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace quib {

namespace {

std::string SystemReason(int err) { return std::strerror(err); }

// The steps that can fail, with their English and German words.
enum class Act {
    Open, Create, Read, ReadLength, Write, Truncate, Flush, Delete, Rename, Replace, CreateTemp,
    FlushFolder, MakeFolder, FollowLink
};

struct ActWords {
    const char* english;
    const char* german;
    bool writing;
};

ActWords WordsOf(Act act) {
    switch (act) {
    case Act::Open: return {"cannot open", "\xC3\x96" "ffnen nicht m\xC3\xB6glich", false};
    case Act::Create: return {"cannot create", "Anlegen nicht m\xC3\xB6glich", true};
    case Act::Read: return {"cannot read", "Lesen nicht m\xC3\xB6glich", false};
    case Act::ReadLength:
        return {"cannot read length", "L\xC3\xA4nge nicht lesbar", false};
    case Act::Write: return {"cannot write", "Schreiben nicht m\xC3\xB6glich", true};
    case Act::Truncate: return {"cannot truncate", "K\xC3\xBCrzen nicht m\xC3\xB6glich", true};
    case Act::Flush:
        return {"cannot flush",
                "Festschreiben auf den Datentr\xC3\xA4ger nicht m\xC3\xB6glich", true};
    case Act::Delete: return {"cannot delete", "L\xC3\xB6schen nicht m\xC3\xB6glich", true};
    case Act::Rename: return {"cannot rename", "Umbenennen nicht m\xC3\xB6glich", true};
    case Act::Replace: return {"cannot replace", "Ersetzen nicht m\xC3\xB6glich", true};
    case Act::CreateTemp:
        return {"cannot create a temporary file",
                "Anlegen einer Zwischendatei nicht m\xC3\xB6glich", true};
    case Act::FlushFolder:
        return {"cannot flush the folder",
                "Festschreiben des Ordners auf den Datentr\xC3\xA4ger nicht m\xC3\xB6glich",
                true};
    case Act::MakeFolder:
        return {"cannot create the folder", "Anlegen des Ordners nicht m\xC3\xB6glich", true};
    case Act::FollowLink:
        return {"cannot follow the link", "Verkn\xC3\xBCpfung nicht aufl\xC3\xB6sbar", false};
    }
    return {"failed", "fehlgeschlagen", false};
}

// Our own code beside the errno values: the name is no regular file; the file type (S_IFMT
// bits) is kept as the negative number.
int NotRegularCode(mode_t mode) { return -static_cast<int>(mode & S_IFMT); }

[[noreturn]] void Fail(const fs::path& path, Act act, int err, const std::string& detail = {}) {
    ActWords w = WordsOf(act);
    std::string english = std::string(w.english) + detail + ": ";
    std::string german = std::string(w.german) + ": ";
    if (err < 0) {
        unsigned mode = static_cast<unsigned>(-err);
        english += "not a regular file but " + EnglishFileKind(mode);
        german += "keine gew\xC3\xB6hnliche Datei, sondern " + GermanFileKind(mode);
        throw FileError(path, english, german, 0);
    }
    english += SystemReason(err);
    std::string cause = GermanSystemReason(err, w.writing);
    if (err == ENOENT) {
        // Which is missing tells the player what to look for: the file or its folder.
        struct stat st {};
        fs::path folder = path.parent_path().empty() ? fs::path(".") : path.parent_path();
        if (::stat(folder.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
            cause = "der Ordner fehlt";
    }
    throw FileError(path, english, german + cause, err);
}

std::string_view TrimRightBlanks(std::string_view s) {
    while (!s.empty() && s.back() == ' ')
        s.remove_suffix(1);
    return s;
}

// Lower-cases ASCII letters and the UTF-8 Latin-1 capitals (À..Þ but ×), which covers the
// German umlauts in file names.
std::string FoldCase(std::string_view s) {
    std::string out(s);
    for (std::size_t i = 0; i < out.size(); ++i) {
        unsigned char c = static_cast<unsigned char>(out[i]);
        if (c >= 'A' && c <= 'Z') {
            out[i] = static_cast<char>(c + 32);
        } else if (c == 0xC3 && i + 1 < out.size()) {
            unsigned char d = static_cast<unsigned char>(out[i + 1]);
            if (d >= 0x80 && d <= 0x9E && d != 0x97)
                out[i + 1] = static_cast<char>(d + 0x20);
            ++i;
        }
    }
    return out;
}

bool FullRead(int fd, std::uint8_t* buf, std::size_t len, std::uint64_t offset, std::size_t& got) {
    got = 0;
    while (got < len) {
        ssize_t r = ::pread(fd, buf + got, len - got, static_cast<off_t>(offset + got));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        if (r == 0)
            break;
        got += static_cast<std::size_t>(r);
    }
    return true;
}

bool FullWrite(int fd, const std::uint8_t* buf, std::size_t len, std::uint64_t offset) {
    FileOps& ops = CurrentFileOps();
    std::size_t done = 0;
    while (done < len) {
        ssize_t r = ops.PWrite(fd, buf + done, len - done, static_cast<off_t>(offset + done));
        if (r < 0) {
            if (errno == EINTR)
                continue;
            return false;
        }
        done += static_cast<std::size_t>(r);
    }
    return true;
}

FileOps& RealFileOps() {
    static FileOps real;
    return real;
}

std::atomic<FileOps*>& InstalledOps() {
    static std::atomic<FileOps*> ops{nullptr};
    return ops;
}

std::string FolderOf(const fs::path& path) {
    fs::path folder = path.parent_path();
    return folder.empty() ? std::string(".") : folder.string();
}

} // namespace

int FileOps::Open(const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); }
ssize_t FileOps::PWrite(int fd, const void* buf, std::size_t len, off_t offset) {
    return ::pwrite(fd, buf, len, offset);
}
int FileOps::Truncate(int fd, off_t length) { return ::ftruncate(fd, length); }
int FileOps::Sync(int fd) { return ::fsync(fd); }
int FileOps::Close(int fd) { return ::close(fd); }
int FileOps::Rename(const char* from, const char* to) {
#ifdef __EMSCRIPTEN__
    // The browser's in-memory file system keeps the replaced file under its old name in its
    // lookup cache: once the new file is deleted, the old one is found again (a deleted save
    // comes back). Removing the target first drops it from that cache. Nothing there can
    // interrupt the two steps, so the replacement stays whole for the page.
    struct stat target {};
    struct stat source {};
    if (::lstat(to, &target) == 0 && !S_ISDIR(target.st_mode) && ::lstat(from, &source) == 0 &&
        (source.st_dev != target.st_dev || source.st_ino != target.st_ino) && ::unlink(to) != 0)
        return -1;
#endif
    return ::rename(from, to);
}
int FileOps::Unlink(const char* path) { return ::unlink(path); }
int FileOps::SyncFolder(const char* folder) {
    int fd = ::open(folder, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0)
        return -1;
    int r = ::fsync(fd);
    int err = errno;
    ::close(fd);
    errno = err;
    return r;
}

int FileOps::MakeFolder(const char* path, mode_t mode) { return ::mkdir(path, mode); }

FileOps& CurrentFileOps() {
    FileOps* ops = InstalledOps().load(std::memory_order_acquire);
    return ops ? *ops : RealFileOps();
}

FileOps* InstallFileOps(FileOps* ops) {
    return InstalledOps().exchange(ops, std::memory_order_acq_rel);
}

FileError::FileError(const fs::path& path, const std::string& what, const std::string& reason,
                     int error)
    : std::runtime_error(path.string() + ": " + what), path_(path),
      reason_(reason.empty() ? what : reason), error_(error) {}

std::string GermanSystemReason(int err, bool writing) {
    if (err == ENOTSUP || err == EOPNOTSUPP)
        return "vom Dateisystem nicht unterst\xC3\xBCtzt";
    switch (err) {
    case EACCES:
    case EPERM:
        return writing ? "keine Schreibberechtigung" : "keine Leseberechtigung";
    case EROFS: return "der Datentr\xC3\xA4ger ist schreibgesch\xC3\xBCtzt";
    case ENOSPC: return "der Datentr\xC3\xA4ger ist voll";
    case EDQUOT: return "das Speicherkontingent ist ersch\xC3\xB6pft";
    case ENOENT: return "die Datei fehlt";
    case ENOTDIR: return "ein Teil des Pfads ist kein Ordner";
    case EISDIR: return "es ist ein Ordner, keine Datei";
    case EIO: return "Ein-/Ausgabefehler des Datentr\xC3\xA4gers";
    case EMFILE:
    case ENFILE:
        return "zu viele Dateien ge\xC3\xB6" "ffnet";
    case ENAMETOOLONG: return "der Name ist zu lang";
    case ELOOP: return "zu viele symbolische Verkn\xC3\xBCpfungen hintereinander";
    case EFBIG: return "die Datei ist zu gro\xC3\x9F";
    case EBUSY:
    case ETXTBSY:
        return "die Datei ist in Benutzung";
    case EEXIST: return "die Datei besteht schon";
    case EXDEV: return "Quelle und Ziel liegen auf verschiedenen Datentr\xC3\xA4gern";
    case ENOMEM: return "zu wenig Arbeitsspeicher";
    case ENXIO:
    case ENODEV:
        return "das Ger\xC3\xA4t ist nicht vorhanden";
    case ESTALE: return "die Datei auf dem Netzlaufwerk ist nicht mehr g\xC3\xBCltig";
    case ETIMEDOUT: return "Zeit\xC3\xBC" "berschreitung";
    case EAGAIN: return "vor\xC3\xBC" "bergehend nicht verf\xC3\xBCgbar";
    case EINTR: return "unterbrochen";
    case EINVAL: return "ung\xC3\xBCltiger Aufruf";
    case ESPIPE: return "keine gew\xC3\xB6hnliche Datei";
    default: return "Systemfehler Nr. " + std::to_string(err);
    }
}

std::string GermanFileKind(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return {};
    case S_IFDIR: return "ein Ordner";
    case S_IFIFO: return "ein FIFO (benannte Pipe)";
    case S_IFCHR:
    case S_IFBLK:
        return "ein Ger\xC3\xA4t";
    case S_IFSOCK: return "ein Socket";
    case S_IFLNK: return "eine symbolische Verkn\xC3\xBCpfung";
    default: return "eine besondere Datei";
    }
}

std::string EnglishFileKind(unsigned mode) {
    switch (mode & S_IFMT) {
    case S_IFREG: return {};
    case S_IFDIR: return "a folder";
    case S_IFIFO: return "a FIFO (named pipe)";
    case S_IFCHR: return "a character device";
    case S_IFBLK: return "a block device";
    case S_IFSOCK: return "a socket";
    case S_IFLNK: return "a symbolic link";
    default: return "a special file";
    }
}

std::vector<std::string> SplitName(std::string_view name) {
    std::vector<std::string> parts;
    std::string cur;
    for (char c : name) {
        if (c == '\\' || c == '/') {
            if (!cur.empty())
                parts.push_back(cur);
            cur.clear();
        } else {
            cur.push_back(c);
        }
    }
    if (!cur.empty())
        parts.push_back(cur);
    return parts;
}

bool SameFileName(std::string_view a, std::string_view b) {
    return FoldCase(TrimRightBlanks(a)) == FoldCase(TrimRightBlanks(b));
}

namespace {

// The name with its parts' trailing blanks removed, as one path (a part of blanks only names the
// folder itself). When this file exists, every folder on the way does, so the part-by-part match
// of ResolveName would find exactly this name: one stat instead of one per part.
std::string ExactCandidate(std::string_view name) {
    std::string out;
    out.reserve(name.size() + 1);
    if (!name.empty() && (name.front() == '\\' || name.front() == '/'))
        out.push_back('/');
    std::size_t start = 0;
    for (std::size_t i = 0; i <= name.size(); ++i) {
        if (i < name.size() && name[i] != '\\' && name[i] != '/')
            continue;
        std::string_view part = TrimRightBlanks(name.substr(start, i - start));
        if (!part.empty()) {
            if (!out.empty() && out.back() != '/')
                out += '/';
            out.append(part);
        }
        start = i + 1;
    }
    return out;
}

} // namespace

fs::path ExactName(std::string_view name) {
    return fs::path(ExactCandidate(name));
}

fs::path ResolveName(std::string_view name) {
    if (std::string exact = ExactCandidate(name); !exact.empty()) {
        struct stat st {};
        if (::stat(exact.c_str(), &st) == 0)
            return fs::path(std::move(exact));
    }
    fs::path result;
    if (!name.empty() && (name.front() == '\\' || name.front() == '/'))
        result = "/";
    for (const std::string& rawPart : SplitName(name)) {
        std::string_view part = TrimRightBlanks(rawPart);
        if (part.empty()) // a part of blanks only names the folder itself
            continue;
        if (part == "." || part == "..") {
            result /= std::string(part);
            continue;
        }
        fs::path dir = result.empty() ? fs::path(".") : result;
        fs::path exact = dir / std::string(part);
        std::error_code ec;
        if (fs::exists(exact, ec)) {
            result = result.empty() ? fs::path(std::string(part)) : exact;
            continue;
        }
        std::string found;
        std::string wanted = FoldCase(part);
        for (fs::directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
            std::string entry = it->path().filename().string();
            if (FoldCase(TrimRightBlanks(entry)) == wanted) {
                found = entry;
                break;
            }
        }
        std::string chosen = found.empty() ? std::string(part) : found;
        result = result.empty() ? fs::path(chosen) : result / chosen;
    }
    return result;
}

std::string PictureKind(const fs::path& file) {
    // Only a regular file is read: a FIFO put in its place never blocks the caller.
    int fd = OpenRegularFile(file, O_RDONLY);
    if (fd < 0)
        return {};
    std::string kind = PictureKindOfOpenFile(fd);
    ::close(fd);
    return kind;
}

std::string PictureKindOfOpenFile(int fd) {
    char head[8] = {};
    ssize_t got = ::pread(fd, head, sizeof head, 0);
    std::string_view h(head, got > 0 ? static_cast<std::size_t>(got) : 0);
    if (h.substr(0, 2) == "BM")
        return "BMP";
    if (h.substr(0, 6) == "GIF87a" || h.substr(0, 6) == "GIF89a")
        return "GIF";
    if (h.substr(0, 8) == "\x89PNG\r\n\x1A\n")
        return "PNG";
    if (h.size() >= 3 && h.substr(0, 3) == "\xFF\xD8\xFF")
        return "JPEG";
    return {};
}

PictureLoadResult ProbePictureFile(const fs::path& file) {
    // Only a regular file goes on to the loader: a FIFO or a device there would make it wait
    // for a writer or read forever. Such a name is a picture that cannot be loaded.
    std::error_code ec;
    if (fs::is_regular_file(file, ec))
        return PictureLoadResult::Loaded;
    fs::path parent = file.parent_path();
    if (parent.empty())
        parent = ".";
    if (fs::is_directory(parent, ec) && !fs::exists(file, ec))
        return PictureLoadResult::FileMissing;
    return PictureLoadResult::OtherFailure;
}

namespace {

// Opens a name that must be a regular file. O_NONBLOCK: a FIFO opened for reading would wait
// for a writer, a device may wait for its line; fstat then tells what was opened, and anything
// but a regular file is closed again unread. On failure returns -1 with err set to the errno
// value or to NotRegularCode.
int OpenRegular(FileOps& ops, const fs::path& path, int flags, mode_t mode, int& err) {
    int fd = ops.Open(path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, mode);
    if (fd < 0) {
        err = errno;
        return -1;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
        ops.Close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        err = S_ISDIR(st.st_mode) ? EISDIR : NotRegularCode(st.st_mode);
        ops.Close(fd);
        return -1;
    }
    // Reads and writes of a regular file never block anyway; the flag goes for clarity.
    int fl = ::fcntl(fd, F_GETFL);
    if (fl >= 0)
        ::fcntl(fd, F_SETFL, fl & ~O_NONBLOCK);
    return fd;
}

} // namespace

int OpenRegularFile(const fs::path& path, int flags) {
    int err = 0;
    return OpenRegular(CurrentFileOps(), path, flags, 0, err);
}

namespace {

// A failed folder flush that only says the file system cannot flush folders (or that this
// folder may not be opened for it): the names are as durable as that file system makes them.
bool CannotFlushFolders(int err) {
    return err == EINVAL || err == ENOTSUP || err == EOPNOTSUPP || err == EROFS ||
           err == EACCES || err == EPERM;
}

// Flushes the folder that holds path's name; a real failure is thrown as a failure about path
// (the file whose change may be lost), with the folder flush as the failed step.
void FlushFolderOf(const fs::path& path) {
    std::string folder = FolderOf(path);
    if (CurrentFileOps().SyncFolder(folder.c_str()) != 0 && !CannotFlushFolders(errno))
        Fail(path, Act::FlushFolder, errno);
}

} // namespace

RecordFile::RecordFile(const fs::path& path, std::size_t recordLength)
    : path_(path), recordLength_(recordLength == 0 ? 1 : recordLength) {
    FileOps& ops = CurrentFileOps();
    Act act = Act::Open;
    int err = 0;
    fd_ = OpenRegular(ops, path, O_RDWR, 0, err);
    if (fd_ < 0 && err == ENOENT) {
        act = Act::Create;
        fd_ = OpenRegular(ops, path, O_RDWR | O_CREAT, 0644, err);
        // A new name must outlive a power cut as the data written into it later does.
        if (fd_ >= 0) {
            try {
                FlushFolderOf(path);
            } catch (const FileError&) {
                ops.Close(fd_);
                fd_ = -1;
                throw;
            }
        }
    }
    if (fd_ < 0) {
        if (err == EACCES || err == EROFS || err == EPERM) {
            // Reading may still be possible; writing then fails with the reason found here.
            int readErr = 0;
            fd_ = OpenRegular(ops, path, O_RDONLY, 0, readErr);
            if (fd_ >= 0) {
                writeError_ = err;
            } else if (readErr != ENOENT) {
                err = readErr;
                act = Act::Open;
            }
        }
        if (fd_ < 0)
            Fail(path, act, err);
    }
}

RecordFile OpenRecordFile(std::string_view name, std::size_t recordLength) {
    if (std::string exact = ExactCandidate(name); !exact.empty()) {
        int err = 0;
        int fd = OpenRegular(CurrentFileOps(), exact, O_RDWR, 0, err);
        if (fd >= 0)
            return RecordFile(fs::path(std::move(exact)), recordLength, fd);
    }
    return RecordFile(ResolveName(name), recordLength);
}

RecordFile::~RecordFile() {
    if (fd_ >= 0)
        CurrentFileOps().Close(fd_);
}

RecordFile::RecordFile(RecordFile&& other) noexcept
    : path_(std::move(other.path_)), recordLength_(other.recordLength_), fd_(other.fd_),
      writeError_(other.writeError_) {
    other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            CurrentFileOps().Close(fd_);
        path_ = std::move(other.path_);
        recordLength_ = other.recordLength_;
        fd_ = other.fd_;
        writeError_ = other.writeError_;
        other.fd_ = -1;
    }
    return *this;
}

std::uint64_t RecordFile::Length() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        Fail(path_, Act::ReadLength, errno);
    return static_cast<std::uint64_t>(st.st_size);
}

double RecordFile::RecordCount() const {
    return static_cast<double>(Length()) / static_cast<double>(recordLength_);
}

std::size_t RecordFile::Read(std::int64_t n, std::span<std::uint8_t> out) const {
    std::fill(out.begin(), out.end(), std::uint8_t{0});
    if (n < 1 || out.empty())
        return 0;
    std::uint64_t offset = static_cast<std::uint64_t>(n - 1) * recordLength_;
    std::size_t got = 0;
    if (!FullRead(fd_, out.data(), out.size(), offset, got))
        Fail(path_, Act::Read, errno);
    return got;
}

std::size_t RecordFile::ReadRecords(std::int64_t first, std::int64_t count,
                                    std::vector<std::uint8_t>& out) const {
    out.assign(count > 0 ? static_cast<std::size_t>(count) * recordLength_ : 0, 0);
    if (first < 1 || out.empty())
        return 0;
    std::size_t got = 0;
    if (!FullRead(fd_, out.data(), out.size(),
                  static_cast<std::uint64_t>(first - 1) * recordLength_, got))
        Fail(path_, Act::Read, errno);
    return got;
}

void RecordFile::Write(std::int64_t n, std::span<const std::uint8_t> bytes) {
    if (n < 1)
        Fail(path_, Act::Write, EINVAL, " record " + std::to_string(n));
    WriteRecords(n, bytes);
}

void RecordFile::WriteRecords(std::int64_t first, std::span<const std::uint8_t> bytes) {
    if (first < 1)
        Fail(path_, Act::Write, EINVAL, " record " + std::to_string(first));
    // A file opened read-only would answer "bad file descriptor": the reason is why it could
    // not be opened for writing.
    if (writeError_ != 0)
        Fail(path_, Act::Write, writeError_);
    if (!FullWrite(fd_, bytes.data(), bytes.size(),
                   static_cast<std::uint64_t>(first - 1) * recordLength_))
        Fail(path_, Act::Write, errno);
}

void RecordFile::Truncate(std::uint64_t length) {
    if (writeError_ != 0)
        Fail(path_, Act::Truncate, writeError_);
    if (CurrentFileOps().Truncate(fd_, static_cast<off_t>(length)) != 0)
        Fail(path_, Act::Truncate, errno);
}

void RecordFile::Sync() {
    if (CurrentFileOps().Sync(fd_) != 0)
        Fail(path_, Act::Flush, errno);
}

namespace {

// Opens a file for reading it whole; -1 for an absent one when missingIsNothing.
int OpenForReading(const fs::path& path, bool missingIsNothing) {
    int err = 0;
    int fd = OpenRegular(CurrentFileOps(), path, O_RDONLY, 0, err);
    if (fd < 0 && !(missingIsNothing && err == ENOENT))
        Fail(path, Act::Open, err);
    return fd;
}

std::vector<std::uint8_t> ReadAll(const fs::path& path, bool missingIsNothing) {
    int fd = OpenForReading(path, missingIsNothing);
    if (fd < 0)
        return {};
    std::vector<std::uint8_t> data;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            CurrentFileOps().Close(fd);
            Fail(path, Act::Read, err);
        }
        if (r == 0)
            break;
        data.insert(data.end(), buf, buf + r);
    }
    CurrentFileOps().Close(fd);
    return data;
}

} // namespace

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path) {
    return ReadAll(path, true);
}

std::uint64_t ReadWholeFileInto(const fs::path& path,
                                const std::function<std::span<std::uint8_t>(std::uint64_t)>& place) {
    int fd = OpenForReading(path, false);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        CurrentFileOps().Close(fd);
        Fail(path, Act::ReadLength, err);
    }
    const auto length = static_cast<std::uint64_t>(st.st_size);
    std::span<std::uint8_t> out = place(length);
    std::size_t got = 0;
    bool ok = FullRead(fd, out.data(), out.size(), 0, got);
    int err = errno;
    CurrentFileOps().Close(fd);
    if (!ok)
        Fail(path, Act::Read, err);
    return length;
}

TextLineReader::TextLineReader(const fs::path& path) : data_(ReadAll(path, false)) {}

bool TextLineReader::ReadLine(std::string& line) {
    line.clear();
    if (pos_ >= data_.size())
        return false;
    while (pos_ < data_.size()) {
        char c = static_cast<char>(data_[pos_++]);
        if (c == '\r') {
            if (pos_ < data_.size() && data_[pos_] == '\n')
                ++pos_;
            return true;
        }
        if (c == '\n')
            return true;
        line.push_back(c);
    }
    return true;
}

bool DeleteFile(const fs::path& path) {
    if (CurrentFileOps().Unlink(path.c_str()) == 0) {
        FlushFolderOf(path);
        return true;
    }
    if (errno == ENOENT)
        return false;
    Fail(path, Act::Delete, errno);
}

void RenameFile(const fs::path& from, const fs::path& to) {
    if (CurrentFileOps().Rename(from.c_str(), to.c_str()) != 0)
        Fail(from, Act::Rename, errno, " to " + to.string());
    FlushFolderOf(to);
}

void SyncFolder(const fs::path& folder) {
    std::string name = folder.empty() ? std::string(".") : folder.string();
    if (CurrentFileOps().SyncFolder(name.c_str()) != 0 && !CannotFlushFolders(errno))
        Fail(folder, Act::FlushFolder, errno);
}

void MakeFolders(const fs::path& folder) {
    if (folder.empty())
        return;
    struct stat st {};
    if (::stat(folder.c_str(), &st) == 0) {
        if (!S_ISDIR(st.st_mode))
            Fail(folder, Act::MakeFolder, ENOTDIR);
        return;
    }
    fs::path parent = folder.parent_path();
    if (!parent.empty() && parent != folder)
        MakeFolders(parent);
    if (CurrentFileOps().MakeFolder(folder.c_str(), 0777) != 0) {
        if (errno == EEXIST && ::stat(folder.c_str(), &st) == 0 && S_ISDIR(st.st_mode))
            return; // made meanwhile by another program
        Fail(folder, Act::MakeFolder, errno);
    }
    // The new folder's name lives in its parent.
    FlushFolderOf(folder);
}

fs::path FollowLinks(const fs::path& path) {
    fs::path at = path;
    // The kernel's own limit for a chain of links.
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(at.c_str(), &st) != 0 || !S_ISLNK(st.st_mode))
            return at;
        std::error_code ec;
        fs::path target = fs::read_symlink(at, ec);
        if (ec)
            Fail(path, Act::FollowLink, ec.value());
        at = target.is_absolute() ? target : at.parent_path() / target;
    }
    Fail(path, Act::FollowLink, ELOOP);
}

namespace {

constexpr int kTempDigits = 6;

std::string TemporaryPrefix(const fs::path& path) {
    std::string prefix(1, '.');
    prefix += path.filename().string();
    prefix += '.';
    return prefix;
}

// A name for a new temporary file beside path, as mkstemp would choose it; opened with O_EXCL.
int CreateTemporaryBeside(const fs::path& path, fs::path& tmp) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, "%0*x", kTempDigits, (rd() ^ counter++) & 0xFFFFFFu);
        tmp = fs::path(FolderOf(path)) / (TemporaryPrefix(path) + suffix);
        int fd = CurrentFileOps().Open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

// Removes what an interrupted AtomicReplace of path left: regular files named exactly like its
// temporary files. Best effort: a leftover that stays is harmless.
void RemoveLeftoverTemporaries(const fs::path& path) {
    const std::string prefix = TemporaryPrefix(path);
    std::error_code ec;
    for (fs::directory_iterator it(FolderOf(path), ec), end; !ec && it != end; it.increment(ec)) {
        std::string name = it->path().filename().string();
        if (name.size() != prefix.size() + kTempDigits || name.compare(0, prefix.size(), prefix))
            continue;
        if (!std::all_of(name.begin() + static_cast<std::ptrdiff_t>(prefix.size()), name.end(),
                         [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); }))
            continue;
        std::error_code typeError;
        if (!it->is_symlink(typeError) && it->is_regular_file(typeError))
            CurrentFileOps().Unlink(it->path().c_str());
    }
}

} // namespace

void AtomicReplace(const fs::path& name, std::span<const std::uint8_t> bytes, ReplaceLinks links) {
    FileOps& ops = CurrentFileOps();
    // A link (dotfile managers keep settings as links) is followed: its file is replaced in its
    // own folder, where the rename is atomic, and the link keeps pointing at it.
    fs::path path = FollowLinks(name);
    if (links == ReplaceLinks::SameNameOnly && path != name &&
        !SameFileName(path.filename().string(), name.filename().string()))
        path = name;
    fs::path tmp;
    int fd = CreateTemporaryBeside(path, tmp);
    if (fd < 0)
        Fail(path, Act::CreateTemp, errno);
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0)
        ::fchmod(fd, st.st_mode & 07777);
    else
        ::fchmod(fd, 0644);
    // The data must be durable before the new name is: otherwise a power cut after the rename
    // can leave the name pointing at an empty or half-written file.
    bool ok = FullWrite(fd, bytes.data(), bytes.size(), 0) && ops.Sync(fd) == 0;
    int err = errno;
    ops.Close(fd);
    if (!ok) {
        ops.Unlink(tmp.c_str());
        Fail(path, Act::Write, err);
    }
    if (ops.Rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ops.Unlink(tmp.c_str());
        Fail(path, Act::Replace, err);
    }
    RemoveLeftoverTemporaries(path);
    FlushFolderOf(path);
}

} // namespace quib
