/*
 * Provides the running program's ports: ending the process with std::_Exit, drawing numbers in
 * [0,1) by a splitmix64 step seeded from the clock, and loading a picture only after a probe has
 * found the file loadable.
 */
#include "ui/QtPorts.h"

#include <QFile>
#include <QImage>
#include <QImageReader>
#include <QTime>

#include <bit>
#include <cstdlib>

namespace quib {

void ProcessEndQt::EndNow() {
    // std::_Exit skips atexit handlers and static destructors.
    std::_Exit(0);
}

double TimeSeededRandom::Next01() {
    // Seconds with fraction: 01:02:03.500 gives 3723.5.
    return Next01(QTime::currentTime().msecsSinceStartOfDay() / 1000.0);
}

double TimeSeededRandom::Next01(double secondsSinceMidnight) {
    // splitmix64 over the running state with the seed mixed in.
    std::uint64_t z =
        (state_ ^ std::bit_cast<std::uint64_t>(secondsSinceMidnight)) + 0x9E3779B97F4A7C15ull;
    state_ = z;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits times 2^-53 give a value in [0,1).
    return static_cast<double>(z >> 11) * 0x1.0p-53;
}

PictureLoadResult LoadPictureFile(const std::filesystem::path& file, QPixmap& out) {
    // The probe tells a missing file apart from other failures; on any failure, out is left
    // untouched.
    PictureLoadResult probe = ProbePictureFile(file);
    if (probe != PictureLoadResult::Loaded)
        return probe;
    QImageReader reader(QFile::decodeName(file.c_str()));
    reader.setDecideFormatFromContent(true);
    QImage image = reader.read();
    if (image.isNull())
        return PictureLoadResult::OtherFailure;
    out = QPixmap::fromImage(image);
    return PictureLoadResult::Loaded;
}

} // namespace quib
