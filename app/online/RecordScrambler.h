#pragma once

#include <QByteArray>

namespace ZEL {

// The scrambling of the remembered-users file: two transforms that undo each
// other, built from position swaps and an XOR with two fixed 8-character
// keys. It only keeps the file from being read at a glance; it is no
// protection, which is why passwords are not kept in that file. The keys
// are part of the file format: changing them makes existing files unreadable.
class RecordScrambler {
public:
    // XOR, then the swaps from the last position down to the first. Used on
    // each line read from the file and on a marker before it is kept.
    static QByteArray decode(QByteArray bytes);

    // The swaps from the first position up, then XOR: undoes decode (and
    // decode undoes it). Used on each record before it is written.
    static QByteArray encode(QByteArray bytes);

    static const char SwapKey[9];
    static const char XorKey[9];
};

}  // namespace ZEL
