#pragma once

#include "plugins/cagebox/core/InitCageGenerator.h"

namespace ZEL {
namespace CageModeling {

// Every vertex pinned, every edge sharp: the surface stays the cube.
class BoxCageGenerator : public InitCageGenerator {
public:
    void setFlags(QMesh* mesh) override;
};

}  // namespace CageModeling
}  // namespace ZEL
