#include "plugins/unfold/window/SheetPrint.h"

#include "common/savefile/WholeFile.h"
#include "plugins/unfold/sheet/TrianglePart.h"

#include <QBuffer>
#include <QPaintEngine>
#include <QPainter>
#include <QPdfWriter>
#include <QPrinter>

#include <algorithm>

namespace ZEL {

bool paintSheetPages(QPagedPaintDevice& device, const QList<TrianglePart*>& parts,
                     const std::vector<NetPlacement>& placements, double scale)
{
    QPainter painter;
    if (!painter.begin(&device))
        return false;
    painter.setRenderHint(QPainter::Antialiasing);
    const int pages = std::max(1, pageCount(placements));
    bool painted = true;
    for (int page = 0; painted && page < pages; ++page) {
        if (page > 0 && !device.newPage()) {
            painted = false;
            break;
        }
        for (size_t i = 0; i < placements.size() && i < static_cast<size_t>(parts.size()); ++i) {
            if (placements[i].page != page)
                continue;
            TrianglePart* part = parts[static_cast<int>(i)];
            painter.setTransform(part->sceneTransform() * placements[i].transform
                                 * QTransform::fromScale(scale, scale));
            part->paint(&painter, nullptr, nullptr);
        }
    }
    return painter.end() && painted;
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

bool printSheetPages(QPrinter& printer, const QList<TrianglePart*>& parts,
                     const std::vector<NetPlacement>& placements, double scale, QString* error)
{
    if (!writesPdfFile(printer))
        return paintSheetPages(printer, parts, placements, scale);

    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    {
        QPdfWriter writer(&pdf);
        writer.setPdfVersion(printer.pdfVersion());
        writer.setResolution(printer.resolution());
        writer.setCreator(printer.creator());
        writer.setTitle(printer.docName());
        if (!writer.setPageLayout(printer.pageLayout())
            || !paintSheetPages(writer, parts, placements, scale))
            return false;
    }
    return WholeFile::save(printer.outputFileName(), pdf.data(), error);
}

}  // namespace ZEL
