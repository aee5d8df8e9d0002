#pragma once

// A model scene with its operation manager, a few cube models and a
// recorder of the manager's signals, for the editing tests.

#include "app/editing/OperationManager.h"
#include "app/editing/TransformerElement.h"
#include "app/editing/TransformerInfo.h"
#include "app/model/MeshGenerate.h"
#include "app/model/Model3D.h"
#include "app/model/ModelGroupTree.h"
#include "app/view/ModelScene.h"
#include "common/view/Camera.h"

#include <gtest/gtest.h>

#include <QList>
#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <memory>
#include <ostream>
#include <vector>

// Readable QStrings in test failures.
inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace editing_test {

using namespace ZEL;

// Every signal of the manager as "name(args)" in emission order.
class SignalLog {
public:
    explicit SignalLog(OperationManager* m)
    {
        auto b = [](bool t) { return t ? QStringLiteral("true") : QStringLiteral("false"); };
        QObject::connect(m, &OperationManager::signalUndoable,
                         [this, b](bool t) { log << "undoable(" + b(t) + ")"; });
        QObject::connect(m, &OperationManager::signalRedoable,
                         [this, b](bool t) { log << "redoable(" + b(t) + ")"; });
        QObject::connect(m, &OperationManager::signalModelsSelected,
                         [this, b](bool t) { log << "selected(" + b(t) + ")"; });
        QObject::connect(m, &OperationManager::signalButtonClicked,
                         [this, b](bool t) { log << "button(" + b(t) + ")"; });
        QObject::connect(m, &OperationManager::signalHideLabels,
                         [this]() { log << QStringLiteral("hideLabels"); });
        QObject::connect(m, &OperationManager::signalMousePressed,
                         [this]() { log << QStringLiteral("pressed"); });
        QObject::connect(m, &OperationManager::signalGroupEnable,
                         [this, b](bool t) { log << "group(" + b(t) + ")"; });
        QObject::connect(m, &OperationManager::signalUngroupEnable,
                         [this, b](bool t) { log << "ungroup(" + b(t) + ")"; });
        QObject::connect(m, &OperationManager::signalChangeInfoText,
                         [this](const QString& t) { texts << t; });
    }
    bool has(const QString& entry) const { return log.contains(entry); }
    void clear()
    {
        log.clear();
        texts.clear();
    }
    QStringList log;
    QStringList texts;
};

// The manager with the pick read replaced: a press picks whatever model the
// test put under the mouse, so clicks are testable without OpenGL.
class TestManager : public OperationManager {
public:
    using OperationManager::OperationManager;
    Model3D* pickModelAt(int x, int y) override
    {
        lastPickX = x;
        lastPickY = y;
        return underMouse;
    }
    Model3D* underMouse = nullptr;
    int lastPickX = -1;
    int lastPickY = -1;
};

// A stand-in for the move handles: on press it takes the selected models,
// a drag moves them by 1 mm per pixel in x and y, and release hands back
// the move record. Its hit test answers `hit`.
class FakeMoveElement : public TransformerElement {
public:
    FakeMoveElement(ModelScene* scene, QObject* manager, int type)
        : TransformerElement(scene, manager)
    {
        elementType = type;
    }
    void draw(bool) override {}
    void center(Vec3& out) override { out = (boxMin + boxMax) / 2.0; }
    bool hitTest(const Vec3&, const Vec3&) override { return hovered = hit; }
    void press(int x, int y, bool controlOnly) override
    {
        TransformerElement::press(x, y, controlOnly);
        models = scene->getModels(true);
        moved = Vec3();
        ++presses;
    }
    void drag(int x, int y) override
    {
        const Vec3 step(x - currentX, y - currentY, 0.0);
        for (Model3D* m : models) {
            m->translation += step;
            m->bbox.min += step;
            m->bbox.max += step;
        }
        moved += step;
        TransformerElement::drag(x, y);
    }
    std::shared_ptr<OperationInfo> release() override
    {
        TransformerElement::release();
        auto record = std::make_shared<TransformerInfo>(scene);
        record->setKind(TransformerInfo::KindMove);
        record->moveVector = moved;
        for (Model3D* m : models)
            record->addModel(m);
        models.clear();
        return record;
    }
    bool hit = false;
    int presses = 0;
    QList<Model3D*> models;
    Vec3 moved;
};

class EditingTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        scene = std::make_unique<ModelScene>();
        scene->camera->computeFrame(800, 600);
        scene->width = 800;
        scene->height = 600;
        manager = std::make_shared<TestManager>(scene.get());
        scene->operationManager = manager;
        events = std::make_unique<SignalLog>(manager.get());
    }
    void TearDown() override
    {
        events.reset();
        manager.reset();
        scene.reset();
    }

    // A 20 mm cube standing on the plate with its centre above (x, y).
    Model3D* addCube(double x = 0.0, double y = 0.0)
    {
        Model3D* m = scene->createModelSized(MeshGenerate::cube(1), 20.0, -1);
        m->translation += Vec3(x, y, 0.0);
        m->computeBoundingBox();
        return m;
    }

    // A group node owned by the manager.
    ModelGroupTree* makeGroup(const QList<Model3D*>& models, ModelGroupTree* parent = nullptr)
    {
        auto* node = new ModelGroupTree(nullptr, manager->groups.size());
        manager->groups.append(node);
        for (Model3D* m : models)
            node->addModel(m);
        if (parent)
            parent->addChild(node);
        return node;
    }

    void select(const QList<Model3D*>& models)
    {
        scene->deselectAll();
        for (Model3D* m : models)
            m->setSelected(true);
        manager->selectedModels();
    }

    // Window position of a world point under the test camera.
    QPoint windowPoint(const Vec3& p) const
    {
        const Vec3 w = scene->camera->project(p);
        return QPoint(qRound(w.raw(0)), qRound(w.raw(1)));
    }

    void click(int x, int y, int modifiers = 0)
    {
        manager->mousePress(x, y, Qt::LeftButton, modifiers);
        manager->mouseRelease(x, y, Qt::LeftButton, modifiers);
    }

    void key(int k, int modifiers = 0)
    {
        int code = k;
        manager->keyRelease(&code, modifiers);
    }

    int visibleCount() const { return scene->getModels(false).size(); }

    std::unique_ptr<ModelScene> scene;
    std::shared_ptr<TestManager> manager;
    std::unique_ptr<SignalLog> events;
};

}  // namespace editing_test
