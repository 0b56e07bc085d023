#pragma once
// On the player: the name and health of the animal it hit last, shown at the top of the
// screen for a few seconds after each hit.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/GUI.h"

namespace game {

class ShowEnemyHealthC : public engine::Behaviour {
  public:
    std::string border;  // textures
    std::string hpBar;
    std::string enemyName;
    float duration = 7.f;  // seconds
    bool show = false;
    int borderWidth = 200;
    int borderHeigh = 26;
    int hpBarHeight = 20;
    float hpBarY = 28.f;
    float barMultiply = 1.8f;  // pixels per percent
    float hpBarWidth = 0.f;
    engine::GUIStyle textStyle;
    int maxHp = 0;
    int hp = 0;
    float wait = 0.f;
    engine::Ref<engine::SceneObject> target;

    void GetHP(int mhealth, engine::SceneObject* mon, std::string monName);

    void Start() override;
    void Update() override;
    void OnGUI() override;

    static void Reflect(engine::TypeInfo<ShowEnemyHealthC>& t);
};

}  // namespace game
