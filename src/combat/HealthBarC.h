#pragma once
// A self-drawn gauge panel: a frame, health, mana and experience bars, the level and the
// values, drawn each interface redraw for the player.
#include <glm/glm.hpp>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/GUI.h"

namespace game {

class HealthBarC : public engine::Behaviour {
  public:
    std::string maxHpBar, hpBar, mpBar, expBar;  // textures
    glm::vec2 maxHpBarPosition{20.f, 20.f};
    glm::vec2 hpBarPosition{152.f, 48.f};
    glm::vec2 mpBarPosition{152.f, 71.f};
    glm::vec2 expBarPosition{152.f, 94.f};
    glm::vec2 levelPosition{24.f, 86.f};
    int maxHpBarWidth = 310;
    int maxHpBarHeigh = 115;
    int barHeight = 19;
    int expBarHeight = 8;
    engine::GUIStyle textStyle, hpTextStyle;
    float barMultiply = 1.6f;  // pixels per percent
    engine::Ref<engine::SceneObject> player;
    float hptext = 100.f;  // width of the value texts

    void Awake() override;
    void Start() override;
    void OnGUI() override;

    static void Reflect(engine::TypeInfo<HealthBarC>& t);
};

}  // namespace game
