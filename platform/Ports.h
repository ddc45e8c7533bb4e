#pragma once
// The services the game rules call out through. Each host implements them: the Qt windows (ui/),
// the web player (web/Host.cpp) and the level tool's headless player (tools/level); tests use
// fakes, so every rule runs without a screen.
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace quib {

// The application title, shown by a message box that is given no title of its own.
inline constexpr std::string_view kAppTitle = "QuibGame";

enum class MsgIcon { None, Information, Warning, Question };
enum class MsgButtons { Ok, YesNo };
enum class MsgResult { Ok, Yes, No };

// A modal message box. Text and title are UTF-8; CR (code 13) breaks lines.
// title: std::nullopt shows the application title, "" an empty title bar.
class MessagePort {
public:
    virtual ~MessagePort() = default;
    virtual MsgResult Show(std::string_view text, std::optional<std::string_view> title,
                           MsgIcon icon, MsgButtons buttons) = 0;
};

// Ends the process at once: no further unload routine runs. A fake in tests only records the
// call, so callers must return right after it.
class ProcessEndPort {
public:
    virtual ~ProcessEndPort() = default;
    virtual void EndNow() = 0;
};

enum class PictureLoadResult { Loaded, FileMissing, OtherFailure };

// How a load of this picture file can fail before it is decoded: FileMissing when the folder
// exists but the file does not, OtherFailure when the folder itself is missing, Loaded when the
// file is there (decoding may still fail; the loader then reports OtherFailure).
PictureLoadResult ProbePictureFile(const std::filesystem::path& file);

// What kind of picture a file holds, from its first bytes: "BMP", "GIF", "PNG", "JPEG", or empty
// when it is none of these or not a regular file (the formats a picture loader decodes).
std::string PictureKind(const std::filesystem::path& file);
// The same for a file already open (read from its start, its offset untouched).
std::string PictureKindOfOpenFile(int fd);

// Uniform random numbers in [0, 1), behind a port so tests can script the sequence.
class RandomPort {
public:
    virtual ~RandomPort() = default;
    virtual double Next01() = 0;
};

} // namespace quib
