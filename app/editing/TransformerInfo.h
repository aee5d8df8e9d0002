#pragma once

#include "app/editing/OperationInfo.h"
#include "common/Vec.h"

#include <QByteArray>

namespace ZEL {

// Undo record of a move, scale or rotation of a set of models, whether made
// by a handle drag (already applied when the record is made) or by the
// manager's transform slots (applied by the first redo). Type 3 for every
// kind.
class TransformerInfo : public OperationInfo {
public:
    enum Kind { KindNone = 0, KindMove = 1, KindScale = 2, KindRotate = 3 };

    explicit TransformerInfo(ModelScene* scene);

    void setKind(int k) { kind = k; }

    // Both answer true, except for a scale with a factor at or below 1e-7
    // (or not finite) and a rotation without axis or with an angle that is
    // not finite: those are refused, false, and change nothing.
    bool redo() override;
    bool undo() override;
    const char* description() const override;

    Vec3 center;
    Vec3 moveVector;
    Vec3 scaleVector;
    Vec3 axis;
    double angle = 0.0;
    int kind = KindNone;

private:
    // Keeps the text that description() hands out alive.
    mutable QByteArray descriptionText;
};

}  // namespace ZEL
