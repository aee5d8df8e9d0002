#pragma once

#include "common/meshfile/ReadProblem.h"

#include <QImage>
#include <QSize>
#include <QString>

namespace ZEL {

// A picture the user named, read so that no file can hang or exhaust the
// program: only a regular file is read (a pipe, device or folder is
// refused before a byte is read), no further than its size, and the size
// the picture states is checked against a pixel budget before anything is
// decoded, so a small file that claims a huge picture costs nothing.
struct PictureFile {
    // Most pixels a picture may have: 64 million, a square of 8192 pixels
    // a side (256 MB decoded).
    static constexpr qint64 kPixelBudget = 64LL * 1024 * 1024;
    // Longest side the decoders take: the PNG decoder refuses a width or a
    // height over a million pixels, whatever the picture's pixel count.
    static constexpr int kLongestSide = 1000000;

    // The decoded picture; null unless problem is None.
    QImage picture;
    // None; Missing, NotRegular, Unreadable or Empty for the file itself;
    // Damaged when it does not decode as a picture; TooLarge when the
    // stated size is over the budget, or when a side of it is longer than
    // the decoder takes (a PNG of 1 x 60,000,000 pixels).
    ReadProblem::Kind problem = ReadProblem::Unreadable;
    // The size the file states; invalid when it states none.
    QSize statedSize;
    // Whether statedSize, whatever its pixel count, has a side longer than
    // kLongestSide.
    bool sideTooLong() const;

    // Reads the picture at path; pixelBudget > 0 replaces kPixelBudget.
    static PictureFile read(const QString& path, qint64 pixelBudget = kPixelBudget);
};

}  // namespace ZEL
