// tarvo-shapegen: writes the curve editor's shape files 0.txt to 17.txt into
// the folder given (resources/lathe/Vase/curvalio_res when run by hand after
// a change to the figures).

#include "tools/shapegen/ShapeOutlines.h"

#include "plugins/lathe/curveeditor/FigureFactory.h"

#include <QDir>
#include <QFile>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: tarvo-shapegen <folder>\n");
        return 2;
    }
    const QDir dir(QString::fromLocal8Bit(argv[1]));
    for (int id = 0; id < ZEL::Curvalio::kFigureKinds; ++id) {
        QFile file(dir.filePath(QStringLiteral("%1.txt").arg(id)));
        if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            file.write(ZEL::ShapeOutlines::shapeFileText(id).toUtf8()) < 0) {
            std::fprintf(stderr, "cannot write %s\n", qPrintable(file.fileName()));
            return 1;
        }
    }
    return 0;
}
