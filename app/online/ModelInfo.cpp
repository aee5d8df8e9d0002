/*
 * Reads and writes a model's JSON record file: read fills the six stored fields from their keys
 * and derives localPath from the file's own path, and write stores the same six keys as indented
 * JSON through WholeFile::save.
 */
#include "app/online/ModelInfo.h"

#include "common/meshfile/FileBytes.h"
#include "common/savefile/WholeFile.h"

#include <QJsonDocument>
#include <QJsonObject>

namespace ZEL::Warehouse {

namespace {

constexpr qint64 kMaxRecordBytes = 64 * 1024;

}  // namespace

bool ModelInfo::read(const QString& path)
{
    const FileBytes file(path, kMaxRecordBytes);
    if (!file.isOpen())
        return false;
    const QJsonDocument doc
        = QJsonDocument::fromJson(QByteArray::fromRawData(file.chars(), int(file.size())));
    if (!doc.isObject())
        return false;
    const QJsonObject o = doc.object();
    name = o.value(QStringLiteral("name")).toString();
    // A key that is missing or not a number reads as 0, so a record without "date" gives 0 rather
    // than the -1 default.
    type = o.value(QStringLiteral("type")).toInt(0);
    date = o.value(QStringLiteral("date")).toInt(0);
    mid = o.value(QStringLiteral("mid")).toInt(0);
    status = o.value(QStringLiteral("status")).toInt(0);
    fileSize = o.value(QStringLiteral("file_size")).toVariant().toLongLong();
    // For example "models/12.json" gives "models/12"; a path without that ending is kept as it is.
    localPath = path.endsWith(QLatin1String(".json")) ? path.chopped(5) : path;
    return true;
}

bool ModelInfo::write(const QString& path) const
{
    QJsonObject o;
    o.insert(QStringLiteral("name"), name);
    o.insert(QStringLiteral("type"), type);
    o.insert(QStringLiteral("date"), date);
    o.insert(QStringLiteral("mid"), mid);
    o.insert(QStringLiteral("file_size"), static_cast<double>(fileSize));
    o.insert(QStringLiteral("status"), status);
    return WholeFile::save(path, QJsonDocument(o).toJson(QJsonDocument::Indented));
}

}  // namespace ZEL::Warehouse
