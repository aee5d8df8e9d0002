#pragma once

#include "plugins/unfold/sheetfile/SheetPictureFile.h"

#include <QString>

class QPagedPaintDevice;
class QPrinter;

namespace ZEL {

// Paints the sheet onto one page of device: paintSheet draws it into the
// whole page. Returns false when the device cannot be painted on.
bool paintSheetPage(QPagedPaintDevice& device, const SheetPainter& paintSheet);

// paintSheetPage onto printer. A printer that writes a PDF file gets that
// file whole or not at all: the document is made in memory, with the
// printer's page layout and resolution, and replaces an earlier file only
// when every byte of it is on the disk (WholeFile). Any other printer, the
// print preview's included, is painted on directly. Returns false, with the
// reason in error when one is known, when nothing or not all was printed.
bool printSheet(QPrinter& printer, const SheetPainter& paintSheet, QString* error = nullptr);

}  // namespace ZEL
