#include "app/online/DesignFiles.h"

#include "app/online/UserFolderName.h"
#include "app/online/WarehouseRoot.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>

namespace ZEL::Design::DesignFiles {

namespace {

const char* const kSuffixes[] = {".json", ".tvm", ".png"};

QString fileOf(const QString& base, const char* suffix)
{
    return base + QLatin1String(suffix);
}

}  // namespace

QString folderFor(const QString& userName)
{
    const QString user = userName.isEmpty() ? QStringLiteral("admin") : userName;
    return userFolderPath(warehouseRoot(), user) + QStringLiteral("/MyLocals");
}

QFileInfoList pictures(const QString& folder)
{
    QDir dir(folder);
    QFileInfoList list = dir.entryInfoList({QStringLiteral("*.png")}, QDir::Files,
                                           QDir::Time | QDir::Reversed);
    return list;
}

QString fieldString(const QString& brief)
{
    QString text = brief;
    text.replace(QLatin1Char('&'), QStringLiteral(" AND "));
    text.replace(QLatin1Char('='), QStringLiteral(" EQUALS "));
    return QStringLiteral("&cate_id=0&description=") + text;
}

bool descriptionOf(const QString& fields, QString& description)
{
    for (const QString& part : fields.split(QLatin1Char('&'))) {
        const int eq = part.indexOf(QLatin1Char('='));
        const QString key = eq < 0 ? part : part.left(eq);
        if (key == QLatin1String("description")) {
            description = eq < 0 ? QString() : part.mid(eq + 1);
            return true;
        }
    }
    return false;
}

bool writeRecord(const QString& base, qint64 date, const QString& brief,
                 const QStringList& customTags, const QList<int>& tagFlags)
{
    QJsonObject record;
    record.insert(QStringLiteral("date"), double(date));
    record.insert(QStringLiteral("description"), brief);
    record.insert(QStringLiteral("addtag"), QJsonArray::fromStringList(customTags));
    QJsonArray flags;
    for (int f : tagFlags)
        flags.append(f);
    record.insert(QStringLiteral("tag"), flags);
    QSaveFile file(fileOf(base, ".json"));
    if (!file.open(QIODevice::WriteOnly))
        return false;
    const QByteArray bytes = QJsonDocument(record).toJson(QJsonDocument::Indented);
    if (file.write(bytes) != bytes.size()) {
        file.cancelWriting();
        return false;
    }
    return file.commit();
}

bool isFree(const QString& base)
{
    for (const char* s : kSuffixes) {
        if (QFileInfo::exists(fileOf(base, s)))
            return false;
    }
    return true;
}

bool rename(const QString& oldBase, const QString& newBase)
{
    if (oldBase == newBase)
        return true;
    if (!isFree(newBase))
        return false;
    QList<const char*> moved;
    for (const char* s : kSuffixes) {
        const QString from = fileOf(oldBase, s);
        if (!QFileInfo::exists(from) && QLatin1String(s) == QLatin1String(".tvm"))
            continue;
        if (QFile::rename(from, fileOf(newBase, s))) {
            moved.append(s);
            continue;
        }
        for (const char* back : moved)
            QFile::rename(fileOf(newBase, back), fileOf(oldBase, back));
        return false;
    }
    return true;
}

RemoveResult remove(const QString& base)
{
    const struct {
        const char* suffix;
        RemoveResult kept;
    } steps[] = {{".tvm", RemoveResult::ProjectKept},
                 {".png", RemoveResult::PictureKept},
                 {".json", RemoveResult::RecordKept}};
    for (const auto& step : steps) {
        const QString path = fileOf(base, step.suffix);
        if (QFileInfo::exists(path) && !QFile::remove(path))
            return step.kept;
    }
    return RemoveResult::Removed;
}

}  // namespace ZEL::Design::DesignFiles
