#include "Files.h"
#include "FileOps.h"
#include "Ports.h"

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

[[noreturn]] void Fail(const fs::path& path, const std::string& action, int err) {
    throw FileError(path, action + ": " + SystemReason(err));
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
int FileOps::Rename(const char* from, const char* to) { return ::rename(from, to); }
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

FileOps& CurrentFileOps() {
    FileOps* ops = InstalledOps().load(std::memory_order_acquire);
    return ops ? *ops : RealFileOps();
}

FileOps* InstallFileOps(FileOps* ops) {
    return InstalledOps().exchange(ops, std::memory_order_acq_rel);
}

FileError::FileError(const fs::path& path, const std::string& what)
    : std::runtime_error(path.string() + ": " + what), path_(path), reason_(what) {}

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

PictureLoadResult ProbePictureFile(const fs::path& file) {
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

RecordFile::RecordFile(const fs::path& path, std::size_t recordLength)
    : path_(path), recordLength_(recordLength == 0 ? 1 : recordLength) {
    FileOps& ops = CurrentFileOps();
    fd_ = ops.Open(path.c_str(), O_RDWR | O_CLOEXEC, 0);
    int err = errno;
    if (fd_ < 0 && err == ENOENT) {
        fd_ = ops.Open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0644);
        err = errno;
        // A new name must outlive a power cut as the data written into it later does.
        if (fd_ >= 0)
            ops.SyncFolder(FolderOf(path).c_str());
    }
    if (fd_ < 0) {
        if (err == EACCES || err == EROFS || err == EPERM)
            fd_ = ops.Open(path.c_str(), O_RDONLY | O_CLOEXEC, 0);
        if (fd_ < 0)
            Fail(path, "cannot open", err);
        // Only a read-only open succeeds on a folder (for writing, open refuses it itself).
        struct stat st {};
        if (::fstat(fd_, &st) == 0 && S_ISDIR(st.st_mode)) {
            ops.Close(fd_);
            fd_ = -1;
            Fail(path, "cannot open", EISDIR);
        }
    }
}

RecordFile OpenRecordFile(std::string_view name, std::size_t recordLength) {
    if (std::string exact = ExactCandidate(name); !exact.empty()) {
        int fd = CurrentFileOps().Open(exact.c_str(), O_RDWR | O_CLOEXEC, 0);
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
    : path_(std::move(other.path_)), recordLength_(other.recordLength_), fd_(other.fd_) {
    other.fd_ = -1;
}

RecordFile& RecordFile::operator=(RecordFile&& other) noexcept {
    if (this != &other) {
        if (fd_ >= 0)
            CurrentFileOps().Close(fd_);
        path_ = std::move(other.path_);
        recordLength_ = other.recordLength_;
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

std::uint64_t RecordFile::Length() const {
    struct stat st {};
    if (::fstat(fd_, &st) != 0)
        Fail(path_, "cannot read length", errno);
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
        Fail(path_, "cannot read", errno);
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
        Fail(path_, "cannot read", errno);
    return got;
}

void RecordFile::Write(std::int64_t n, std::span<const std::uint8_t> bytes) {
    if (n < 1)
        Fail(path_, "cannot write record " + std::to_string(n), EINVAL);
    WriteRecords(n, bytes);
}

void RecordFile::WriteRecords(std::int64_t first, std::span<const std::uint8_t> bytes) {
    if (first < 1)
        Fail(path_, "cannot write record " + std::to_string(first), EINVAL);
    if (!FullWrite(fd_, bytes.data(), bytes.size(),
                   static_cast<std::uint64_t>(first - 1) * recordLength_))
        Fail(path_, "cannot write", errno);
}

void RecordFile::Truncate(std::uint64_t length) {
    if (CurrentFileOps().Truncate(fd_, static_cast<off_t>(length)) != 0)
        Fail(path_, "cannot truncate", errno);
}

void RecordFile::Sync() {
    if (CurrentFileOps().Sync(fd_) != 0)
        Fail(path_, "cannot flush", errno);
}

std::vector<std::uint8_t> ReadWholeFile(const fs::path& path) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        if (errno == ENOENT)
            return {};
        Fail(path, "cannot open", errno);
    }
    std::vector<std::uint8_t> data;
    std::uint8_t buf[65536];
    for (;;) {
        ssize_t r = ::read(fd, buf, sizeof buf);
        if (r < 0) {
            if (errno == EINTR)
                continue;
            int err = errno;
            ::close(fd);
            Fail(path, "cannot read", err);
        }
        if (r == 0)
            break;
        data.insert(data.end(), buf, buf + r);
    }
    ::close(fd);
    return data;
}

std::uint64_t ReadWholeFileInto(const fs::path& path,
                                const std::function<std::span<std::uint8_t>(std::uint64_t)>& place) {
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        Fail(path, "cannot open", errno);
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        int err = errno;
        ::close(fd);
        Fail(path, "cannot read length", err);
    }
    const auto length = static_cast<std::uint64_t>(st.st_size);
    std::span<std::uint8_t> out = place(length);
    std::size_t got = 0;
    bool ok = FullRead(fd, out.data(), out.size(), 0, got);
    int err = errno;
    ::close(fd);
    if (!ok)
        Fail(path, "cannot read", err);
    return length;
}

TextLineReader::TextLineReader(const fs::path& path) {
    std::error_code ec;
    if (!fs::is_regular_file(path, ec))
        throw FileError(path, "cannot open: " + SystemReason(ENOENT));
    data_ = ReadWholeFile(path);
}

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
        SyncFolder(path.parent_path());
        return true;
    }
    if (errno == ENOENT)
        return false;
    Fail(path, "cannot delete", errno);
}

void RenameFile(const fs::path& from, const fs::path& to) {
    if (CurrentFileOps().Rename(from.c_str(), to.c_str()) != 0)
        Fail(from, "cannot rename to " + to.string(), errno);
    SyncFolder(to.parent_path());
}

void SyncFolder(const fs::path& folder) {
    // Best effort: some file systems cannot open or flush a folder, and their renames are
    // durable by other means.
    CurrentFileOps().SyncFolder(folder.empty() ? "." : folder.c_str());
}

namespace {

// A name for a new temporary file beside path, as mkstemp would choose it; opened with O_EXCL.
int CreateTemporaryBeside(const fs::path& path, fs::path& tmp) {
    static std::atomic<unsigned> counter{0};
    std::random_device rd;
    for (int attempt = 0; attempt < 100; ++attempt) {
        char suffix[16];
        std::snprintf(suffix, sizeof suffix, ".%06x", (rd() ^ counter++) & 0xFFFFFFu);
        std::string name(1, '.');
        name.append(path.filename().string()).append(suffix);
        tmp = fs::path(FolderOf(path)) / name;
        int fd = CurrentFileOps().Open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
        if (fd >= 0 || errno != EEXIST)
            return fd;
    }
    return -1;
}

} // namespace

void AtomicReplace(const fs::path& path, std::span<const std::uint8_t> bytes) {
    FileOps& ops = CurrentFileOps();
    fs::path tmp;
    int fd = CreateTemporaryBeside(path, tmp);
    if (fd < 0)
        Fail(path, "cannot create a temporary file", errno);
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
        Fail(path, "cannot write", err);
    }
    if (ops.Rename(tmp.c_str(), path.c_str()) != 0) {
        err = errno;
        ops.Unlink(tmp.c_str());
        Fail(path, "cannot replace", err);
    }
    SyncFolder(path.parent_path());
}

} // namespace quib
