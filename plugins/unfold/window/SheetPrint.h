#pragma once

#include "plugins/unfold/sheet/NetPlacement.h"

#include <QList>
#include <QString>

#include <vector>

class QPagedPaintDevice;
class QPrinter;

namespace ZEL {

class TrianglePart;

// Paints parts onto the pages of device: part i through its transform on
// the sheet, then placements[i] (in sheet units), then scale device pixels
// per sheet unit, on the page of placements[i]; at least one page. Returns
// false when the device cannot be painted on or a page not started.
bool paintSheetPages(QPagedPaintDevice& device, const QList<TrianglePart*>& parts,
                     const std::vector<NetPlacement>& placements, double scale);

// paintSheetPages onto printer. A printer that writes a PDF file gets that
// file whole or not at all: the document is made in memory, with the
// printer's page layout and resolution, and replaces an earlier file only
// when every byte of it is on the disk (WholeFile). Any other printer, the
// print preview's included, is painted on directly. Returns false, with the
// reason in error when one is known, when nothing or not all was printed.
bool printSheetPages(QPrinter& printer, const QList<TrianglePart*>& parts,
                     const std::vector<NetPlacement>& placements, double scale,
                     QString* error = nullptr);

}  // namespace ZEL
