/*
 * Reads a picture's bytes through FileBytes and decodes them from memory with QImageReader, scaled
 * down to fit when a limit is given.
 */
#include "common/meshfile/RegularPicture.h"

#include "common/meshfile/FileBytes.h"

#include <QBuffer>
#include <QImageReader>

#include <limits>

namespace ZEL {
namespace RegularPicture {

QImage read(const QString& path, const QSize& within, std::size_t maxBytes)
{
    const FileBytes file(path, maxBytes);
    // QByteArray takes an int length, so larger files give a null image.
    if (!file.isOpen() || file.size() > std::size_t(std::numeric_limits<int>::max()))
        return QImage();
    // fromRawData does not copy: the bytes stay owned by file, which lives until reader.read() has
    // finished.
    QByteArray bytes = QByteArray::fromRawData(file.chars(), int(file.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    const QSize full = reader.size();
    // Only shrinks: a picture already within the bounds is decoded at its own size.
    if (within.isValid() && full.isValid()
        && (full.width() > within.width() || full.height() > within.height()))
        reader.setScaledSize(full.scaled(within, Qt::KeepAspectRatio));
    return reader.read();
}

}  // namespace RegularPicture
}  // namespace ZEL
