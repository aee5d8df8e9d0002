#pragma once

#include "plugins/cagebox/core/CageModelingNode.h"
#include "plugins/cagebox/core/OperationManager.h"
#include "plugins/scenegraph/Camera.h"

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

// The box of size 20 seen from (3, 0, 0) in a 400 x 400 view.
struct PickScene : CageDesign {
    PickScene()
    {
        manager.initType = 0;
        manager.newDesign();
        ZEL::SceneGraph::Camera& cam = *node->camera;
        cam.eye = ZEL::Vec3(3, 0, 0);
        cam.center = ZEL::Vec3();
        cam.up = ZEL::Vec3(0, 0, 1);
        cam.rotationMatrix = ZEL::Matrix();
        cam.pan = ZEL::Vec3();
        cam.computeMatrices(400, 400);
    }

    // Where a cage point shows in the view (y upwards).
    ZEL::Vec3 window(const ZEL::Vec3& p) const
    {
        const ZEL::Matrix m = node->camera->projectionMatrix * node->camera->modelviewMatrix;
        const ZEL::Vec4 clip = m.transform(ZEL::Vec4(p[0], p[1], p[2], 1.0));
        return ZEL::Vec3((clip[0] / clip[3] + 1) * 200, (clip[1] / clip[3] + 1) * 200, 0);
    }

    // Installs the operation of the type as the tool panel does, with
    // faces to pick; empty when it is no Op.
    template <typename Op> std::shared_ptr<Op> install(int type)
    {
        manager.setOperation(type);
        manager.setPickMode(1);
        return std::dynamic_pointer_cast<Op>(
            node->findEventHandler(QStringLiteral("CageModelingOperationBase")));
    }

    // A left click at view point (x, y).
    void click(int x, int y)
    {
        node->dispatchMousePress(x, y, 1, 0);
        node->dispatchMouseRelease(x, y, 1, 0);
    }
};
