/*
 * Scrambles bytes with a keyed XOR and keyed position swaps. Each swap is its own inverse, so
 * running the same swaps in the opposite order, as decode and encode do, undoes them.
 */
#include "app/online/RecordScrambler.h"

namespace ZEL {

const char RecordScrambler::SwapKey[9] = "q7Rk2mXw";
const char RecordScrambler::XorKey[9] = "Hs4vTn9b";

namespace {

void applyXor(QByteArray& b)
{
    for (int i = 0; i < b.size(); ++i)
        b[i] = char(b[i] ^ RecordScrambler::XorKey[i % 8]);
}

int partner(int n, int length)
{
    // Pairs position n with the position the key byte points to, wrapped into the buffer; empty
    // input runs no swap.
    return int((n + static_cast<unsigned char>(RecordScrambler::SwapKey[n % 8])) % length);
}

void swapBytes(QByteArray& b, int i, int j)
{
    char* d = b.data();
    const char t = d[i];
    d[i] = d[j];
    d[j] = t;
}

}  // namespace

QByteArray RecordScrambler::decode(QByteArray b)
{
    const int length = b.size();
    applyXor(b);
    for (int n = length - 1; n >= 0; --n)
        swapBytes(b, n, partner(n, length));
    return b;
}

QByteArray RecordScrambler::encode(QByteArray b)
{
    const int length = b.size();
    for (int i = 0; i < length; ++i)
        swapBytes(b, i, partner(i, length));
    applyXor(b);
    return b;
}

}  // namespace ZEL
