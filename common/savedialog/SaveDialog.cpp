/*
 * Wraps the platform save dialog. A relative or empty start folder is moved to the user's
 * documents. The answer gets the filter's suffix, with a replace question of its own when adding
 * the suffix hits an existing file.
 */
#include "common/savedialog/SaveDialog.h"

#include "common/messages/MessageSink.h"
#include "common/savefile/SaveFileName.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QStandardPaths>

namespace ZEL {

QString SaveDialog::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                    const QString& filter, QString* selectedFilter)
{
    QString chosen;
    // The filter goes into a local so that confirmedName() sees it even when the caller passes no
    // selectedFilter.
    const QString typed = QFileDialog::getSaveFileName(parent, caption, startFolder(dir), filter, &chosen);
    if (selectedFilter)
        *selectedFilter = chosen;
    return confirmedName(typed, chosen);
}

QString SaveDialog::confirmedName(const QString& typed, const QString& selectedFilter)
{
    const QString name = withFilterSuffix(typed, selectedFilter);
    // An unchanged name was already confirmed by the platform dialog, and an empty answer stays
    // empty, so only a newly suffixed existing name is asked about.
    if (name == typed || !QFileInfo::exists(name))
        return name;
    const QString question =
        QCoreApplication::translate("ZEL::SaveDialog",
                                    "%1 already exists.\nDo you want to replace it?")
            .arg(QDir::toNativeSeparators(name));
    if (!MessageSink::ask(QCoreApplication::translate("ZEL::SaveDialog", "Save"), question))
        return QString();
    return name;
}

QString SaveDialog::defaultFolder()
{
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
}

QString SaveDialog::startFolder(const QString& dir)
{
    if (!dir.isEmpty() && QDir::isAbsolutePath(dir))
        return dir;
    // A relative dir keeps only its last part: "models/part.stl" starts in documents with
    // "part.stl" proposed, while "." and ".." propose nothing.
    const QString proposed = QFileInfo(dir).fileName();
    if (proposed.isEmpty() || proposed == QLatin1String(".") || proposed == QLatin1String(".."))
        return defaultFolder();
    return QDir(defaultFolder()).filePath(proposed);
}

}  // namespace ZEL
