#pragma once
// A world object's icon on the minimap. Hidden markers (and markers on inactive objects
// or disabled ones) are not shown.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class MinimapMarker : public Behaviour {
  public:
    std::string icon;  // sprite name
    glm::vec4 color{1.f, 1.f, 1.f, 1.f};
    bool visible = true;
    bool clampToEdge = false;  // beyond the map's radius: shown on its rim instead of left out
    float radius = 0.f;        // metres of ground it covers (a territory); 0: a point
    std::string label;         // a term: the full map names the marker with it

    static void Reflect(TypeInfo<MinimapMarker>& t);

    void Hide() { visible = false; }
    void Show() { visible = true; }
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
