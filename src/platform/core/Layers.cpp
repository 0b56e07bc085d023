/*
 * Holds one table of 32 layer names, five of them preset on first use, and searches it by name or
 * index. An index outside 0 to 31 reads as an empty name and is ignored when setting.
 */
#include "platform/core/Layers.h"

#include <array>

namespace engine {
namespace {
std::array<std::string, 32>& Names() {
    static std::array<std::string, 32> n = [] {
        std::array<std::string, 32> a;
        a[0] = "Default";
        a[1] = "TransparentFX";
        a[2] = "Ignore Raycast";
        a[4] = "Water";
        a[5] = "UI";
        return a;
    }();
    return n;
}
}  // namespace

int LayerNames::NameToLayer(std::string_view name) {
    // Unnamed slots hold empty strings, so an empty query would otherwise match one, slot 3 in the
    // preset table.
    if (name.empty()) return -1;
    for (int i = 0; i < 32; ++i)
        if (Names()[i] == name) return i;
    return -1;
}

const std::string& LayerNames::LayerToName(int layer) {
    static const std::string none;
    return (layer >= 0 && layer < 32) ? Names()[layer] : none;
}

void LayerNames::SetName(int layer, std::string name) {
    if (layer >= 0 && layer < 32) Names()[layer] = std::move(name);
}

}  // namespace engine
