#include "app/shell/FileDialogs.h"

#include <QFileDialog>

#include <utility>

namespace ZEL {

FileDialogs::Chooser FileDialogs::openChooser;
FileDialogs::Chooser FileDialogs::saveChooser;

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
    if (saveChooser)
        return saveChooser(parent, caption, dir, filter);
    return QFileDialog::getSaveFileName(parent, caption, dir, filter);
}

void FileDialogs::setOpenChooser(Chooser chooser)
{
    openChooser = std::move(chooser);
}

void FileDialogs::setSaveChooser(Chooser chooser)
{
    saveChooser = std::move(chooser);
}

}  // namespace ZEL
