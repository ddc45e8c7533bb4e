#pragma once
// The program's own pictures (splash, icons). A QPixmap or QIcon of a bare file name first asks
// every image plugin of the system whether it can read the file, which loads all of them and their
// libraries; even a QImageReader told the format reads the metadata of every plugin first. The
// pictures whose format is known are read without either.
#include <QIcon>
#include <QImage>
#include <QPixmap>
#include <QString>

namespace quib {

// A BMP of the program's resources: uncompressed 24-bit, or 32-bit with or without an alpha mask,
// is read here straight from the resource (kept uncompressed in the program, so there is nothing
// to unpack); any other BMP goes through Qt's BMP reader.
QImage BuiltInBmp(const QString& resource);

// Qt's built-in reader for the format that the name says.
QPixmap BuiltInPixmap(const QString& resource, const char* format);

// The program's icon at every size a window shows it, 16 to 128 pixels (Qt hands the X server
// none larger; task switchers take larger ones from the desktop entry's hicolor icon): the
// 16-colour drawing at 16 and 32, the full-colour ones from 48 up.
QIcon ProgramIcon();

} // namespace quib
