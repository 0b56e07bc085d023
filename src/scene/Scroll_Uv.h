#pragma once
// Scrolls the texture of its object's material with game time.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class Scroll_Uv : public engine::Behaviour {
  public:
    float scrollSpeed_X = 0.5f, scrollSpeed_Y = 0.5f;  // texture units per second

    void Update() override;
    static void Reflect(engine::TypeInfo<Scroll_Uv>& t);
};

}  // namespace game
