#pragma once

#include "plugins/cagebox/core/InitCageGenerator.h"

namespace ZEL {
namespace CageModeling {

// Every vertex and edge smooth: the surface rounds off into a ball.
class SphereCageGenerator : public InitCageGenerator {
public:
    void setFlags(QMesh* mesh) override;
};

}  // namespace CageModeling
}  // namespace ZEL
