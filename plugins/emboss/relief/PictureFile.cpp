#include "plugins/emboss/relief/PictureFile.h"

#include "common/meshfile/FileBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>
#include <QList>

#include <cstring>
#include <limits>

namespace ZEL {

namespace {

const unsigned char kPngSignature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};

quint32 bigEndian32(const unsigned char* p)
{
    return quint32(p[0]) << 24 | quint32(p[1]) << 16 | quint32(p[2]) << 8 | quint32(p[3]);
}

// The size a PNG states in its header chunk, which comes first after the
// signature; invalid for anything else. The decoder refuses a header it
// finds too large before it tells any size, so the size is read here to
// name it.
QSize pngHeaderSize(const unsigned char* data, std::size_t size)
{
    if (size < 24 || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0
        || std::memcmp(data + 12, "IHDR", 4) != 0)
        return QSize();
    const quint32 width = bigEndian32(data + 16);
    const quint32 height = bigEndian32(data + 20);
    const quint32 most = quint32(std::numeric_limits<int>::max());
    if (width == 0 || height == 0 || width > most || height > most)
        return QSize();
    return QSize(int(width), int(height));
}

// Whether a file that starts as a PNG is cut short: its chunks (length,
// type, data, checksum) do not all lie whole in the file up to the closing
// IEND chunk. The PNG decoder prints its complaint about such a file on
// the terminal itself, past any message handler, so it is not asked.
bool pngCutShort(const unsigned char* data, std::size_t size)
{
    if (size < sizeof kPngSignature || std::memcmp(data, kPngSignature, sizeof kPngSignature) != 0)
        return false;
    std::size_t at = sizeof kPngSignature;
    while (size - at >= 12) {
        const std::size_t length = bigEndian32(data + at);
        if (length > size - at - 12)
            return true;
        if (std::memcmp(data + at + 4, "IEND", 4) == 0)
            return false;
        at += 12 + length;
    }
    return true;
}

}  // namespace

bool PictureFile::sideTooLong() const
{
    return statedSize.width() > kLongestSide || statedSize.height() > kLongestSide;
}

PictureFile PictureFile::read(const QString& path, qint64 pixelBudget)
{
    PictureFile result;
    const FileBytes file(path);
    result.problem = file.problem();
    if (!file.isOpen())
        return result;
    if (file.size() == 0) {
        result.problem = ReadProblem::Empty;
        return result;
    }
    if (file.size() > std::size_t(std::numeric_limits<int>::max())) {
        result.problem = ReadProblem::TooLarge;
        return result;
    }
    QByteArray bytes = QByteArray::fromRawData(file.chars(), static_cast<int>(file.size()));
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    // The content names the format; the suffix only when the content does
    // not tell (as for TGA). A file named as a format that starts with a
    // signature (PNG, JPEG, BMP, GIF) but does not start with it is no
    // picture: its decoder is not even asked, as it would only print its
    // complaint on the terminal.
    QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty()) {
        format = QFileInfo(path).suffix().toLower().toLatin1();
        static const QList<QByteArray> withSignature = {"png", "jpg", "jpeg", "bmp", "gif"};
        if (withSignature.contains(format)) {
            result.problem = ReadProblem::Damaged;
            return result;
        }
    }
    if (pngCutShort(file.data(), file.size())) {
        result.problem = ReadProblem::Damaged;
        return result;
    }
    QImageReader reader(&buffer, format);
    result.statedSize = reader.size();
    const QSize size = result.statedSize;
    const qint64 budget = pixelBudget > 0 ? pixelBudget : kPixelBudget;
    if (!size.isValid() || size.isEmpty()) {
        const QSize header = pngHeaderSize(file.data(), file.size());
        if (header.width() > kLongestSide || header.height() > kLongestSide) {
            // A sound header the decoder will not take: say so, not that
            // the file is damaged.
            result.statedSize = header;
            result.problem = ReadProblem::TooLarge;
            return result;
        }
        // No size to check against the budget: not a picture this reader
        // can vouch for.
        result.problem = ReadProblem::Damaged;
        return result;
    }
    if (qint64(size.width()) * size.height() > budget) {
        result.problem = ReadProblem::TooLarge;
        return result;
    }
    QImage picture;
    if (!reader.read(&picture) || picture.isNull()
        || qint64(picture.width()) * picture.height() > budget) {
        result.problem = ReadProblem::Damaged;
        return result;
    }
    result.picture = picture;
    result.problem = ReadProblem::None;
    return result;
}

}  // namespace ZEL
