#pragma once
// The floating number shown for damage, healing and experience: it glides up from where
// it was cloned, fades, and removes itself after `duration`.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"
#include "platform/ui/GUI.h"

namespace game {

class DamagePopupC : public engine::Behaviour {
  public:
    glm::vec3 targetScreenPosition{0.f};  // screen space, as last drawn
    std::string damage;                   // the text shown
    engine::GUIStyle fontStyle;
    float duration = 0.5f;  // seconds
    int glide = 50;         // pixels above the point

    void Start() override;
    void OnGUI() override;

    static void Reflect(engine::TypeInfo<DamagePopupC>& t);

  private:
    engine::Sequence Glide();
    float born_ = 0.f;  // game time when first updated
};

}  // namespace game
