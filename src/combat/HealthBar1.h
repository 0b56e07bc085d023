#pragma once
// On a wild animal: a random level when it first updates (which raises its health and
// attack) and the floating health bar over it.
#include "platform/core/Component.h"
#include "platform/core/Kept.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Image;
class Text;
}  // namespace engine

namespace game {

class StatusC;

class HealthBar1 : public engine::Behaviour {
  public:
    engine::Ref<engine::Text> LevelText;
    engine::Ref<engine::Image> _healthSlider;
    int _currentHealth = 0;
    float _maxHealth = 0.f;
    int MaxLevel = 1;
    int level = 0;

    void Start() override;
    void Update() override;

    static void Reflect(engine::TypeInfo<HealthBar1>& t);

  private:
    engine::Kept<StatusC> status_;  // the animal's own
};

}  // namespace game
