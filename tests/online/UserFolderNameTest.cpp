/*
 * Checks that any user name becomes exactly one folder-name component. Ordinary text passes
 * unchanged, including non-Latin letters, blanks and "...". Separators, the dot-only names "." and
 * "..", the percent sign, control characters, NUL and the empty name are percent-escaped. The
 * tests also check that different names never share a folder, and that a path built under a base
 * directory stays one level inside it.
 */
#include "app/online/UserFolderName.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QSet>

namespace {

TEST(UserFolderNameTest, NamesBecomeOneSafeComponent)
{
    struct Case {
        QString name;
        QString folder;
    };
    // "50%" becoming "50%25" shows that the escape character is escaped too, so an escaped name
    // can never equal a name that was typed with a literal escape.
    const Case cases[] = {
        {QStringLiteral("demo"), QStringLiteral("demo")},
        {QStringLiteral("李雷"), QStringLiteral("李雷")},
        {QStringLiteral("a b.c-d_e"), QStringLiteral("a b.c-d_e")},
        {QStringLiteral("..."), QStringLiteral("...")},
        {QStringLiteral(".."), QStringLiteral("%2E%2E")},
        {QStringLiteral("."), QStringLiteral("%2E")},
        {QStringLiteral("../../etc"), QStringLiteral("..%2F..%2Fetc")},
        {QStringLiteral("a\\b"), QStringLiteral("a%5Cb")},
        {QStringLiteral("50%"), QStringLiteral("50%25")},
        {QStringLiteral("tab\there"), QStringLiteral("tab%09here")},
        {QString::fromUtf8("nul\0x", 5), QStringLiteral("nul%00x")},
        {QString(), QStringLiteral("%00")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ZEL::userFolderName(c.name), c.folder) << c.name.toStdString();
}

TEST(UserFolderNameTest, DifferentNamesGetDifferentFolders)
{
    // The pairs "a/b" and "a%2Fb", and ".." and "%2E%2E", would collide if '%' stayed unescaped.
    // The set reaches eight entries only when all eight folders differ.
    const QStringList names = {"a/b", "a_b", "a%2Fb", "a%b", "..", "%2E%2E", ".", "x"};
    QSet<QString> folders;
    for (const QString& n : names)
        folders.insert(ZEL::userFolderName(n));
    EXPECT_EQ(folders.size(), names.size());
}

TEST(UserFolderNameTest, PathStaysInsideTheBase)
{
    const QString base = QStringLiteral("/home/u/Documents/TARVO/Warehouse/");
    for (const QString& n : {QStringLiteral(".."), QStringLiteral("../.."), QStringLiteral("/"),
                             QStringLiteral("a/../../b"), QStringLiteral("demo")}) {
        const QString path = ZEL::userFolderPath(base, n);
        EXPECT_TRUE(path.startsWith(QStringLiteral("/home/u/Documents/TARVO/Warehouse/")))
            << path.toStdString();
        // No '/' after the base means the name added exactly one path level, so ".." or
        // "a/../../b" cannot climb out of it.
        EXPECT_FALSE(path.mid(base.size()).contains(QLatin1Char('/'))) << path.toStdString();
    }
    EXPECT_EQ(ZEL::userFolderPath(base, QStringLiteral("demo")),
              QStringLiteral("/home/u/Documents/TARVO/Warehouse/demo"));
}

}  // namespace
