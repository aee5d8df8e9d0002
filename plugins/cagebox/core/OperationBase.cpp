#include "plugins/cagebox/core/OperationBase.h"

namespace ZEL {
namespace CageModeling {

OperationBase::OperationBase(SceneGraph::CageModelingNode* node, QMesh* cage,
                             OperationManager* manager)
    : node(node), manager(manager), cage(cage)
{
    enabled = true;
    button = 0;
}

OperationBase::~OperationBase() = default;

QString OperationBase::handlerName() const
{
    return QStringLiteral("OperationEventHandler");
}

QString OperationBase::typeName() const
{
    return QStringLiteral("CageModelingOperationBase");
}

bool OperationBase::hasPendingEdit() const
{
    return false;
}

void OperationBase::apply()
{
}

void OperationBase::reset()
{
}

}  // namespace CageModeling
}  // namespace ZEL
