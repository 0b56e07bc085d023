#pragma once
// The player's gauge panel: health, mana (stamina) and experience bars with their texts,
// and the level number. Health glides towards its value in real time; mana follows at once.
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
    engine::Ref<engine::Image> playerIcon;
    engine::Ref<engine::Image> hpBar, mpBar, expBar;
    engine::Ref<engine::Text> hpText, mpText, expText, LevelNo;
    engine::Ref<engine::SceneObject> player;  // the own object when not set
    engine::Ref<StatusC> stat;
    int maxHp = 0;
    float hp = 0.f;
    int maxMp = 0;
    int Level = 0;
    float mp = 0.f;

    void Start() override;
    void Update() override;
    void UpdateExp();

    static void Reflect(engine::TypeInfo<HealthBarCanvasC>& t);
};

}  // namespace game
