#pragma once

#include <QByteArray>
#include <QString>
#include <QtGlobal>

namespace ZEL {

// The bound of one reply: what a reply may not bring, checked at its
// headers and counted as its bytes arrive. The requests that expect it ask
// for the bytes as they are ("Accept-Encoding: identity"), so every byte
// counted here is a byte received, none inflated from fewer.
//
// A reply is refused when it comes encoded anyway (a Content-Encoding other
// than identity, or a Transfer-Encoding other than exactly "chunked", whose
// other codings would hand out the coded bytes as the body), when its
// Content-Length announces more than the bound, or as soon as the bytes it
// brought pass the bound. The first refusal sticks;
// its owner stops the reply and keeps nothing of it.
class ReplyBound {
public:
    enum class Problem { None, Encoded, TooLarge };

    // maxBytes: the most a whole reply may bring. resumedFrom: bytes of the
    // same file already held from an earlier reply; they count against the
    // bound when this reply continues them (206 Partial Content).
    explicit ReplyBound(qint64 maxBytes, qint64 resumedFrom = 0);

    // Checks a reply's head once it is in: its status, its Content-Encoding
    // and Transfer-Encoding (each empty when none; several fields joined by
    // ", ") and the length its Content-Length announces (-1 when none or
    // when the body comes in chunks); returns the problem they show, if any.
    Problem checkHeaders(int status, const QByteArray& contentEncoding,
                         const QByteArray& transferEncoding, qint64 announcedLength);
    // Counts bytes that arrived; returns the problem once they pass the
    // bound. Bytes read and dropped (an error page) count as well.
    Problem take(qint64 bytes);

    Problem problem() const { return found; }
    qint64 maxBytes() const { return bound; }
    // Bytes counted so far, with the resumed part when it counts.
    qint64 held() const { return counted + (partial ? resumed : 0); }
    // The coding the reply came in (its Content-Encoding, or else its
    // Transfer-Encoding), at most 32 bytes of it; empty when it came as it is.
    QByteArray encoding() const { return foundEncoding; }
    // Says what happened in words for the log.
    QString describe() const;

private:
    qint64 bound;
    qint64 resumed;
    qint64 counted = 0;
    bool partial = false;
    Problem found = Problem::None;
    QByteArray foundEncoding;
};

}  // namespace ZEL
