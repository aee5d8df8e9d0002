/*
 * Base camera handler: it identifies itself as a manipulator, and its view operations do nothing
 * until a subclass overrides them.
 */
#include "plugins/scenegraph/Manipulator.h"

namespace ZEL {
namespace SceneGraph {

Manipulator::Manipulator(SceneGraphNode* node) : node(node)
{
    enabled = true;
    button = 0;
    modifiers = 0;
}

bool Manipulator::isManipulator() const
{
    return true;
}

#ifdef TARVO_SCENEGRAPH_SKELETON_FORM
void Manipulator::resetView()
{
}
#endif

void Manipulator::focusOn(Vec3&, double&)
{
}

}  // namespace SceneGraph
}  // namespace ZEL
