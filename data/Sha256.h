#pragma once
// SHA-256: the site manifest's digests (the web player fetches only what changed) and the saves
// file's checksum. Small and self-contained, as neither the game nor the content tool links a
// crypto library.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quib {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
    // The digest; the object is spent afterwards.
    std::array<std::uint8_t, 32> Digest();
    // The digest as 64 lower-case hex digits; the object is spent afterwards.
    std::string HexDigest();

private:
    void Block(const std::uint8_t* p);

    std::array<std::uint32_t, 8> h_;
    std::array<std::uint8_t, 64> buffer_{};
    std::size_t buffered_ = 0;
    std::uint64_t length_ = 0; // bytes so far
};

std::string Sha256Hex(std::string_view bytes);
std::array<std::uint8_t, 32> Sha256Of(const void* data, std::size_t size);

} // namespace quib
