/*
 * Applies and reverts transform records on each model in the record's list. A move shifts by
 * moveVector, and undo shifts by its negation. Scale and rotation act about center; undo uses
 * reciprocal factors or the negated angle, then each model bakes its transform and recomputes its
 * box. Both directions check the record first and refuse an unusable scale or rotation before
 * touching any model. description formats the kind's numbers into a buffer kept in the record.
 */
#include "app/editing/TransformerInfo.h"

#include <QString>

#include <cmath>

namespace ZEL {

namespace {

QString num(double v)
{
    // Six significant digits: 0.1234567 becomes "0.123457".
    return QString::number(v, 'g', 6);
}

// Factors at or below this would flatten the models for good (and their
// inverse would blow them up); such a scale is refused either way.
constexpr double kSmallestFactor = 1e-7;

bool usableFactors(const Vec3& f)
{
    for (int i = 0; i < 3; ++i) {
        const double v = f.raw(i);
        // !(v > k) also rejects NaN; zero and negative factors are refused too. Example: 1e-8 is
        // refused.
        if (!(v > kSmallestFactor) || !std::isfinite(v))
            return false;
    }
    return true;
}

// A rotation needs a direction to turn about and a finite angle; without
// them the turn would collapse the models onto the centre.
bool usableRotation(const Vec3& axis, double angle)
{
    return axis.length() > 1e-7 && std::isfinite(axis.length()) && std::isfinite(angle);
}

// Whether the record can be applied in either direction.
bool applicable(const TransformerInfo& r)
{
    switch (r.kind) {
    case TransformerInfo::KindScale:
        return usableFactors(r.scaleVector);
    case TransformerInfo::KindRotate:
        return usableRotation(r.axis, r.angle);
    default:
        // Moves and KindNone pass without checks.
        return true;
    }
}

}  // namespace

TransformerInfo::TransformerInfo(ModelScene* scene) : OperationInfo(scene)
{
    setType(TypeTransform);
}

bool TransformerInfo::redo()
{
    if (!applicable(*this))
        return false;
    // For KindNone the loop changes nothing, yet the call still answers true.
    for (Model3D* m : modelList()) {
        switch (kind) {
        case KindMove:
            m->moveBy(moveVector);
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
    if (!applicable(*this))
        return false;
    for (Model3D* m : modelList()) {
        switch (kind) {
        case KindMove:
            m->moveBy(-moveVector);
            break;
        case KindScale:
            // The check above keeps each factor above 1e-7, so the reciprocals are finite.
            // Example: factor 2 is undone with 0.5.
            m->scaleAbout(center, Vec3(1.0 / scaleVector.raw(0), 1.0 / scaleVector.raw(1),
                                       1.0 / scaleVector.raw(2)));
            m->bakeTransform();
            m->computeBoundingBox();
            break;
        case KindRotate:
            // The same centre and axis with the angle negated.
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
    // Stored in the member so the returned pointer stays valid until the next call on this record.
    descriptionText = text.toLocal8Bit();
    return descriptionText.constData();
}

}  // namespace ZEL
