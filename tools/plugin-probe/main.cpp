// plugin-probe: loads a modelling plug-in as the program does and reports
// on it. See ProbeOptions.h for the command line.

#include "tools/plugin-probe/PluginProbe.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    ZEL::Probe::ProbeOptions options;
    QString error;
    if (!ZEL::Probe::parseProbeOptions(app.arguments().mid(1), options, error)) {
        std::fprintf(stderr, "plugin-probe: %s\n", qPrintable(error));
        std::fprintf(stderr,
                     "usage: plugin-probe [--translate] [--create | --edit] [--id N]\n"
                     "                    [--parameters P0,P1,...] [--do ACTION]... LIBRARY\n");
        return 2;
    }
    return ZEL::Probe::runProbe(options, [](const QString& line) {
        std::printf("%s\n", line.toUtf8().constData());
        std::fflush(stdout);
    });
}
