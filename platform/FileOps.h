#pragma once
// The system calls that change files on disk, behind one small interface: the real one calls the
// system; a test installs its own to record every change (and replay what a power cut could
// leave) or to make a step fail. Every call follows POSIX: a result of -1 sets errno.
#include <cstddef>
#include <sys/types.h>

namespace quib {

class FileOps {
public:
    virtual ~FileOps() = default;
    // open(2); the descriptor is a real one, so reads and fstat need no detour.
    virtual int Open(const char* path, int flags, mode_t mode);
    virtual ssize_t PWrite(int fd, const void* buf, std::size_t len, off_t offset);
    virtual int Truncate(int fd, off_t length);
    // Makes the file's data durable (fsync).
    virtual int Sync(int fd);
    virtual int Close(int fd);
    virtual int Rename(const char* from, const char* to);
    virtual int Unlink(const char* path);
    // Makes the folder's entries durable: names created, renamed or deleted in it.
    virtual int SyncFolder(const char* folder);
    // mkdir(2).
    virtual int MakeFolder(const char* path, mode_t mode);
};

// The operations in use; the real ones unless a test installed others.
FileOps& CurrentFileOps();
// Installs ops (nullptr: the real ones again) and returns the ones installed before.
FileOps* InstallFileOps(FileOps* ops);

} // namespace quib
