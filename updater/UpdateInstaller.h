#pragma once

#include <QString>

#include <functional>

// Puts the files of an extracted update (the staging folder) into the
// application folder, all of them or none.
//
// Each staged file is first copied beside its target under the name
// "<target>.tarvo-new"; only when every copy is there are the targets
// replaced, each by moving the old file aside to "<target>.tarvo-old" and
// the new one onto its name. When any step fails, every moved file is put
// back, the new copies and the folders made for them are removed, and the
// application folder is as it was. The kept old files are removed once all
// new files are in place. Files of the application folder that the update
// does not hold stay as they are.
class UpdateInstaller {
public:
    // Called before each staged file is moved onto its target (its full
    // path); returning false makes that move fail. Tests use it to force a
    // failure half way.
    using MoveHook = std::function<bool(const QString& target)>;

    // Why the staged tree cannot be installed: it holds a link or something
    // other than plain files and folders, or nothing at all. Empty when it
    // can.
    static QString checkStagedTree(const QString& stagingDir);

    // Installs the staged tree into appDir. Returns an empty text on
    // success, else the reason (the application folder is then unchanged).
    static QString install(const QString& stagingDir, const QString& appDir,
                           const MoveHook& beforeMove = {});
};
