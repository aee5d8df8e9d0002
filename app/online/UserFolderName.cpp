/*
 * Turns a user name into one folder name and places that folder under a base path. The UTF-8 bytes
 * of separators, control and format characters, lone surrogates and "%" are percent-escaped. The
 * folder path falls back to the base when cleaning would take it outside.
 */
#include "app/online/UserFolderName.h"

#include <QDir>

namespace ZEL {

namespace {

void appendEscaped(QString& out, const QString& piece)
{
    // Each UTF-8 byte becomes "%" and two upper-case hex digits, so "/" gives "%2F".
    for (const char byte : piece.toUtf8())
        out += QStringLiteral("%%1").arg(static_cast<unsigned char>(byte), 2, 16, QLatin1Char('0'))
                   .toUpper();
}

}  // namespace

QString userFolderName(const QString& userName)
{
    // An empty name still gets a nonempty folder name, so the path is never the base itself.
    if (userName.isEmpty())
        return QStringLiteral("%00");
    if (userName == QStringLiteral(".") || userName == QStringLiteral(".."))
        return QStringLiteral("%2E").repeated(userName.size());
    QString out;
    for (int i = 0; i < userName.size(); ++i) {
        const QChar c = userName.at(i);
        // A surrogate pair stays together.
        if (c.isHighSurrogate() && i + 1 < userName.size() && userName.at(i + 1).isLowSurrogate()) {
            out += c;
            out += userName.at(++i);
            continue;
        }
        const ushort u = c.unicode();
        const bool unsafe = u < 0x20 || u == 0x7f || (u >= 0x80 && u < 0xa0)
                            || c == QLatin1Char('/') || c == QLatin1Char('\\')
                            || c == QLatin1Char('%') || c.isSurrogate()
                            || c.category() == QChar::Other_Format;
        if (unsafe)
            appendEscaped(out, QString(c));
        else
            out += c;
    }
    return out;
}

QString userFolderPath(const QString& base, const QString& userName)
{
    const QString root = QDir::cleanPath(base);
    const QString path = QDir::cleanPath(root + QLatin1Char('/') + userFolderName(userName));
    // If cleaning left the path at the root or outside it, the root itself is returned.
    if (!path.startsWith(root + QLatin1Char('/')))
        return root;
    return path;
}

}  // namespace ZEL
