#include "app/editing/ColorChangedInfo.h"

namespace ZEL {

ColorChangedInfo::ColorChangedInfo(ModelScene* scene) : OperationInfo(scene) {}

void ColorChangedInfo::captureOldState()
{
    oldColors.clear();
    oldHoleFlags.clear();
    for (Model3D* m : modelList()) {
        oldColors.append(m->getColor());
        oldHoleFlags.append(m->isHole());
    }
}

bool ColorChangedInfo::redo()
{
    for (Model3D* m : modelList()) {
        if (makeHole) {
            m->setHole(true);
        } else {
            m->setHole(false);
            m->setColor(newColor);
        }
    }
    return true;
}

bool ColorChangedInfo::undo()
{
    const QList<Model3D*> models = modelList();
    // The state was captured for exactly these models; a record whose models
    // changed since cannot restore it and changes nothing.
    if (oldColors.size() != models.size() || oldHoleFlags.size() != models.size())
        return true;
    for (int i = 0; i < models.size(); ++i) {
        models.at(i)->setHole(oldHoleFlags.at(i));
        models.at(i)->setColor(oldColors.at(i));
    }
    return true;
}

}  // namespace ZEL
