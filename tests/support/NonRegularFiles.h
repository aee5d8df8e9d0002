#pragma once

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QList>
#include <QPair>
#include <QString>

#include <sys/stat.h>

// Names in folder that lead to something other than a regular file, each
// with the given suffix: a named pipe without a writer (opening it for
// reading the usual way blocks), a link to /dev/zero (endless bytes) and a
// folder. A reader that accepts any of them hangs or fails wrongly; each
// pair is a description and the path.
inline QList<QPair<QString, QString>> nonRegularFiles(const QString& folder, const QString& suffix)
{
    QList<QPair<QString, QString>> names;
    const QString pipe = folder + QStringLiteral("/pipe.") + suffix;
    EXPECT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0) << pipe.toStdString();
    names.append({QStringLiteral("named pipe"), pipe});
    const QString zero = folder + QStringLiteral("/zero.") + suffix;
    EXPECT_TRUE(QFile::link(QStringLiteral("/dev/zero"), zero)) << zero.toStdString();
    names.append({QStringLiteral("link to /dev/zero"), zero});
    const QString sub = QStringLiteral("folder.") + suffix;
    EXPECT_TRUE(QDir(folder).mkdir(sub));
    names.append({QStringLiteral("folder"), folder + QLatin1Char('/') + sub});
    return names;
}
