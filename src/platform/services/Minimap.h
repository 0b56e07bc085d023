#pragma once
// The minimap: a top-down view centred on the object it follows, with the markers around
// it. The renderer draws Blips() inside the map panel; an optional map camera is kept
// above the followed object every LateUpdate.
//
// Map coordinates: (0, 0) is the followed object, a length of 1 is `radius` world units;
// +y is world +z (north up), or the followed object's facing when rotateWithTarget.
//
// The same map also opens over the whole screen (OpenFull): north up, the level's terrain
// fitted to the screen at zoom 1, centred where the followed object stood when it opened,
// then zoomed and panned by the player. Every marker is shown on it, wherever it is.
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

    // The full-screen map.
    static constexpr float kMaxZoom = 8.f;
    bool fullOpen = false;
    float fullZoom = 1.f;         // 1: the whole terrain fits the screen; up to kMaxZoom
    glm::vec2 fullCentre{0.f};    // world x, z shown at the screen's centre
    int fullClosedFrame = -1000;  // Time::frameCount when it was last closed

    static void Reflect(TypeInfo<Minimap>& t);

    // The first active, enabled minimap of the scene, or nullptr.
    [[nodiscard]] static Minimap* Main();

    void SetTarget(SceneObject* obj);
    void SetTarget(Transform* t) { target = t; }

    // Markers within the radius (or clamped to it), in the order they were enabled; empty without a target.
    [[nodiscard]] std::vector<MinimapBlip> Blips() const;

    void OpenFull();
    void CloseFull();
    void ToggleFull() { fullOpen ? CloseFull() : OpenFull(); }
    // Zoom by a factor (> 1 closer), kept within 1..kMaxZoom.
    void ZoomFull(float factor);
    // Moves the centre by world units, kept over the terrain.
    void PanFull(glm::vec2 worldDelta);
    // Open, or closed this very frame (the key that closed it must not act again elsewhere).
    [[nodiscard]] bool FullShownThisFrame() const;
    // World x, z of the full map's lower-left and upper-right corners on a screen of that
    // aspect (width / height), or nothing without a terrain.
    [[nodiscard]] bool FullBounds(float aspect, glm::vec2& lo, glm::vec2& hi) const;

    void LateUpdate() override;
    void OnEnable() override;
    void OnDisable() override;
};

}  // namespace engine
