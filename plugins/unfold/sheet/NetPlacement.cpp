#include "plugins/unfold/sheet/NetPlacement.h"

#include <algorithm>

namespace ZEL {

namespace {

bool fits(double w, double h, double width, double height)
{
    return w <= width && h <= height;
}

}  // namespace

std::vector<NetPlacement> placePieces(const std::vector<QRectF>& bounds, const QSizeF& page,
                                        double gap)
{
    std::vector<NetPlacement> placements(bounds.size());
    // The area inside the margins.
    const double width = page.width() - 2 * gap;
    const double height = page.height() - 2 * gap;
    int current = -1;  // no page started yet
    double x = 0, y = 0, rowHeight = 0;
    for (size_t i = 0; i < bounds.size(); ++i) {
        const QRectF& box = bounds[i];
        NetPlacement& placement = placements[i];
        double w = box.width(), h = box.height();
        if (!fits(w, h, width, height)) {
            if (!fits(h, w, width, height))
                continue;  // left out: page -1
            placement.turned = true;
            std::swap(w, h);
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
        if (placement.turned) {
            // Turned by 90 degrees, (x, y) -> (-y, x), the box's bottom left
            // corner becomes the top left one.
            placement.transform.translate(left + box.bottom(), top - box.left());
            placement.transform.rotate(90);
        } else {
            placement.transform.translate(left - box.left(), top - box.top());
        }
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
