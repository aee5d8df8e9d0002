// The main of every bench program that needs nothing else first: a Qt
// application on the offscreen platform (unless one is chosen), then the
// benchmarks named on the command line.

#include "RunBenchmarks.h"

#include <benchmark/benchmark.h>

#include <QApplication>

int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    return runBenchmarks(argc, argv);
}
