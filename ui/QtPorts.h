#pragma once
// The real ports of the running program: ending the process, random numbers seeded from the
// time of day, and loading a picture file.
#include "platform/Ports.h"

#include <QPixmap>

#include <cstdint>
#include <filesystem>

namespace quib {

// Ends the process at once. The settings have been written atomically on the ordinary ends
// before this is called, so nothing more needs flushing.
class ProcessEndQt : public ProcessEndPort {
  public:
    void EndNow() override;
};

// Every draw is preceded by a seeding from the time of day (seconds since midnight with their
// fraction). The seed is mixed into the running state instead of restarting it, so seeding
// again with the same time does not repeat the previous draw.
class TimeSeededRandom : public RandomPort {
  public:
    double Next01() override;
    // The mixing step, apart so that it can be checked without a clock.
    double Next01(double secondsSinceMidnight);

  private:
    std::uint64_t state_ = 0x9E3779B97F4A7C15ull;
};

// Loads a picture file (BMP, GIF, PNG, JPEG, ...). A missing file is told apart from other
// failures; on failure `out` is left as it was.
PictureLoadResult LoadPictureFile(const std::filesystem::path& file, QPixmap& out);

} // namespace quib
