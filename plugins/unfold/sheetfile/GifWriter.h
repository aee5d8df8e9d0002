#pragma once

#include <QByteArray>
#include <QImage>
#include <QString>

namespace ZEL {

// Encodes image as a GIF89a file of one frame: a global colour table of at
// most 256 colours (exact when the picture has no more; otherwise its 256
// most frequent colours, every other pixel taking the nearest of them),
// one graphic control block with disposal 2 (restore to background) and no
// looping block. Alpha is ignored. Returns an empty array for a null image
// or when the encoder fails.
QByteArray encodeGif(const QImage& image);

// encodeGif written to path. Returns false, with a reason in error when
// given, when the picture cannot be encoded or the file not written; an
// existing file is then left as it was.
bool writeGif(const QImage& image, const QString& path, QString* error = nullptr);

}  // namespace ZEL
