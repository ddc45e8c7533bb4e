/*
 * Decodes the program's own BMP resources straight from the resource bytes when their layout is
 * simple, and otherwise falls back to Qt's BMP reader with format detection switched off.
 * BuiltInPixmap sends "bmp" through the same path and any other format to a reader that is told
 * its format. ProgramIcon decodes its five sizes once into static images and builds a new QIcon
 * from them on every call.
 */
#include "ui/BuiltInImage.h"

#include <QByteArray>
#include <QImageReader>
#include <QResource>

#include <cstdint>
#include <cstring>
#include <vector>

namespace quib {

namespace {

// Assembles a little-endian value byte by byte, so neither alignment nor host byte order matters.
// The top byte is widened before the shift so that bit 31 stays unsigned.
std::uint32_t U32(const uchar* p) {
    return p[0] | (p[1] << 8) | (p[2] << 16) | (std::uint32_t{p[3]} << 24);
}
std::uint16_t U16(const uchar* p) {
    return static_cast<std::uint16_t>(p[0] | (p[1] << 8));
}

// The BMPs the program itself carries; a null image for anything else.
QImage DecodeSimpleBmp(const uchar* data, qint64 size) {
    constexpr qint64 kFileHeader = 14;
    // The 14-byte file header plus an info header of at least 40 bytes must fit, and the data must
    // start with "BM"; otherwise the result is a null image.
    if (size < kFileHeader + 40 || data[0] != 'B' || data[1] != 'M')
        return {};
    // These are the standard BMP offsets: the pixel data offset, the info header size, width,
    // height (negative for top-down rows), planes, bits per pixel and compression.
    const std::uint32_t pixels = U32(data + 10);
    const std::uint32_t infoSize = U32(data + 14);
    const auto width = static_cast<std::int32_t>(U32(data + 18));
    const auto rawHeight = static_cast<std::int32_t>(U32(data + 22));
    const std::uint16_t planes = U16(data + 26);
    const std::uint16_t bits = U16(data + 28);
    const std::uint32_t compression = U32(data + 30);
    constexpr std::int32_t kLargest = 16384;
    // Rejects a width of zero or less, a height of zero, and any dimension beyond 16384 either
    // way, so later size arithmetic stays small.
    if (infoSize < 40 || kFileHeader + static_cast<qint64>(infoSize) > size || planes != 1 ||
        width <= 0 || width > kLargest || rawHeight == 0 || rawHeight < -kLargest ||
        rawHeight > kLargest)
        return {};
    const bool topDown = rawHeight < 0;
    const int height = topDown ? -rawHeight : rawHeight;

    // The two empty branches keep RGB32: 24-bit and plain 32-bit data are read as opaque, and a
    // plain 32-bit file's fourth byte is ignored.
    QImage::Format format = QImage::Format_RGB32;
    if (bits == 24 && compression == 0) {
    } else if (bits == 32 && compression == 0) {
    } else if (bits == 32 && compression == 3 && infoSize >= 56) {
        // Bit fields: only the layout QImage keeps in memory (B, G, R, A in byte order).
        const uchar* masks = data + kFileHeader + 40;
        if (U32(masks) != 0x00FF0000u || U32(masks + 4) != 0x0000FF00u ||
            U32(masks + 8) != 0x000000FFu)
            return {};
        const std::uint32_t alpha = U32(masks + 12);
        if (alpha == 0xFF000000u)
            format = QImage::Format_ARGB32;
        else if (alpha != 0)
            return {};
    } else {
        return {};
    }
    // Rows are padded to four bytes. A width of 3 at 24 bits gives (72+31)/32*4 = 12 bytes: 9
    // bytes of pixels and 3 of padding.
    const qint64 stride = (static_cast<qint64>(width) * bits + 31) / 32 * 4;
    // The pixel offset must lie inside the data and every row must fit after it. The check is
    // written as a subtraction from size rather than an addition to the offset.
    if (static_cast<qint64>(pixels) > size || stride * height > size - static_cast<qint64>(pixels))
        return {};

    QImage image(width, height, format);
    if (image.isNull())
        return {};
    for (int y = 0; y < height; ++y) {
        // A bottom-up file stores the last image row first, so image row y comes from file row
        // height-1-y.
        const uchar* row = data + pixels + stride * (topDown ? y : height - 1 - y);
        auto* out = reinterpret_cast<QRgb*>(image.scanLine(y));
        if (bits == 32 && format == QImage::Format_ARGB32) {
            std::memcpy(out, row, static_cast<std::size_t>(width) * 4);
        } else {
            // The step is 3 or 4 bytes; each pixel is read as blue, green, red.
            const int step = bits / 8;
            for (int x = 0; x < width; ++x, row += step)
                out[x] = qRgb(row[2], row[1], row[0]);
        }
    }
    return image;
}

} // namespace

QImage BuiltInBmp(const QString& resource) {
    QResource file(resource);
    if (file.isValid()) {
        QImage image;
        // An uncompressed resource is decoded in place; a compressed one is unpacked into a local
        // buffer that lives until decoding ends.
        if (file.compressionAlgorithm() == QResource::NoCompression) {
            image = DecodeSimpleBmp(file.data(), file.size());
        } else {
            const QByteArray bytes = file.uncompressedData();
            image = DecodeSimpleBmp(reinterpret_cast<const uchar*>(bytes.constData()), bytes.size());
        }
        if (!image.isNull())
            return image;
    }
    // This path is reached when the resource is missing or the simple decoder refused it.
    QImageReader reader(resource, "bmp");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

QPixmap BuiltInPixmap(const QString& resource, const char* format) {
    if (qstrcmp(format, "bmp") == 0)
        return QPixmap::fromImage(BuiltInBmp(resource));
    QImageReader reader(resource, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

QIcon ProgramIcon() {
    // Decoded once a run. Images, unlike pixmaps, may outlive the application object.
    static const std::vector<QImage> images = [] {
        std::vector<QImage> list;
        for (int size : {16, 32, 48, 64, 128})
            list.push_back(BuiltInBmp(QStringLiteral(":/assets/quibgame-%1.bmp").arg(size)));
        return list;
    }();
    QIcon icon;
    // A size that failed to load is skipped rather than added as an empty pixmap.
    for (const QImage& image : images)
        if (!image.isNull())
            icon.addPixmap(QPixmap::fromImage(image));
    return icon;
}

} // namespace quib
