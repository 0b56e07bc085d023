// A model file from outside is never handed to the model importer as it came: its JSON is read
// here, every part the model reader uses is checked (indices in range, accessors inside their
// buffer, a node tree without cycles, joints inside their skin, keys matching their times) and a
// new .glb is written holding only those parts. The importer trusts sizes and indices it reads,
// so a damaged file would otherwise make it read out of bounds or ask for gigabytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace engine {

// Writes the checked copy of the .glb `data` into `out`; false with `why` set if the file is not
// one the model reader can take.
bool FilterGlb(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& out, std::string& why);

}  // namespace engine
