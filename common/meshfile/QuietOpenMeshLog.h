#pragma once

#include <OpenMesh/Core/System/omstream.hh>

namespace ZEL {

// Keeps OpenMesh's informational log (omlog, which its writers use to report
// every file they write) off for the lifetime of the guard, then restores
// the state it found. Errors (omerr) are not affected.
class QuietOpenMeshLog {
public:
    QuietOpenMeshLog()
        : wasEnabled(omlog().is_enabled())
    {
        omlog().disable();
    }
    ~QuietOpenMeshLog()
    {
        if (wasEnabled)
            omlog().enable();
    }
    QuietOpenMeshLog(const QuietOpenMeshLog&) = delete;
    QuietOpenMeshLog& operator=(const QuietOpenMeshLog&) = delete;

private:
    bool wasEnabled;
};

}  // namespace ZEL
