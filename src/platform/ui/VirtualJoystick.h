#pragma once
// The on-screen stick: pressing inside its rectangle and dragging feeds two axes
// (by default "Horizontal" and "Vertical") with the finger's offset from the
// rectangle's centre, divided by movementRange (canvas units) and limited to the
// unit circle. One finger steers at a time. Releasing, disabling or deactivating it
// returns both axes to 0. The optional handle object is moved to show the stick.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class VirtualJoystick : public Behaviour,
                        public IPointerDownHandler,
                        public IDragHandler,
                        public IPointerUpHandler {
  public:
    std::string horizontalAxis = "Horizontal";  // empty: not fed
    std::string verticalAxis = "Vertical";
    float movementRange = 100.f;  // canvas units for a full deflection
    float deadZone = 0.05f;       // below this length the stick reads 0
    Ref<SceneObject> handle;      // the knob, moved by anchoredPosition

    // The stick's current value (-1..1 on each axis).
    [[nodiscard]] glm::vec2 value() const noexcept { return value_; }
    [[nodiscard]] bool held() const noexcept { return pointer_ >= 0; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnDrag(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;

    static void Reflect(TypeInfo<VirtualJoystick>& t);

  private:
    void Feed(glm::vec2 v);
    glm::vec2 origin_{0.f};
    glm::vec2 value_{0.f};
    int pointer_ = -1;
};

}  // namespace engine
