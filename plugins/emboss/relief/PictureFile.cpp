#include "plugins/emboss/relief/PictureFile.h"

#include "common/meshfile/FileBytes.h"

#include <QBuffer>
#include <QByteArray>
#include <QFileInfo>
#include <QImageReader>

#include <limits>

namespace ZEL {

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
    // not tell (as for TGA).
    QByteArray format = QImageReader::imageFormat(&buffer);
    if (format.isEmpty())
        format = QFileInfo(path).suffix().toLower().toLatin1();
    QImageReader reader(&buffer, format);
    result.statedSize = reader.size();
    const QSize size = result.statedSize;
    const qint64 budget = pixelBudget > 0 ? pixelBudget : kPixelBudget;
    if (!size.isValid() || size.isEmpty()) {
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
