#pragma once

#include <vector>

namespace ZEL {

// OpenGL buffer names whose owners are gone. A model can be destroyed
// when no OpenGL context is current (undo history cleared, scene torn
// down), so it only hands its buffer names over here; the view deletes
// them at the start of its next paint, with its context current.
//
// GUI thread only, like the models themselves.
class GLGarbage {
public:
    // Queues a buffer name for deletion; 0 (no buffer) is ignored.
    static void queueBuffer(unsigned int name);
    // Hands over every queued name and empties the queue.
    static std::vector<unsigned int> takeBuffers();
    static int pendingBuffers();
};

}  // namespace ZEL
