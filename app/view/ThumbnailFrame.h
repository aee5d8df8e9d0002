#pragma once

class QImage;

namespace ZEL {

// The picture a thumbnail keeps of a frame drawn on a transparent
// background: the models, not the view around them.
namespace ThumbnailFrame {

// The part of picture that holds its drawn pixels (alpha above zero),
// widened on every side by a margin of 4 % of its longer side (at least two
// pixels) and centred on a transparent square of that longer side plus the
// margins; so the models fill the picture whatever the view's shape and
// however far they were from filling it. A picture without drawn pixels
// comes back as it is.
QImage aroundDrawnPixels(const QImage& picture);

}  // namespace ThumbnailFrame
}  // namespace ZEL
