#include "app/print/SupportGeneratorThread.h"

#include "app/print/Support.h"

namespace ZEL {

SupportGeneratorThread::SupportGeneratorThread(QObject* parent)
    : QThread(parent), support(new Support)
{
}

SupportGeneratorThread::~SupportGeneratorThread()
{
    abort();
    wait();
    delete support;
    support = nullptr;
}

void SupportGeneratorThread::startRun()
{
    if (isRunning())
        return;
    support->clearAbort();
    succeeded = false;
    start();
}

void SupportGeneratorThread::abort()
{
    support->abort();
}

void SupportGeneratorThread::run()
{
    succeeded = support->generate();
}

}  // namespace ZEL
