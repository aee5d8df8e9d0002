/*
 * Checks a reply against a byte bound: checkHeaders() judges the head once, take() counts body
 * bytes as they come, and describe() words the result. Both checks stop at the first problem
 * found, which then sticks. checkHeaders() decides whether the resumed bytes count, so until it
 * has seen a 206, take() counts this reply's bytes alone.
 */
#include "common/http/ReplyBound.h"


namespace ZEL {

ReplyBound::ReplyBound(qint64 maxBytes, qint64 resumedFrom)
    : bound(maxBytes)
    , resumed(resumedFrom)
{
}

ReplyBound::Problem ReplyBound::checkHeaders(int status, const QByteArray& contentEncoding,
                                             const QByteArray& transferEncoding,
                                             qint64 announcedLength)
{
    if (found != Problem::None)
        return found;
    // Only a 206 continues the held bytes. For example, with a bound of 100 and 60 resumed, a 206
    // announcing 50 is TooLarge, since only 40 are left.
    partial = status == 206;
    const QByteArray content = contentEncoding.trimmed();
    const QByteArray transfer = transferEncoding.trimmed();
    const bool contentCoded = !content.isEmpty()
                              && content.compare("identity", Qt::CaseInsensitive) != 0;
    // Only a transfer coding of exactly "chunked" passes, so "gzip, chunked" is refused.
    const bool transferCoded = !transfer.isEmpty()
                               && transfer.compare("chunked", Qt::CaseInsensitive) != 0;
    if (contentCoded || transferCoded) {
        foundEncoding = (contentCoded ? content : transfer).left(32);
        found = Problem::Encoded;
        return found;
    }
    if (announcedLength > bound - held())
        found = Problem::TooLarge;
    return found;
}

ReplyBound::Problem ReplyBound::take(qint64 bytes)
{
    if (found != Problem::None)
        return found;
    // Comparing with the room left, rather than adding to counted, keeps a huge count from
    // overflowing. A refused take adds nothing.
    if (bytes > bound - held()) {
        found = Problem::TooLarge;
        return found;
    }
    counted += bytes;
    return found;
}

QString ReplyBound::describe() const
{
    switch (found) {
    case Problem::None:
        return QString();
    case Problem::Encoded:
        return QStringLiteral("the reply came encoded (%1), though none was asked for")
            .arg(QString::fromLatin1(foundEncoding));
    case Problem::TooLarge:
        return QStringLiteral("the reply was larger than %1 bytes").arg(bound);
    }
    return QString();
}

}  // namespace ZEL
