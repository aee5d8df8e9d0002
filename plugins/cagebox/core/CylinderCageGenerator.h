#pragma once

#include "plugins/cagebox/core/InitCageGenerator.h"

namespace ZEL {
namespace CageModeling {

// The eight rim edges of the top and bottom faces sharp, the rest smooth:
// a capped cylinder along Z.
class CylinderCageGenerator : public InitCageGenerator {
public:
    void setFlags(QMesh* mesh) override;
};

}  // namespace CageModeling
}  // namespace ZEL
