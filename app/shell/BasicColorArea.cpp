/*
 * Builds the fixed palette as a grid: one vertical layout of horizontal rows, each swatch a
 * BasicColorItem whose click is forwarded as the area's own colour signal, with every swatch kept
 * in order for items().
 */
#include "app/shell/BasicColorArea.h"

#include "app/shell/BasicColorItem.h"

#include <QHBoxLayout>
#include <QVBoxLayout>

namespace {

// These two counts fix the table's shape, and the loops below walk the table itself, so a new row
// or column means a new entry in every row of it.
constexpr int kRows = 7;
constexpr int kColumns = 8;

// Red, green and blue of every swatch, row by row.
constexpr int kPalette[kRows][kColumns][3] = {
    {{0, 0, 0}, {51, 51, 51}, {102, 102, 102}, {153, 153, 153},
     {204, 204, 204}, {221, 221, 221}, {238, 238, 238}, {255, 255, 255}},
    {{207, 42, 39}, {255, 153, 0}, {255, 255, 0}, {0, 158, 15},
     {0, 255, 255}, {43, 120, 228}, {153, 0, 255}, {255, 0, 255}},
    {{234, 153, 153}, {249, 203, 156}, {255, 229, 153}, {182, 215, 168},
     {162, 196, 201}, {159, 197, 248}, {180, 167, 214}, {213, 166, 189}},
    {{224, 102, 102}, {246, 178, 107}, {255, 217, 102}, {147, 196, 125},
     {118, 165, 175}, {111, 168, 220}, {142, 124, 195}, {194, 123, 160}},
    {{204, 0, 0}, {230, 145, 56}, {241, 194, 50}, {106, 168, 79},
     {69, 129, 142}, {89, 126, 170}, {103, 78, 167}, {166, 77, 121}},
    {{153, 0, 0}, {180, 95, 6}, {119, 144, 0}, {56, 118, 29},
     {19, 79, 92}, {8, 83, 148}, {52, 28, 117}, {116, 27, 71}},
    {{102, 0, 0}, {120, 63, 4}, {127, 96, 0}, {39, 78, 19},
     {12, 52, 61}, {7, 55, 99}, {32, 18, 77}, {71, 17, 48}},
};

}  // namespace

BasicColorArea::BasicColorArea(QWidget* parent)
    : QWidget(parent)
{
    auto* rows = new QVBoxLayout(this);
    rows->setContentsMargins(0, 0, 0, 0);
    // No margins and a 2-pixel gap around the 20-pixel swatches put rows 22 pixels apart.
    rows->setSpacing(2);
    for (const auto& paletteRow : kPalette) {
        auto* row = new QHBoxLayout;
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(2);
        for (const auto& rgb : paletteRow) {
            auto* item = new BasicColorItem(QColor(rgb[0], rgb[1], rgb[2]), this);
            // A signal-to-signal connection: a click re-emits colorItemSelcSignal with the
            // swatch's colour, with no slot in between.
            connect(item, &BasicColorItem::itemClickedSignal, this,
                    &BasicColorArea::colorItemSelcSignal);
            row->addWidget(item);
            // Appended in reading order, so items()[r * 8 + c] is row r, column c; the first
            // bright red is index 8.
            colorItems.append(item);
        }
        rows->addLayout(row);
    }
}
