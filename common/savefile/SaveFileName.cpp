/*
 * Adds the first "*.ext" of the selected filter to a save name whose last path part has no suffix.
 */
#include "common/savefile/SaveFileName.h"

#include <QFileInfo>
#include <QRegularExpression>

namespace ZEL {

QString withFilterSuffix(const QString& fileName, const QString& selectedFilter)
{
    if (fileName.isEmpty())
        return fileName;
    const QString last = QFileInfo(fileName).fileName();
    // An empty last part means the name ends in a separator, so it is left as it is.
    if (last.isEmpty() || !QFileInfo(last).suffix().isEmpty())
        return fileName;
    static const QRegularExpression pattern(QStringLiteral("\\*\\.([A-Za-z0-9_]+)"));
    const QRegularExpressionMatch match = pattern.match(selectedFilter);
    if (!match.hasMatch())
        return fileName;
    const QString suffix = match.captured(1);
    // "part." has an empty suffix, so it reaches here and becomes "part.stl", not "part..stl".
    return fileName.endsWith(QLatin1Char('.')) ? fileName + suffix
                                               : fileName + QLatin1Char('.') + suffix;
}

}  // namespace ZEL
