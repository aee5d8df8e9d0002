#pragma once

#include "app/editing/OperationInfo.h"
#include "common/Vec.h"

#include <QList>

namespace ZEL {

// Undo record of a colour change: the models either become solid models of
// one new colour, or holes (subtrahends of the booleans) that keep their
// colours. Undo restores each model's former colour and hole flag.
class ColorChangedInfo : public OperationInfo {
public:
    explicit ColorChangedInfo(ModelScene* scene);

    // Stores the colour and hole flag of each model of modelList(), in that
    // order; call it after the models are added and before the first redo.
    void captureOldState();

    bool redo() override;
    bool undo() override;

    bool makeHole = false;
    Vec4 newColor;
    QList<Vec4> oldColors;
    QList<bool> oldHoleFlags;
};

}  // namespace ZEL
