/*
 * Runs the generator on this thread once per startRun: it clears the stop request and the results,
 * then run() writes the input file when a writer is given and calls generate(), recording whether
 * it succeeded.
 */
#include "app/print/SupportGeneratorThread.h"

#include "app/print/Support.h"

namespace ZEL {

SupportGeneratorThread::SupportGeneratorThread(QObject* parent)
    : QThread(parent), support(new Support)
{
}

SupportGeneratorThread::~SupportGeneratorThread()
{
    // The stop request lets a running generate() return soon, so wait() does not sit through a
    // whole run before the generator is deleted.
    abort();
    wait();
    delete support;
    support = nullptr;
}

void SupportGeneratorThread::startRun(InputWriter writeInput)
{
    if (isRunning())
        return;
    support->clearAbort();
    succeeded = false;
    inputFailed = false;
    inputWriter = std::move(writeInput);
    start();
}

QString SupportGeneratorThread::message() const
{
    return inputFailed ? tr("The selected models could not be written for the support generator.")
                       : support->message();
}

void SupportGeneratorThread::abort()
{
    support->abort();
}

void SupportGeneratorThread::run()
{
    if (inputWriter) {
        const bool written = inputWriter(support->inputPath);
        inputWriter = nullptr;
        if (!written) {
            inputFailed = true;
            return;
        }
    }
    succeeded = support->generate();
}

}  // namespace ZEL
