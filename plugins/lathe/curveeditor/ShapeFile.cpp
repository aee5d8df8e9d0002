#include "plugins/lathe/curveeditor/ShapeFile.h"

#include "common/ApplicationDataPath.h"
#include "common/meshfile/FileBytes.h"

#include <QFile>

#include <cstdio>

namespace ZEL {
namespace Curvalio {

namespace {

// kMaxShapePoints pairs and their count, with room to spare.
constexpr std::size_t kMaxShapeFileBytes = 1 << 20;

}  // namespace

QString shapeFilePath(int typeId)
{
    return applicationDataPath(
        QStringLiteral("plugins/Tarvo/Vase/curvalio_res/%1.txt").arg(typeId, 0, 10));
}

bool readShapeFile(const QString& path, QList<QPointF>& outline)
{
    outline.clear();
    // Read from a regular file only; the numbers are scanned from its bytes.
    const FileBytes bytes(path, kMaxShapeFileBytes);
    FILE* file = bytes.isOpen() && bytes.size() > 0
                     ? fmemopen(const_cast<char*>(bytes.chars()), bytes.size(), "r")
                     : nullptr;
    if (!file && bytes.isOpen())
        return true;  // an empty file: no points
    if (!file) {
        std::printf("Failed to open %s\n", path.toLocal8Bit().constData());
        std::fflush(stdout);
        return false;
    }
    int count = 0;
    if (std::fscanf(file, "%d", &count) == 1) {
        if (count < 0 || count > kMaxShapePoints)
            count = kMaxShapePoints;
        double x = 0.0, y = 0.0;
        for (int i = 0; i < count && std::fscanf(file, "%lf%lf", &x, &y) == 2; ++i)
            outline.append(QPointF(x, -y));
    }
    std::fclose(file);
    return true;
}

}  // namespace Curvalio
}  // namespace ZEL
