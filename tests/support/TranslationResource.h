#pragma once

#include <QtGlobal>

// Registers the program's translations (the tarvo_translation resource,
// :/translation/...) with Qt's resource system. The resource lives in a
// static library, whose initialiser the linker would otherwise drop; a test
// that loads a translation calls this first. Calling it again is harmless.
// (Q_INIT_RESOURCE has to be used outside any namespace.)
inline void initTranslationResource()
{
    Q_INIT_RESOURCE(tarvo_translation);
}
