#include "plugins/unfold/sheet/NetPlacement.h"

#include <algorithm>
#include <cmath>

namespace ZEL {

namespace {

bool fits(double w, double h, double width, double height)
{
    return w <= width && h <= height;
}

// Largest factor, at most 1, by which a w x h box fits width x height.
double fitFactor(double w, double h, double width, double height)
{
    double factor = 1.0;
    if (w > width)
        factor = std::min(factor, width / w);
    if (h > height)
        factor = std::min(factor, height / h);
    return factor;
}

// The factor rounded down to a whole percent, so that the user can be told
// the scale exactly; below 1 % the factor itself.
double wholePercentBelow(double factor)
{
    // The tolerance keeps 0.45 at 45 % despite its binary rounding.
    const double percent = std::floor(factor * 100 + 1e-9);
    return percent >= 1 ? std::min(factor, percent / 100) : factor;
}

}  // namespace

std::vector<NetPlacement> placePieces(const std::vector<QRectF>& bounds, const QSizeF& page,
                                        double gap)
{
    std::vector<NetPlacement> placements(bounds.size());
    // The area inside the margins.
    const double width = page.width() - 2 * gap;
    const double height = page.height() - 2 * gap;
    if (!(width > 0 && height > 0))
        return placements;  // no room: nothing is placed
    int current = -1;  // no page started yet
    double x = 0, y = 0, rowHeight = 0;
    for (size_t i = 0; i < bounds.size(); ++i) {
        const QRectF& box = bounds[i];
        NetPlacement& placement = placements[i];
        double w = box.width(), h = box.height();
        if (!fits(w, h, width, height)) {
            if (fits(h, w, width, height)) {
                placement.turned = true;
            } else {
                const double asItIs = fitFactor(w, h, width, height);
                const double turned = fitFactor(h, w, width, height);
                placement.turned = turned > asItIs;
                placement.scale = wholePercentBelow(std::max(asItIs, turned));
            }
            if (placement.turned)
                std::swap(w, h);
            w *= placement.scale;
            h *= placement.scale;
        }
        if (current >= 0 && x > 0 && x + w > width) {
            // A new row.
            x = 0;
            y += rowHeight + gap;
            rowHeight = 0;
        }
        if (current < 0 || y + h > height) {
            ++current;
            x = y = rowHeight = 0;
        }
        placement.page = current;
        const double left = gap + x, top = gap + y;
        // Points are mapped by the factors from left to right.
        if (placement.turned) {
            // Turned by 90 degrees, (x, y) -> (-y, x), the box's bottom left
            // corner becomes the top left one.
            placement.transform = QTransform::fromTranslate(-box.left(), -box.bottom())
                * QTransform().rotate(90);
        } else {
            placement.transform = QTransform::fromTranslate(-box.left(), -box.top());
        }
        placement.transform *= QTransform::fromScale(placement.scale, placement.scale)
            * QTransform::fromTranslate(left, top);
        x += w + gap;
        rowHeight = std::max(rowHeight, h);
    }
    return placements;
}

int pageCount(const std::vector<NetPlacement>& placements)
{
    int last = -1;
    for (const NetPlacement& placement : placements)
        last = std::max(last, placement.page);
    return last + 1;
}

}  // namespace ZEL
