#pragma once
// Shared by the fuzz targets: a sandbox folder per process (data folder and settings folder),
// a file layer that refuses every change outside it (a settings file may name any folder), the
// split of one input into several files, and the check that turns a broken promise into a crash
// the fuzzer reports.
#include "platform/FileOps.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace quib::fuzz {

[[noreturn]] inline void Broken(const char* what) {
    std::fprintf(stderr, "broken promise: %s\n", what);
    std::abort();
}
#define FUZZ_CHECK(cond)                                                                           \
    do {                                                                                           \
        if (!(cond))                                                                               \
            ::quib::fuzz::Broken(#cond);                                                           \
    } while (0)

// Changes to files outside the sandbox fail with EACCES, as they would for a user without rights.
class SandboxOps : public FileOps {
public:
    explicit SandboxOps(std::string root) : root_(std::move(root)) {}
    int Open(const char* path, int flags, mode_t mode) override {
        if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) && !Inside(path))
            return Refuse();
        return FileOps::Open(path, flags, mode);
    }
    int Rename(const char* from, const char* to) override {
        return Inside(from) && Inside(to) ? FileOps::Rename(from, to) : Refuse();
    }
    int Unlink(const char* path) override {
        return Inside(path) ? FileOps::Unlink(path) : Refuse();
    }

private:
    bool Inside(const char* path) const {
        std::string p = std::filesystem::path(path).lexically_normal().string();
        return p.compare(0, root_.size() + 1, root_ + "/") == 0;
    }
    static int Refuse() {
        errno = EACCES;
        return -1;
    }
    std::string root_;
};

// One folder per process, removed at an ordinary exit.
class Sandbox {
public:
    static Sandbox& Get() {
        static Sandbox sandbox;
        return sandbox;
    }
    // The sandbox with both folders emptied, for the next input.
    static Sandbox& Fresh() {
        Get().Reset();
        return Get();
    }
    const std::filesystem::path& Data() const { return data_; }
    const std::filesystem::path& Config() const { return config_; }
    // DataPath form of the data folder.
    std::string DataPath() const { return data_.string() + "\\"; }
    // Empties both folders.
    void Reset() {
        std::error_code ec;
        std::filesystem::remove_all(data_, ec);
        std::filesystem::remove_all(config_, ec);
        std::filesystem::create_directories(data_);
        std::filesystem::create_directories(config_);
    }

private:
    Sandbox() {
        // $TMPDIR when set (scripts/fuzz points it at a folder that it removes afterwards, as a
        // run that ends on a finding or a time limit skips the destructors), else memory, else
        // the temporary folder.
        const char* tmp = std::getenv("TMPDIR");
        std::string base = tmp && *tmp ? std::string(tmp)
                           : std::filesystem::is_directory("/dev/shm")
                               ? std::string("/dev/shm")
                               : std::filesystem::temp_directory_path().string();
        std::string tmpl = base + "/quibfuzz-XXXXXX";
        std::vector<char> name(tmpl.begin(), tmpl.end());
        name.push_back('\0');
        if (!::mkdtemp(name.data()))
            Broken("cannot create the sandbox folder");
        root_ = std::filesystem::path(name.data()).lexically_normal();
        data_ = root_ / "data";
        config_ = root_ / "config";
        ::setenv("XDG_CONFIG_HOME", config_.c_str(), 1);
        ops_ = new SandboxOps(root_.string());
        InstallFileOps(ops_);
        Reset();
    }
    ~Sandbox() {
        InstallFileOps(nullptr);
        delete ops_;
        std::error_code ec;
        std::filesystem::remove_all(root_, ec);
    }
    std::filesystem::path root_, data_, config_;
    SandboxOps* ops_ = nullptr;
};

inline void WriteFile(const std::filesystem::path& p, const std::uint8_t* data, std::size_t size) {
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
}
inline void WriteFile(const std::filesystem::path& p, const std::vector<std::uint8_t>& bytes) {
    WriteFile(p, bytes.data(), bytes.size());
}
inline std::vector<std::uint8_t> ReadFile(const std::filesystem::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Several files in one input: for each, one byte (bit 0: the file exists), a 32-bit
// little-endian length (cut to what is left) and the bytes. What follows the last file is left
// for the caller's parameters.
struct Packed {
    std::vector<std::optional<std::vector<std::uint8_t>>> files;
    std::vector<std::uint8_t> rest;
};

inline Packed Unpack(const std::uint8_t* data, std::size_t size, std::size_t count) {
    Packed p;
    std::size_t pos = 0;
    for (std::size_t i = 0; i < count; ++i) {
        if (pos >= size) {
            p.files.emplace_back();
            continue;
        }
        bool exists = data[pos++] & 1;
        std::uint32_t len = 0;
        for (int b = 0; b < 4 && pos < size; ++b)
            len |= static_cast<std::uint32_t>(data[pos++]) << (8 * b);
        std::size_t n = std::min<std::size_t>(len, size - pos);
        if (exists)
            p.files.emplace_back(std::vector<std::uint8_t>(data + pos, data + pos + n));
        else
            p.files.emplace_back();
        pos += n;
    }
    p.rest.assign(data + pos, data + size);
    return p;
}

inline std::vector<std::uint8_t> Pack(const std::vector<std::optional<std::vector<std::uint8_t>>>& files,
                                      const std::vector<std::uint8_t>& rest) {
    std::vector<std::uint8_t> out;
    for (const auto& f : files) {
        out.push_back(f ? 1 : 0);
        std::uint32_t len = f ? static_cast<std::uint32_t>(f->size()) : 0;
        for (int b = 0; b < 4; ++b)
            out.push_back(static_cast<std::uint8_t>(len >> (8 * b)));
        if (f)
            out.insert(out.end(), f->begin(), f->end());
    }
    out.insert(out.end(), rest.begin(), rest.end());
    return out;
}

} // namespace quib::fuzz
