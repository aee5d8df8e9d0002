/*
 * Looks for relative in the application folder, then under the working directory, and returns the
 * application folder's path when neither holds it.
 */
#include "common/ApplicationDataPath.h"

#include <QCoreApplication>
#include <QFileInfo>

namespace ZEL {

QString applicationDataPath(const QString& relative)
{
    const QString inApplication
        = QCoreApplication::applicationDirPath() + QLatin1Char('/') + relative;
    if (QFileInfo::exists(inApplication))
        return inApplication;
    const QString inWorkingDirectory = QStringLiteral("./") + relative;
    if (QFileInfo::exists(inWorkingDirectory))
        return inWorkingDirectory;
    return inApplication;
}

}  // namespace ZEL
