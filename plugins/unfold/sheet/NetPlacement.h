#pragma once

#include <QRectF>
#include <QSizeF>
#include <QTransform>

#include <vector>

namespace ZEL {

// Where one piece of the sheet goes when the sheet is printed.
struct NetPlacement {
    // Page the piece is printed on, from 0; -1 only when the page has no
    // room inside its margins (then no piece is placed).
    int page = -1;
    // Turned by 90 degrees to fit the page.
    bool turned = false;
    // Size of the piece on the page against its size on the sheet: 1, or
    // below 1 for a piece that fits no page, even turned, at full size.
    double scale = 1.0;
    // Maps the piece, given by its bounds, onto its page: the image of the
    // bounds lies inside (0, 0, page width, page height). Identity for a
    // piece that is not placed.
    QTransform transform;
};

// Lays pieces, each given by its bounding rectangle, out on pages of the
// given size, in the given order, each piece whole on one page: rows from
// the top left, gap apart from each other and from the page's edges. A
// piece that does not fit a page as it is is turned by 90 degrees when it
// then fits. A piece that fits neither way is made smaller, in the
// orientation that keeps it largest, to the largest whole percent at which
// it fits (an exact fit below 1 %), and placed like the others. Pages are
// added as needed.
std::vector<NetPlacement> placePieces(const std::vector<QRectF>& bounds, const QSizeF& page,
                                        double gap);

// Number of pages the placements fill (0 when none is placed).
int pageCount(const std::vector<NetPlacement>& placements);

}  // namespace ZEL
