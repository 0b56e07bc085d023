#pragma once
// Pointer events for UI components. A component takes an event by deriving from
// the handler interface; the event system delivers each event to the nearest
// handler at or above the object hit, so a button's label passes the click on
// to its button. Only active and enabled behaviours receive events.
//
// Per pointer (finger): press -> drag every frame it is held (press included
// frames after the first) -> release, all to the objects that took the press;
// click after a release over the same object that took the press.
#include <glm/glm.hpp>

namespace engine {

class SceneObject;

struct PointerEventData {
    int pointerId = 0;
    glm::vec2 position{0.f};  // pixels, bottom-left origin
    glm::vec2 delta{0.f};     // since the last frame
    glm::vec2 pressPosition{0.f};
    SceneObject* hit = nullptr;      // the topmost UI object under the pointer now
    SceneObject* pressed = nullptr;  // the object that took the press
};

class IPointerDownHandler {
  public:
    virtual ~IPointerDownHandler() = default;
    virtual void OnPointerDown(const PointerEventData& e) = 0;
};
class IPointerUpHandler {
  public:
    virtual ~IPointerUpHandler() = default;
    virtual void OnPointerUp(const PointerEventData& e) = 0;
};
class IDragHandler {
  public:
    virtual ~IDragHandler() = default;
    virtual void OnDrag(const PointerEventData& e) = 0;
};
class IPointerClickHandler {
  public:
    virtual ~IPointerClickHandler() = default;
    virtual void OnPointerClick(const PointerEventData& e) = 0;
};

}  // namespace engine
