// Runs one install and ends the process right after its k-th step, the way a
// kill at that moment would (no clean-up, no destructors):
//
//   install_interrupter <staging folder> <application folder> <version> <k>
//
// Exit code 3: stopped after step k; 0: the install had fewer steps and
// finished; 1: it failed; 2: wrong arguments.

#include "updater/UpdateInstaller.h"

#include <QFile>

#include <cstdlib>

int main(int argc, char** argv)
{
    if (argc != 5)
        return 2;
    const int stopAfter = std::atoi(argv[4]);
    int steps = 0;
    const QString reason
        = UpdateInstaller::install(QFile::decodeName(argv[1]), QFile::decodeName(argv[2]),
                                   QString::fromLatin1(argv[3]), {}, [&] {
              if (++steps == stopAfter)
                  std::_Exit(3);
          });
    return reason.isEmpty() ? 0 : 1;
}
