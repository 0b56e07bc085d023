#pragma once
// The player's gauge panel. For now: the set-up that loads the saved stats, and the
// experience and level display; the per-frame health and mana bars come later.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class StatusC;

class HealthBarCanvasC : public engine::Behaviour {
  public:
    engine::Ref<engine::Image> hpBar, expBar;
    engine::Ref<engine::Text> hpText, expText, LevelNo;
    engine::Ref<engine::SceneObject> player;  // the own object when not set
    engine::Ref<StatusC> stat;
    int Level = 0;

    void Start() override;
    void UpdateExp();

    static void Reflect(engine::TypeInfo<HealthBarCanvasC>& t);
};

}  // namespace game
