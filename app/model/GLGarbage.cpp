/*
 * Keeps one program-wide list of buffer names: queueBuffer appends nonzero names, and takeBuffers
 * moves out the whole list, leaving it empty.
 */
#include "app/model/GLGarbage.h"

#include <utility>

namespace ZEL {

namespace {

std::vector<unsigned int>& queue()
{
    static std::vector<unsigned int> names;
    return names;
}

}  // namespace

void GLGarbage::queueBuffer(unsigned int name)
{
    if (name != 0)
        queue().push_back(name);
}

std::vector<unsigned int> GLGarbage::takeBuffers()
{
    std::vector<unsigned int> out;
    out.swap(queue());
    return out;
}

int GLGarbage::pendingBuffers()
{
    return static_cast<int>(queue().size());
}

}  // namespace ZEL
