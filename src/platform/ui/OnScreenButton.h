#pragma once
// An on-screen control that holds a logical button ("Jump", "Fire2") or key
// (the attack key A, 1-3, ...) while a finger is on it. Several fingers or
// controls may hold the same key; it is released when the last lets go, or when
// this control is disabled or deactivated.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/input/KeyCode.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

class OnScreenButton : public Behaviour, public IPointerDownHandler, public IPointerUpHandler {
  public:
    std::string button;           // logical button, or empty
    KeyCode key = KeyCode::None;  // logical key, or None

    [[nodiscard]] bool held() const noexcept { return fingers_ > 0; }

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnDisable() override;

    static void Reflect(TypeInfo<OnScreenButton>& t);

  private:
    void Release();
    int fingers_ = 0;
};

}  // namespace engine
