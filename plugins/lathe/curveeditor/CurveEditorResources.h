#pragma once

namespace ZEL {
namespace Curvalio {

// Registers the curve editor's and the vase dialog's compiled-in pictures
// (":/resource/resources/..."). They live in a static library, whose
// resource data the linker would otherwise drop. Safe to call repeatedly.
void ensureCurveEditorResources();

}  // namespace Curvalio
}  // namespace ZEL
