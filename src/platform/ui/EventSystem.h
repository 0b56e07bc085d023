#pragma once
// Delivers pointer presses, drags and releases, once per frame in the Input phase
// (after the input state is read, before behaviours update).
//
// A press first hit-tests the UI: canvases from the top sortingOrder down, and in a
// canvas the last drawn object first; inactive objects, disabled graphics and
// graphics with raycastTarget off are passed over. The UI object hit receives
// press / drag / release / click (PointerEvents.h). A press that hits no UI goes to
// the world: 2D colliders under the point first, then the first 3D collider along
// the main camera's ray; every behaviour on that object gets OnMouseDown, then
// OnMouseDrag each following frame the pointer stays down, then OnMouseUp on release
// (wherever the pointer is by then). World events come from the primary pointer
// (the mouse, or finger 0) only.
#include <functional>
#include <glm/glm.hpp>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"

namespace engine {

class Graphic;

class EventSystem {
  public:
    // The topmost UI graphic under a screen point that catches the pointer, or nullptr.
    [[nodiscard]] static Graphic* RaycastUI(glm::vec2 screenPoint);
    // Every graphic under the point, topmost first.
    [[nodiscard]] static std::vector<Graphic*> RaycastAllUI(glm::vec2 screenPoint);
    // The world object a press at this point would reach (2D first, then 3D), or nullptr.
    [[nodiscard]] static SceneObject* PickWorld(glm::vec2 screenPoint);
    // A pointer (any, when -1) is down on a UI object right now.
    [[nodiscard]] static bool IsPointerOverUI(int pointerId = -1);

    // Delivers a click on the UI object at `path` at its centre, this frame: false (and
    // logs why) when the object is missing, inactive, has no rectangle on a canvas, or
    // another UI object covers that point. Called for ScriptedInput::Click.
    static bool ClickPath(std::string_view path);

    // World picking. By default: the topmost 2D volume where the main camera's ray meets
    // the z = 0 plane, then the nearest solid 3D collider along that ray (triggers are
    // left out: invisible zones must not catch taps), within the camera's far plane and
    // culling mask. Replace for tests or special screens; an empty function restores the
    // default, and so does Engine::Reset.
    using Picker2D = std::function<SceneObject*(glm::vec2 screenPoint)>;
    using Picker3D = std::function<SceneObject*(glm::vec2 screenPoint)>;
    static void SetPicker2D(Picker2D fn);
    static void SetPicker3D(Picker3D fn);
};

}  // namespace engine
