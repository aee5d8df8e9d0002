/*
 * Runs one GCodeParser over a file on the worker thread and keeps the resulting path in result.
 * The parser's layer callbacks emit this object's signals from the worker thread. The atomic stop
 * flag is shared between the owner's thread and run(), which polls it through parseFile.
 */
#include "app/print/GCodeParserThread.h"

#include "app/print/GCodeParser.h"
#include "app/print/GCodePath.h"

#include <memory>

GCodeParserThread::GCodeParserThread(QObject* parent)
    : QThread(parent), pointBudget(ZEL::GCodePath::defaultPointBudget())
{
}

GCodeParserThread::~GCodeParserThread()
{
    // Wait only after asking the parse to stop, so the destructor does not sit through the rest of
    // a large file.
    stop();
    wait();
    delete result;
}

void GCodeParserThread::stop()
{
    stopRequested = true;
}

void GCodeParserThread::startParsing(const QString& file)
{
    fileName = file;
    stopRequested = false;
    start();
}

void GCodeParserThread::run()
{
    // The bed size is read once, on this thread, before the first point.
    auto path = std::make_unique<ZEL::GCodePath>();
    path->setPointBudget(pointBudget);
    ZEL::GCodeParser parser(*path);
    parser.onLayerCount = [this](int n) { emit ReadyLoading(n); };
    parser.onLayer = [this](int n) { emit LoadingProgress(n); };
    // A file that cannot be opened returns here, and result stays as it was.
    if (!parser.parseFile(fileName, &stopRequested))
        return;
    delete result;  // a previous result nobody took
    result = path.release();
}
