#pragma once

#include "common/Vec.h"

#include <QColor>
#include <QList>
#include <QString>

#include <memory>

namespace ZEL {

class Model3D;
class ModelImportInfo;
class ModelScene;

// Brings new models into the model scene and lets the user place them with
// the mouse before they are committed. The operation manager makes one
// importer per import: load() adds the models (selected, and for file and
// project imports hidden until the first follow), follow() glides them over
// the print bed under the mouse, and finish() hands back the undo record of
// the import.
//
// The importers work on the model scene and its camera, so a program that
// uses them links the view library as well.
//
// The grid snap of the placement is process-wide: the operation manager
// sets it from the application's options (setAdsorb, setAdsorbStep).
//
// GUI thread only.
class ModelImporter {
public:
    explicit ModelImporter(ModelScene* scene);
    virtual ~ModelImporter();

    ModelImporter(const ModelImporter&) = delete;
    ModelImporter& operator=(const ModelImporter&) = delete;

    // Reads or builds the models and adds them to the scene. An importer
    // whose load produced no model keeps empty lists.
    virtual void load() = 0;
    // Moves the models so that they keep their relative positions around
    // the bed point under the mouse (window coordinates, y from the
    // bottom), snapped to the grid when the snap is on. Each model is made
    // visible.
    virtual void follow(int x, int y);
    // The record of the import (holding every model), or null when nothing
    // was loaded. This base version also selects the models.
    virtual std::shared_ptr<ModelImportInfo> finish();

    // The bed point that the mouse at (x, y) stands for (see the .cpp),
    // kept within three plate widths of the origin.
    Vec3 placementPoint(int x, int y) const;

    // Hands the re-centre flag to the scene's file loading (file importer):
    // the model then keeps the position it has in its file.
    void setRecenter(bool on) { recentre = on; }
    // Makes every model visible (a commit without placement).
    void showModels();

    QList<Model3D*> getModels() const { return models; }

    // Grid snap of the placement, shared by all importers.
    static void setAdsorb(bool on);
    static void setAdsorbStep(double step);
    static bool isAdsorb() { return adsorb; }
    static double getAdsorbStep() { return adsorbStep; }
    // The placement point snapped to the grid: each coordinate cut toward
    // zero to a whole number of steps. Unchanged when the step is not
    // positive.
    static Vec3 snapToGrid(const Vec3& p, double step);

    // True for a project file: the suffix "tvm" in any case.
    static bool isProjectFile(const QString& path);
    // The importer for a file: a project import for a project file,
    // otherwise a mesh file import in the given colour.
    static std::shared_ptr<ModelImporter> forFile(const QString& path, const QColor& color,
                                                  ModelScene* scene);

protected:
    // The record over the models; selects them first when select is set.
    std::shared_ptr<ModelImportInfo> makeRecord(bool select);
    // Appends a model with its position as loaded.
    void addLoaded(Model3D* model);
    // The colour of an imported model: the QColor's channels over 255 and
    // the alpha 0.99.
    static Vec4 importColor(const QColor& color);

    ModelScene* scene;          // not owned
    QList<Model3D*> models;     // not owned: children of the scene
    QList<Vec3> offsets;        // each model's translation right after loading
    bool recentre = false;

    static bool adsorb;
    static double adsorbStep;
};

}  // namespace ZEL
