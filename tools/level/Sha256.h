#pragma once
// SHA-256, for the site's manifest: the web player compares a file's digest with the one it
// installed and fetches only what changed. Small and self-contained, as the content tool links
// no crypto library.
#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace quib::leveltool {

class Sha256 {
public:
    Sha256();
    void Update(const void* data, std::size_t size);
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

} // namespace quib::leveltool
