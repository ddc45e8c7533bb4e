#pragma once
// Files of the data folder: names matched without regard to letter case and trailing blanks,
// fixed-length record files, text lines, delete, rename and atomic replace.
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace quib {

// A failed file operation, with the file's path and the system's reason. what() is the path and
// the reason in English, for logs and the content tools; reason() is the German text that the
// player sees.
class FileError : public std::runtime_error {
public:
    // what: the English text after the path; reason: German (what itself when empty); error:
    // the errno value, 0 when there is none (a file that is no regular file).
    FileError(const std::filesystem::path& path, const std::string& what,
              const std::string& reason = {}, int error = 0);
    const std::filesystem::path& path() const { return path_; }
    // What went wrong, in German, without the path: "Schreiben nicht möglich: keine
    // Schreibberechtigung".
    const std::string& reason() const { return reason_; }
    int error() const { return error_; }

private:
    std::filesystem::path path_;
    std::string reason_;
    int error_ = 0;
};

// The German words for a system error (errno): "der Datenträger ist voll". writing: the failed
// step changes something (a missing permission is then the write permission).
std::string GermanSystemReason(int err, bool writing);

// The kind of a file that is not a regular file, from its st_mode ("ein FIFO (benannte Pipe)"),
// in German and in English; empty for a regular file.
std::string GermanFileKind(unsigned mode);
std::string EnglishFileKind(unsigned mode);

// Opens a name that must be a regular file (open(2) flags, O_CLOEXEC added) without waiting on a
// FIFO or device in its place: anything but a regular file is closed unread. -1 when it cannot
// be opened or is not a regular file.
int OpenRegularFile(const std::filesystem::path& path, int flags);

// The name the file finally stands under when its own name is a symbolic link (a chain of them
// followed to its end), else the path itself. Throws FileError on a loop of links.
std::filesystem::path FollowLinks(const std::filesystem::path& path);

// Resolves a name built by plain concatenation (DataPath + "Level001.qib", DataPath +
// "QuibPics\" + picture) on the real file system. "\" and "/" both separate folders; each part is
// matched against the folder's entries without regard to letter case and trailing blanks; a part
// that matches nothing is taken with its trailing blanks removed. A leading separator makes the
// name absolute. The name is UTF-8.
std::filesystem::path ResolveName(std::string_view name);

// The name as it stands, with "\" as "/" and the trailing blanks of its parts removed: what
// ResolveName gives when that file exists. Found on the file system or not.
std::filesystem::path ExactName(std::string_view name);

// Splits a name at "\" and "/" into its non-empty parts.
std::vector<std::string> SplitName(std::string_view name);

// Same name for the data folder: equal after removing trailing blanks and ignoring letter case
// (ASCII and the Latin-1 letters in UTF-8).
bool SameFileName(std::string_view a, std::string_view b);

class RecordFile;
RecordFile OpenRecordFile(std::string_view name, std::size_t recordLength);

// A random-access file of fixed-length records without a header. Record n counts from 1.
class RecordFile {
public:
    // Opens for reading and writing, creating a missing file empty (its name made durable at
    // once). A file that exists but may only be read is opened read-only; writing it then fails
    // with the reason the read-write open had. A name that is no regular file (a folder, FIFO,
    // device or socket) is never read: opening it fails, without waiting for a writer. Throws
    // FileError when neither works.
    RecordFile(const std::filesystem::path& path, std::size_t recordLength);
    ~RecordFile();
    RecordFile(const RecordFile&) = delete;
    RecordFile& operator=(const RecordFile&) = delete;
    RecordFile(RecordFile&& other) noexcept;
    RecordFile& operator=(RecordFile&& other) noexcept;

    std::uint64_t Length() const;
    // The file length divided by the record length, as a real number.
    double RecordCount() const;
    std::size_t RecordLength() const { return recordLength_; }
    const std::filesystem::path& Path() const { return path_; }

    // Reads record n into out (out.size() may be less than the record length, for the first
    // bytes of a record). Bytes beyond the end of the file are set to 0; returns how many bytes
    // came from the file.
    std::size_t Read(std::int64_t n, std::span<std::uint8_t> out) const;
    // Reads count whole records starting at record first in one call (block I/O).
    std::size_t ReadRecords(std::int64_t first, std::int64_t count,
                            std::vector<std::uint8_t>& out) const;
    void Write(std::int64_t n, std::span<const std::uint8_t> bytes);
    // Writes consecutive records starting at record first in one call.
    void WriteRecords(std::int64_t first, std::span<const std::uint8_t> bytes);
    void Truncate(std::uint64_t length);
    // Flushes the file's data to the disk.
    void Sync();

private:
    friend RecordFile OpenRecordFile(std::string_view name, std::size_t recordLength);
    RecordFile(std::filesystem::path path, std::size_t recordLength, int fd)
        : path_(std::move(path)), recordLength_(recordLength == 0 ? 1 : recordLength), fd_(fd) {}

    std::filesystem::path path_;
    std::size_t recordLength_ = 1;
    int fd_ = -1;
    int writeError_ = 0; // why the file is open read-only only; 0 when it may be written
};

// Opens a name built by plain concatenation (DataPath + "Level001.qib") as a record file: the
// name as it stands first, which is the common case and costs one system call, else resolved as
// ResolveName does, creating a missing file.
RecordFile OpenRecordFile(std::string_view name, std::size_t recordLength);

// Reads a whole file; an absent file gives an empty result. Throws FileError on other failures,
// a name that is no regular file included (it is not opened for reading, so a FIFO never blocks).
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);
// Reads a whole file (opened read-only) into the memory that place gives once the file's length
// is known, up to that memory's size; returns the file's length. Throws FileError.
std::uint64_t ReadWholeFileInto(const std::filesystem::path& path,
                                const std::function<std::span<std::uint8_t>(std::uint64_t)>& place);

// Reads a text file line by line. Lines end in CR LF; a lone LF or CR also ends a line.
class TextLineReader {
public:
    // Throws FileError when missing, unreadable or no regular file.
    explicit TextLineReader(const std::filesystem::path& path);
    // The next line without its line end; false at the end of the file.
    bool ReadLine(std::string& line);
    bool AtEnd() const { return pos_ >= data_.size(); }

private:
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Deletes a file and makes the deletion durable; returns false when there was none. Throws
// FileError on other failures, a failed flush of the folder included (the file is gone then, but
// perhaps not for good).
bool DeleteFile(const std::filesystem::path& path);
// Renames within one folder, replacing the target, and makes the new name durable. Throws
// FileError; a failed flush of the folder is thrown after the rename took place.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Which links AtomicReplace writes through. A file of the data folder, which may come from
// elsewhere, follows a link only to a file of its own name (as dotfile managers keep them); any
// other link there is replaced by the file itself, so such a folder cannot have the game write
// into an unrelated file.
enum class ReplaceLinks { Follow, SameNameOnly };
// Replaces the whole file: writes a temporary file ("." + name + "." + six hex digits) in the
// same folder, flushes it, renames it over the old one and flushes the folder, so an
// interruption or a power cut leaves either the old or the new file. A name that is a symbolic
// link is replaced at the link's end, in that file's folder, and stays a link. Temporary files
// of this name that an earlier interruption left are removed once the new file is in place.
void AtomicReplace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes,
                   ReplaceLinks links = ReplaceLinks::Follow);
// Flushes a folder's entries (after a rename, delete or create) to the disk. Throws FileError on
// a real failure (EIO, ...); a file system that cannot flush folders (EINVAL, ENOTSUP, EROFS) or
// a folder that may not be opened is no failure.
void SyncFolder(const std::filesystem::path& folder);
// Creates a folder and the missing folders above it, each new one made durable in its parent.
// Throws FileError.
void MakeFolders(const std::filesystem::path& folder);

} // namespace quib
