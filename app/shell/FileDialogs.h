#pragma once

#include <QString>

#include <functional>

class QWidget;

namespace ZEL {

// The open and save file dialogs of the main window. By default the
// platform's dialogs (QFileDialog::getOpenFileName / getSaveFileName);
// tests install a chooser that answers without a dialog.
class FileDialogs {
public:
    // (parent, caption, start folder, filter) -> the chosen path, or an
    // empty string when the dialog was cancelled.
    using Chooser = std::function<QString(QWidget* parent, const QString& caption,
                                          const QString& dir, const QString& filter)>;

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);

    // An empty chooser restores the platform's dialog.
    static void setOpenChooser(Chooser chooser);
    static void setSaveChooser(Chooser chooser);

private:
    static Chooser openChooser;
    static Chooser saveChooser;
};

}  // namespace ZEL
