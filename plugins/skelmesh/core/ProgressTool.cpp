/*
 * A file-scope pointer tracks the newest live ProgressTool; a destructor clears it only while it
 * still points at that object.
 */
#include "plugins/skelmesh/core/ProgressTool.h"

namespace ZEL {

namespace {
ProgressTool* currentTool = nullptr;
}

ProgressTool::ProgressTool(QObject* parent) : QObject(parent)
{
    currentTool = this;
}

ProgressTool::~ProgressTool()
{
    if (currentTool == this)
        currentTool = nullptr;
}

ProgressTool* ProgressTool::current()
{
    return currentTool;
}

}  // namespace ZEL
