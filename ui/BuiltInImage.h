#pragma once
// The program's own pictures (splash, icons), read by Qt's built-in readers for the format that
// their names say. A QPixmap or QIcon of a bare file name first asks every image plugin of the
// system whether it can read the file, which loads all of them and their libraries: a large part
// of the start-up, for pictures whose format is known.
#include <QImageReader>
#include <QPixmap>
#include <QString>

namespace quib {

inline QPixmap BuiltInPixmap(const QString& resource, const char* format) {
    QImageReader reader(resource, format);
    reader.setAutoDetectImageFormat(false);
    return QPixmap::fromImage(reader.read());
}

} // namespace quib
