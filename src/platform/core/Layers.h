#pragma once
// Named layers 0..31. The built-in names can be extended from content (layers.json).
#include <string>
#include <string_view>

namespace engine {

class LayerNames {
  public:
    static int NameToLayer(std::string_view name);  // -1 when unknown
    static const std::string& LayerToName(int layer);
    static void SetName(int layer, std::string name);
};

}  // namespace engine
