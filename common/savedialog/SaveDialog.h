#pragma once

#include <QString>

class QWidget;

namespace ZEL {

// The save file dialog every save of the program and the plug-ins asks
// through. The platform's dialog confirms replacing only the name as typed;
// a name typed without a suffix gets the chosen filter's (withFilterSuffix),
// and when that makes it the name of an existing file the user is asked
// first (MessageSink::ask), so no file is replaced unasked.
class SaveDialog {
public:
    // QFileDialog::getSaveFileName, then confirmedName(). Empty when the
    // user cancelled either. The dialog starts at startFolder(dir).
    // selectedFilter, when given, receives the filter chosen.
    static QString getSaveFileName(QWidget* parent, const QString& caption, const QString& dir,
                                   const QString& filter, QString* selectedFilter = nullptr);

    // The name to save under for the dialog's answer typed and the filter
    // chosen: typed with the filter's suffix when it had none. When the
    // suffix was added and a file of the new name exists, the user is asked
    // whether to replace it; "no" gives an empty string. An empty typed
    // name stays empty.
    static QString confirmedName(const QString& typed, const QString& selectedFilter);

    // The folder a save dialog starts in when its caller has no folder of
    // its own yet: the user's documents.
    static QString defaultFolder();

    // Where a save dialog asked with dir starts: dir itself when it is
    // absolute; otherwise (empty, or relative, which would name a place in
    // whatever folder the program was started from) the user's documents,
    // keeping a file name that dir proposes.
    static QString startFolder(const QString& dir);
};

}  // namespace ZEL
