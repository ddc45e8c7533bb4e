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

// A failed file operation, with the file's path and the system's reason.
class FileError : public std::runtime_error {
public:
    FileError(const std::filesystem::path& path, const std::string& what);
    const std::filesystem::path& path() const { return path_; }
    // What went wrong, without the path that what() starts with.
    const std::string& reason() const { return reason_; }

private:
    std::filesystem::path path_;
    std::string reason_;
};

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
    // once). A file that exists but may only be read is opened read-only. Throws FileError when
    // neither works.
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
};

// Opens a name built by plain concatenation (DataPath + "Level001.qib") as a record file: the
// name as it stands first, which is the common case and costs one system call, else resolved as
// ResolveName does, creating a missing file.
RecordFile OpenRecordFile(std::string_view name, std::size_t recordLength);

// Reads a whole file; an absent file gives an empty result. Throws FileError on other failures.
std::vector<std::uint8_t> ReadWholeFile(const std::filesystem::path& path);
// Reads a whole file (opened read-only) into the memory that place gives once the file's length
// is known, up to that memory's size; returns the file's length. Throws FileError.
std::uint64_t ReadWholeFileInto(const std::filesystem::path& path,
                                const std::function<std::span<std::uint8_t>(std::uint64_t)>& place);

// Reads a text file line by line. Lines end in CR LF; a lone LF or CR also ends a line.
class TextLineReader {
public:
    explicit TextLineReader(const std::filesystem::path& path); // throws FileError when missing
    // The next line without its line end; false at the end of the file.
    bool ReadLine(std::string& line);
    bool AtEnd() const { return pos_ >= data_.size(); }

private:
    std::vector<std::uint8_t> data_;
    std::size_t pos_ = 0;
};

// Deletes a file and makes the deletion durable; returns false when there was none. Throws
// FileError on other failures.
bool DeleteFile(const std::filesystem::path& path);
// Renames within one folder, replacing the target, and makes the new name durable. Throws
// FileError.
void RenameFile(const std::filesystem::path& from, const std::filesystem::path& to);
// Replaces the whole file: writes a temporary file in the same folder, flushes it, renames it
// over the old one and flushes the folder, so an interruption or a power cut leaves either the
// old or the new file.
void AtomicReplace(const std::filesystem::path& path, std::span<const std::uint8_t> bytes);
// Flushes a folder's entries (after a rename) to the disk.
void SyncFolder(const std::filesystem::path& folder);

} // namespace quib
