/*
 * Paints the sheet onto one page of a paged device through a caller-supplied painter. A printer
 * that writes a PDF file itself gets the page rendered into an in-memory PDF with its own
 * settings, and the bytes then go to disk through WholeFile::save.
 */
#include "plugins/unfold/window/SheetPrint.h"

#include "common/savefile/WholeFile.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

namespace ZEL {

bool paintSheetPage(QPagedPaintDevice& device, const SheetPainter& paintSheet)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    paintSheet(painter, QRect(0, 0, device.width(), device.height()));
    // A page whose painting cannot be finished reports false too.
    return painter.end();
}

namespace {

// The printer writes a PDF file itself; not while it draws a preview, when
// its paint engine is the preview's.
bool writesPdfFile(QPrinter& printer)
{
    return printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()
           && printer.paintEngine() && printer.paintEngine()->type() == QPaintEngine::Pdf;
}

}  // namespace

bool printSheet(QPrinter& printer, const SheetPainter& paintSheet, QString* error)
{
    if (!writesPdfFile(printer))
        return paintSheetPage(printer, paintSheet);

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(printer.pdfVersion());
        writer.setResolution(printer.resolution());
        writer.setCreator(printer.creator());
        writer.setTitle(printer.docName());
        // A page layout the writer rejects fails the print before anything reaches the disk.
        if (!writer.setPageLayout(printer.pageLayout()) || !paintSheetPage(writer, paintSheet))
            return false;
    }
    // Leaving the writer's scope above finished the document into the buffer, so pdf.data() holds
    // the complete file here.
    return WholeFile::save(printer.outputFileName(), pdf.data(), error);
}

}  // namespace ZEL
