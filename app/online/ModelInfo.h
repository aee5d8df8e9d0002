#pragma once

#include <QString>
#include <QtGlobal>

namespace ZEL::Warehouse {

// One model of the warehouse: what the service says about it and what of it
// is stored locally. Its record file ("<localPath>.json") keeps the six keys
// "name", "type", "date", "mid", "file_size" and "status".
struct ModelInfo {
    enum Status { Nothing = 0, Complete = 1, Failed = 2, PictureOnly = 3 };

    int mid = 0;          // model id on the service; records with mid <= 0 are not kept
    QString name;         // the service's name of the model
    int status = Nothing;
    int type = 0;         // 1 uploads, 0 favourites (or the service's "type")
    qint64 fileSize = 0;  // bytes of the last file downloaded for it
    int date = -1;        // the service's date of the local copy; -1 none
    int remoteDate = -1;  // the date the service reported last
    QString filePath;     // server path of the project file
    QString imagePath;    // server path of the picture
    QString localPath;    // local files without extension

    // Reads a record file; an unreadable or broken file leaves the
    // defaults. localPath becomes path without ".json".
    bool read(const QString& path);
    // Writes the record file whole or not at all; false when it failed.
    bool write(const QString& path) const;
};

}  // namespace ZEL::Warehouse
