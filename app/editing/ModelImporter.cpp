#include "app/editing/ModelImporter.h"

#include "app/model/Model3D.h"
#include "app/editing/ModelFileImporter.h"
#include "app/editing/ModelImportInfo.h"
#include "app/editing/ModelListImporter.h"
#include "app/view/ModelScene.h"
#include "common/Geometry.h"
#include "common/view/Camera.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>

namespace ZEL {

namespace {

constexpr double kImportEpsilon = 1e-7;
// Below this tilt (5 degrees) the bed plane is hit far away or not at all.
const double kMinTiltSine = std::sin(0.0872664626);
// Millimetres of depth per pixel of mouse height in a nearly level view.
constexpr double kDepthPerPixel = 0.3;

}  // namespace

bool ModelImporter::adsorb = false;
double ModelImporter::adsorbStep = 1.0;

ModelImporter::ModelImporter(ModelScene* scene) : scene(scene) {}

ModelImporter::~ModelImporter() = default;

void ModelImporter::setAdsorb(bool on)
{
    adsorb = on;
}

void ModelImporter::setAdsorbStep(double step)
{
    adsorbStep = step;
}

Vec3 ModelImporter::snapToGrid(const Vec3& p, double step)
{
    // A step of zero (the options' "no step") would make every coordinate
    // NaN; the point then stays as it is.
    if (!(step > kImportEpsilon) || !std::isfinite(step))
        return p;
    Vec3 out;
    for (int i = 0; i < 3; ++i)
        out.raw(i) = std::trunc(p.raw(i) / step) * step;
    return out;
}

bool ModelImporter::isProjectFile(const QString& path)
{
    return QFileInfo(path).suffix().compare(QLatin1String("tvm"), Qt::CaseInsensitive) == 0;
}

std::shared_ptr<ModelImporter> ModelImporter::forFile(const QString& path, const QColor& color,
                                                      ModelScene* scene)
{
    if (isProjectFile(path))
        return std::make_shared<ModelListImporter>(path, scene);
    return std::make_shared<ModelFileImporter>(path, color, scene);
}

Vec4 ModelImporter::importColor(const QColor& color)
{
    return Vec4(color.red() / 255.0, color.green() / 255.0, color.blue() / 255.0, 0.99);
}

void ModelImporter::addLoaded(Model3D* model)
{
    models.append(model);
    offsets.append(model ? model->translation : Vec3());
}

// The placement point P: where the mouse ray meets the bed plane z = 0 when
// the view looks down (or up) at least 5 degrees. In a nearly level view
// the ray meets a vertical plane through the origin facing the viewer
// instead, and the mouse height stands for depth: 0.3 mm per pixel above
// the middle of the view moves the point away from the viewer. The point is
// kept within three plate widths of the origin.
Vec3 ModelImporter::placementPoint(int x, int y) const
{
    Vec3 p;
    if (!scene || !scene->camera)
        return p;
    const Camera& camera = *scene->camera;

    const Vec3 d = camera.viewDirection();
    Vec3 origin;
    Vec3 ray;
    camera.pickRay(x, y, origin, ray);

    if (std::fabs(d.raw(2)) >= kMinTiltSine) {
        Vec3 hit;
        if (intersectLinePlane(origin, ray, Vec3(0, 0, 0), Vec3(0, 0, 1), hit))
            p = hit;
    } else {
        Vec3 h(d.raw(0), d.raw(1), 0.0);
        const double n = norm(h);
        if (n > kImportEpsilon)
            h = h / n;
        Vec3 hit;
        if (intersectLinePlane(origin, ray, Vec3(0, 0, 0), h, hit))
            p = hit;
        p.raw(2) = 0.0;
        const double k = (y - scene->height / 2) * kDepthPerPixel;
        p = p - h * k;
    }

    const double limit = scene->plateWidth * 2 * 1.5;
    const double length = norm(p);
    if (length > kImportEpsilon)
        p = p * (std::min(length, limit) / length);
    else
        p = p * length;
    return p;
}

void ModelImporter::follow(int x, int y)
{
    Vec3 p = placementPoint(x, y);
    if (adsorb)
        p = snapToGrid(p, adsorbStep);

    for (int i = 0; i < models.size(); ++i) {
        Model3D* model = models[i];
        if (!model)
            continue;
        model->setVisible(true);
        model->moveTo(p + offsets.value(i));
    }
}

void ModelImporter::showModels()
{
    for (Model3D* model : models) {
        if (model)
            model->setVisible(true);
    }
}

std::shared_ptr<ModelImportInfo> ModelImporter::makeRecord(bool select)
{
    if (models.isEmpty())
        return nullptr;
    auto record = std::make_shared<ModelImportInfo>(scene);
    for (Model3D* model : models) {
        if (!model)
            continue;
        if (select)
            model->setSelected(true);
        record->addModel(model);
    }
    return record;
}

std::shared_ptr<ModelImportInfo> ModelImporter::finish()
{
    return makeRecord(true);
}

}  // namespace ZEL
