#pragma once
// A file layer for tests: it passes every change to the real file system and records it (create,
// write, truncate, flush, rename, delete, folder flush, folder creation) for the files of a few
// watched folders, so that the disk states a power cut could leave can be rebuilt afterwards. It
// can also make a step fail with an errno of the test's choice (a full disk, a read-only folder,
// a folder flush that fails with EIO or that the file system does not support). Symbolic links
// in the watched folders are left as they are: the files they lead to are watched where they
// lie.
#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <set>
#include <string>
#include <vector>

namespace quib::test {

// One recorded change. Files are told apart by inode numbers of the model, as a rename moves a
// file's data to another name.
struct FileChange {
    // OpenForWriting is never recorded: failWith is asked with it when an existing file is
    // opened for writing. MakeFolder: a folder created in a watched folder.
    enum Kind {
        Create, Write, Truncate, Sync, Rename, Unlink, SyncFolder, OpenForWriting, MakeFolder
    } kind;
    std::string path; // Create, Rename (from), Unlink, MakeFolder; SyncFolder: the folder
    std::string to;   // Rename
    int inode = -1;   // Create, Write, Truncate, Sync
    std::uint64_t offset = 0; // Write; Truncate: the length
    std::vector<std::uint8_t> bytes;

    FileChange(Kind k, std::string p, std::string t = {}, int i = -1, std::uint64_t off = 0,
               std::vector<std::uint8_t> b = {})
        : kind(k), path(std::move(p)), to(std::move(t)), inode(i), offset(off),
          bytes(std::move(b)) {}

    bool ChangesData() const { return kind == Write || kind == Truncate; }
    bool ChangesNames() const { return kind == Create || kind == Rename || kind == Unlink; }
    std::string Describe() const {
        static const char* names[] = {"create",       "write",           "truncate",
                                      "flush",        "rename",          "delete",
                                      "flush folder", "open for writing", "create folder"};
        std::string what = names[kind];
        std::string file = std::filesystem::path(path).filename().string();
        if (kind == Rename)
            file += " -> " + std::filesystem::path(to).filename().string();
        if (kind == Write || kind == Truncate || kind == Sync)
            file = "#" + std::to_string(inode);
        return what + " " + file;
    }
};

// The files of the watched folders: name -> bytes.
using DiskState = std::map<std::string, std::vector<std::uint8_t>>;

inline std::string NormalFolder(const std::filesystem::path& p) {
    std::string s = p.lexically_normal().string();
    while (s.size() > 1 && s.back() == '/')
        s.pop_back();
    return s;
}

inline DiskState ReadFolders(const std::vector<std::string>& folders) {
    DiskState state;
    for (const std::string& folder : folders) {
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(folder, ec)) {
            if (e.is_symlink() || !e.is_regular_file())
                continue;
            std::ifstream in(e.path(), std::ios::binary);
            state[NormalFolder(e.path())] = {std::istreambuf_iterator<char>(in), {}};
        }
    }
    return state;
}

// Puts the watched folders into the given state: every file of them replaced.
inline void WriteFolders(const std::vector<std::string>& folders, const DiskState& state) {
    for (const std::string& folder : folders) {
        std::filesystem::create_directories(folder);
        for (const auto& e : std::filesystem::directory_iterator(folder))
            if (!e.is_symlink() && e.is_regular_file())
                std::filesystem::remove(e.path());
    }
    for (const auto& [name, bytes] : state) {
        std::ofstream out(name, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()),
                  static_cast<std::streamsize>(bytes.size()));
    }
}

class RecordingFileOps : public FileOps {
public:
    // Watches the files directly in these folders; their present content is the durable start.
    explicit RecordingFileOps(std::vector<std::filesystem::path> folders) {
        for (const auto& f : folders)
            folders_.push_back(NormalFolder(f));
        for (const auto& [name, bytes] : ReadFolders(folders_)) {
            names_[name] = nextInode_;
            initialNames_[name] = nextInode_;
            initialData_[nextInode_++] = bytes;
        }
        previous_ = InstallFileOps(this);
    }
    ~RecordingFileOps() override { InstallFileOps(previous_); }
    RecordingFileOps(const RecordingFileOps&) = delete;
    RecordingFileOps& operator=(const RecordingFileOps&) = delete;

    const std::vector<FileChange>& Changes() const { return changes_; }
    const std::vector<std::string>& Folders() const { return folders_; }

    // Asked before every step that would change a watched file (opening one for writing
    // included): an errno makes the step fail with it, 0 lets it run. The change is described
    // as it would be recorded.
    std::function<int(const FileChange&)> failWith;

    // The disk states that a power cut after the first k recorded changes could leave: what was
    // made durable (data by a flush of its file, names by a flush of their folder), plus these
    // subsets of the rest: nothing, all of it, the data changes without the name changes and the
    // other way round, and every prefix of the pending name changes or of the pending data
    // changes with all or none of the other kind. Duplicates are dropped.
    std::vector<DiskState> CrashStates(std::size_t k) const {
        k = std::min(k, changes_.size());
        const std::vector<bool> durable = DurableBefore(k);
        std::vector<std::size_t> data, names;
        for (std::size_t i = 0; i < k; ++i) {
            if (durable[i])
                continue;
            if (changes_[i].ChangesData())
                data.push_back(i);
            else if (changes_[i].ChangesNames())
                names.push_back(i);
        }
        std::set<std::vector<bool>> subsets;
        auto add = [&](std::size_t dataCount, std::size_t nameCount) {
            std::vector<bool> chosen = durable;
            for (std::size_t i = 0; i < dataCount; ++i)
                chosen[data[i]] = true;
            for (std::size_t i = 0; i < nameCount; ++i)
                chosen[names[i]] = true;
            subsets.insert(chosen);
        };
        for (std::size_t n = 0; n <= names.size(); ++n) {
            add(0, n);
            add(data.size(), n);
        }
        for (std::size_t d = 0; d <= data.size(); ++d) {
            add(d, 0);
            add(d, names.size());
        }
        std::vector<DiskState> states;
        for (const std::vector<bool>& chosen : subsets) {
            DiskState s = Apply(chosen);
            if (std::find(states.begin(), states.end(), s) == states.end())
                states.push_back(std::move(s));
        }
        return states;
    }

    int Open(const char* path, int flags, mode_t mode) override {
        std::string name = NormalFolder(path);
        bool watched = Watched(name);
        bool writes = (flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0;
        bool creates = (flags & O_CREAT) && !names_.count(name);
        if (watched && writes &&
            Fails({creates ? FileChange::Create : FileChange::OpenForWriting, name}))
            return -1;
        int fd = FileOps::Open(path, flags, mode);
        if (fd < 0 || !watched)
            return fd;
        if (!names_.count(name)) {
            names_[name] = nextInode_++;
            changes_.push_back({FileChange::Create, name, "", names_[name]});
        }
        fdInode_[fd] = names_[name];
        if (flags & O_TRUNC)
            changes_.push_back({FileChange::Truncate, name, "", names_[name], 0});
        return fd;
    }
    ssize_t PWrite(int fd, const void* buf, std::size_t len, off_t offset) override {
        auto it = fdInode_.find(fd);
        if (it != fdInode_.end() && Fails({FileChange::Write, NameOf(it->second), "", it->second}))
            return -1;
        ssize_t r = FileOps::PWrite(fd, buf, len, offset);
        if (r > 0 && it != fdInode_.end()) {
            const auto* p = static_cast<const std::uint8_t*>(buf);
            changes_.push_back({FileChange::Write, NameOf(it->second), "", it->second,
                                static_cast<std::uint64_t>(offset),
                                std::vector<std::uint8_t>(p, p + r)});
        }
        return r;
    }
    int Truncate(int fd, off_t length) override {
        auto it = fdInode_.find(fd);
        if (it != fdInode_.end() &&
            Fails({FileChange::Truncate, NameOf(it->second), "", it->second}))
            return -1;
        int r = FileOps::Truncate(fd, length);
        if (r == 0 && it != fdInode_.end())
            changes_.push_back({FileChange::Truncate, NameOf(it->second), "", it->second,
                                static_cast<std::uint64_t>(length)});
        return r;
    }
    int Sync(int fd) override {
        auto it = fdInode_.find(fd);
        if (it != fdInode_.end() && Fails({FileChange::Sync, NameOf(it->second), "", it->second}))
            return -1;
        int r = FileOps::Sync(fd);
        if (r == 0 && it != fdInode_.end())
            changes_.push_back({FileChange::Sync, NameOf(it->second), "", it->second});
        return r;
    }
    int Close(int fd) override {
        fdInode_.erase(fd);
        return FileOps::Close(fd);
    }
    int Rename(const char* from, const char* to) override {
        std::string a = NormalFolder(from), b = NormalFolder(to);
        bool watched = Watched(a) || Watched(b);
        if (watched && Fails({FileChange::Rename, a, b}))
            return -1;
        int r = FileOps::Rename(from, to);
        if (r == 0 && watched) {
            auto it = names_.find(a);
            if (it != names_.end()) {
                names_[b] = it->second;
                names_.erase(a);
            }
            changes_.push_back({FileChange::Rename, a, b});
        }
        return r;
    }
    int Unlink(const char* path) override {
        std::string name = NormalFolder(path);
        bool watched = Watched(name);
        if (watched && Fails({FileChange::Unlink, name}))
            return -1;
        int r = FileOps::Unlink(path);
        if (r == 0 && watched) {
            names_.erase(name);
            changes_.push_back({FileChange::Unlink, name});
        }
        return r;
    }
    int SyncFolder(const char* folder) override {
        std::string name = NormalFolder(folder);
        bool watched = std::find(folders_.begin(), folders_.end(), name) != folders_.end();
        // A failed flush makes nothing durable: it is not recorded.
        if (watched && Fails({FileChange::SyncFolder, name}))
            return -1;
        int r = FileOps::SyncFolder(folder);
        if (r == 0 && watched)
            changes_.push_back({FileChange::SyncFolder, name});
        return r;
    }
    int MakeFolder(const char* path, mode_t mode) override {
        std::string name = NormalFolder(path);
        bool watched = Watched(name);
        if (watched && Fails({FileChange::MakeFolder, name}))
            return -1;
        int r = FileOps::MakeFolder(path, mode);
        if (r == 0 && watched)
            changes_.push_back({FileChange::MakeFolder, name});
        return r;
    }

    // What is certainly on disk after the first k changes: only what was made durable.
    DiskState DurableState(std::size_t k) const {
        return Apply(DurableBefore(std::min(k, changes_.size())));
    }

private:
    std::vector<bool> DurableBefore(std::size_t k) const {
        std::vector<bool> durable(k, false);
        for (std::size_t j = 0; j < k; ++j) {
            const FileChange& b = changes_[j];
            for (std::size_t i = 0; i < j; ++i) {
                const FileChange& c = changes_[i];
                if (b.kind == FileChange::Sync && c.ChangesData() && c.inode == b.inode)
                    durable[i] = true;
                if (b.kind == FileChange::SyncFolder && c.ChangesNames() &&
                    NormalFolder(std::filesystem::path(c.kind == FileChange::Rename ? c.to : c.path)
                                     .parent_path()) == b.path)
                    durable[i] = true;
            }
        }
        return durable;
    }

    bool Watched(const std::string& name) const {
        std::string folder = NormalFolder(std::filesystem::path(name).parent_path());
        return std::find(folders_.begin(), folders_.end(), folder) != folders_.end();
    }
    std::string NameOf(int inode) const {
        for (const auto& [name, i] : names_)
            if (i == inode)
                return name;
        return "(deleted)";
    }
    bool Fails(const FileChange& change) {
        if (!failWith)
            return false;
        int err = failWith(change);
        if (err == 0)
            return false;
        errno = err;
        return true;
    }

    DiskState Apply(const std::vector<bool>& chosen) const {
        std::map<std::string, int> names = initialNames_;
        std::map<int, std::vector<std::uint8_t>> data = initialData_;
        for (std::size_t i = 0; i < chosen.size(); ++i) {
            if (!chosen[i])
                continue;
            const FileChange& c = changes_[i];
            switch (c.kind) {
            case FileChange::Create:
                names[c.path] = c.inode;
                break;
            case FileChange::Write: {
                auto& d = data[c.inode];
                if (d.size() < c.offset + c.bytes.size())
                    d.resize(c.offset + c.bytes.size());
                std::copy(c.bytes.begin(), c.bytes.end(), d.begin() + static_cast<long>(c.offset));
                break;
            }
            case FileChange::Truncate:
                data[c.inode].resize(c.offset);
                break;
            case FileChange::Rename: {
                auto it = names.find(c.path);
                if (it != names.end()) {
                    int inode = it->second;
                    names.erase(it);
                    names[c.to] = inode;
                }
                break;
            }
            case FileChange::Unlink:
                names.erase(c.path);
                break;
            default:
                break;
            }
        }
        DiskState state;
        for (const auto& [name, inode] : names)
            state[name] = data[inode];
        return state;
    }

    std::vector<std::string> folders_;
    std::map<std::string, int> names_;
    std::map<std::string, int> initialNames_;
    std::map<int, std::vector<std::uint8_t>> initialData_;
    std::map<int, int> fdInode_;
    std::vector<FileChange> changes_;
    int nextInode_ = 1;
    FileOps* previous_ = nullptr;
};

} // namespace quib::test
