#pragma once

#include <string>
#include <vector>

namespace PresetGen {

// Cell pictures (five cells wide, seven high) of the letters A to Z and the
// digits 0 to 9, in the notation of cellGlyph.
const std::vector<std::u32string>& letterGlyph(char letter);
const std::vector<std::u32string>& digitGlyph(int digit);

}  // namespace PresetGen
