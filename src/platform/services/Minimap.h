#pragma once
// The minimap: a top-down view centred on the object it follows, with the markers around
// it. The renderer draws Blips() inside the map panel; an optional map camera is kept
// above the followed object every LateUpdate.
//
// Map coordinates: (0, 0) is the followed object, a length of 1 is `radius` world units;
// +y is world +z (north up), or the followed object's facing when rotateWithTarget.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class MinimapMarker;

// A marker with a radius (a ground) is listed while any of it reaches the map, unclamped.
struct MinimapBlip {
    MinimapMarker* marker = nullptr;
    glm::vec2 position{0.f};  // map coordinates, length at most 1
    bool onEdge = false;      // clamped to the rim
};

class Minimap : public Behaviour {
  public:
    Ref<Transform> target;  // what the map follows
    float radius = 80.f;    // world units from the centre to the rim
    bool rotateWithTarget = false;
    Ref<Transform> mapCamera;  // optional: kept `cameraHeight` above the target, looking down
    float cameraHeight = 60.f;

    static void Reflect(TypeInfo<Minimap>& t);

    // The first active, enabled minimap of the scene, or nullptr.
    [[nodiscard]] static Minimap* Main();

    void SetTarget(SceneObject* obj);
    void SetTarget(Transform* t) { target = t; }

    // Markers within the radius (or clamped to it), in the order they were enabled; empty without a target.
    [[nodiscard]] std::vector<MinimapBlip> Blips() const;

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
