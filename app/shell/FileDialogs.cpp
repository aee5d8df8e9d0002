/*
 * Sends open and save requests either to an installed chooser function or to QFileDialog; the
 * choosers are static, so every caller shares them. The save path always passes the chosen name
 * and the chosen filter through SaveDialog::confirmedName.
 */
#include "app/shell/FileDialogs.h"

#include "common/savedialog/SaveDialog.h"

#include <QFileDialog>

#include <utility>

namespace ZEL {

// Both are empty until set, so the platform dialogs are used by default.
FileDialogs::Chooser FileDialogs::openChooser;
FileDialogs::SaveChooser FileDialogs::saveChooser;

QString FileDialogs::getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter)
{
    if (openChooser)
        return openChooser(parent, caption, dir, filter);
    return QFileDialog::getOpenFileName(parent, caption, dir, filter);
}

QString FileDialogs::getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                     const QString& filter)
{
    // Both the chooser and QFileDialog fill this, so confirmedName can apply the chosen filter's
    // suffix.
    QString selectedFilter;
    const QString name = saveChooser
                             ? saveChooser(parent, caption, dir, filter, &selectedFilter)
                             : QFileDialog::getSaveFileName(parent, caption, dir, filter,
                                                            &selectedFilter);
    return SaveDialog::confirmedName(name, selectedFilter);
}

void FileDialogs::setOpenChooser(Chooser chooser)
{
    openChooser = std::move(chooser);
}

void FileDialogs::setSaveChooser(SaveChooser chooser)
{
    saveChooser = std::move(chooser);
}

}  // namespace ZEL
