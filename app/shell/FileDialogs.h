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
    // The same for saving, which also tells the filter the user chose
    // (one of filter's, split at ";;").
    using SaveChooser =
        std::function<QString(QWidget* parent, const QString& caption, const QString& dir,
                              const QString& filter, QString* selectedFilter)>;

    static QString getOpenFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);
    // The name to save under: a name typed without a suffix takes the
    // chosen filter's, so "export_all" with "STL Files (*.stl)" chosen gives
    // "export_all.stl", and the user is asked before that name replaces an
    // existing file (SaveDialog::confirmedName).
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter);

    // An empty chooser restores the platform's dialog.
    static void setOpenChooser(Chooser chooser);
    static void setSaveChooser(SaveChooser chooser);

private:
    static Chooser openChooser;
    static SaveChooser saveChooser;
};

}  // namespace ZEL
