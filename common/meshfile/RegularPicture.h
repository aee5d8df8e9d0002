#pragma once

#include <QImage>
#include <QSize>
#include <QString>

#include <cstddef>

namespace ZEL {

// Pictures the program opens by name (a user's picture, a design's
// preview, a picture chosen to attach): read whole from a regular file
// (see FileBytes) and decoded from those bytes, so a pipe or a device in
// its place is refused without waiting on it or reading without end.
namespace RegularPicture {

// The most bytes a picture file may have unless told otherwise.
constexpr std::size_t kMaxBytes = std::size_t(64) << 20;

// The picture at path; a null image when there is no regular file of at
// most maxBytes there or its bytes are not a picture. A picture larger than
// a valid within is decoded at the size that fits within it (the aspect
// kept), never at its own.
QImage read(const QString& path, const QSize& within = QSize(),
            std::size_t maxBytes = kMaxBytes);

}  // namespace RegularPicture
}  // namespace ZEL
