#pragma once

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"

#include <memory>

// A cage node with its manager, as the dialog makes them.
struct CageDesign {
    CageDesign() : node(std::make_shared<ZEL::SceneGraph::CageModelingNode>()), manager(node.get())
    {
    }

    QStringList written() const
    {
        QStringList list;
        manager.writeDesignRecords(list);
        return list;
    }

    std::shared_ptr<ZEL::SceneGraph::CageModelingNode> node;
    ZEL::CageModeling::OperationManager manager;
};

inline ZEL::CageModeling::CageOperationRecord makeRecord(int type, int mode, int pickType,
                                                         int element, double x = 0, double y = 0,
                                                         double z = 0, double value = 0)
{
    ZEL::CageModeling::CageOperationRecord r;
    r.type = type;
    r.mode = mode;
    r.pickType = pickType;
    r.element = element;
    r.x = x;
    r.y = y;
    r.z = z;
    r.value = value;
    return r;
}
