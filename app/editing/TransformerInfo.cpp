#include "app/editing/TransformerInfo.h"

#include <QString>

#include <cmath>

namespace ZEL {

namespace {

void moveModel(Model3D* m, const Vec3& v)
{
    m->translation += v;
    m->bbox.min += v;
    m->bbox.max += v;
}

QString num(double v)
{
    return QString::number(v, 'g', 6);
}

}  // namespace

TransformerInfo::TransformerInfo(ModelScene* scene) : OperationInfo(scene)
{
    setType(TypeTransform);
}

bool TransformerInfo::redo()
{
    for (Model3D* m : modelList()) {
        switch (kind) {
        case KindMove:
            moveModel(m, moveVector);
            break;
        case KindScale:
            m->scaleAbout(center, scaleVector);
            m->bakeTransform();
            m->computeBoundingBox();
            break;
        case KindRotate:
            m->rotate(center, axis, angle);
            m->bakeTransform();
            m->computeBoundingBox();
            break;
        default:
            break;
        }
    }
    return true;
}

bool TransformerInfo::undo()
{
    if (kind == KindScale) {
        // A zero factor flattened the models for good: there is no inverse.
        for (int i = 0; i < 3; ++i)
            if (std::fabs(scaleVector.raw(i)) < 1e-12)
                return false;
    }
    for (Model3D* m : modelList()) {
        switch (kind) {
        case KindMove:
            moveModel(m, -moveVector);
            break;
        case KindScale:
            m->scaleAbout(center, Vec3(1.0 / scaleVector.raw(0), 1.0 / scaleVector.raw(1),
                                       1.0 / scaleVector.raw(2)));
            m->bakeTransform();
            m->computeBoundingBox();
            break;
        case KindRotate:
            m->rotate(center, axis, -angle);
            m->bakeTransform();
            m->computeBoundingBox();
            break;
        default:
            break;
        }
    }
    return true;
}

const char* TransformerInfo::description() const
{
    QString text = QStringLiteral("TransformerInfo: ");
    switch (kind) {
    case KindMove:
        text += QStringLiteral("Move ") + num(moveVector.raw(0)) + " " + num(moveVector.raw(1)) + " "
                + num(moveVector.raw(2)) + " ";
        break;
    case KindScale:
        text += QStringLiteral("Scale ") + num(center.raw(0)) + " " + num(center.raw(1)) + " "
                + num(center.raw(2)) + " " + " " + num(scaleVector.raw(0)) + " "
                + num(scaleVector.raw(1)) + " " + num(scaleVector.raw(2)) + " ";
        break;
    case KindRotate:
        text += QStringLiteral("Rotation ") + num(center.raw(0)) + " " + num(center.raw(1)) + " "
                + num(center.raw(2)) + " " + " " + num(axis.raw(0)) + " " + num(axis.raw(1)) + " "
                + num(axis.raw(2)) + " " + num(angle);
        break;
    default:
        break;
    }
    descriptionText = text.toLocal8Bit();
    return descriptionText.constData();
}

}  // namespace ZEL
