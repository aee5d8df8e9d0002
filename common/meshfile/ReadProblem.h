#pragma once

#include <QCoreApplication>
#include <QString>

namespace ZEL {

// Why a model or project file could not be read (or was read only in
// part), with the sentence the user is shown.
class ReadProblem {
    Q_DECLARE_TR_FUNCTIONS(ReadProblem)

public:
    enum Kind {
        None,
        Missing,         // no file of that name
        NotRegular,      // a folder, device, pipe or socket behind the name
        Unreadable,      // no permission, or a read error
        Empty,           // no bytes at all
        Damaged,         // the data does not hold what it announces
        NotFinite,       // a coordinate is NaN or infinite
        NoFaces,         // vertices only (a point cloud) or nothing at all
        FaceColours,     // per-face colours the reader would take only in part
        UnknownType,     // a suffix no reader handles
        TooLarge,        // more than memory can hold
        PartlyRead       // a project of which some models were dropped
    };

    // The reason in one sentence, without the file name.
    static QString text(Kind kind);
    // "Could not open <name>." (or "Only part of <name> ...") and the reason
    // on a second line; the file is named without its folder. A file too
    // large to read is given with its size.
    static QString message(const QString& path, Kind kind);
    // A file size as the user is shown it: "1.5 GiB", "300 KiB", in the
    // user's number format.
    static QString sizeText(qint64 bytes);
};

}  // namespace ZEL
