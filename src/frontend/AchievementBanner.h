#pragma once
// The small banner that tells of an achievement as it unlocks: its title under "Achievement
// unlocked", for a few seconds; several at once take their turns.
#include <deque>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Text;
}

namespace game {

class AchievementBanner : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> strip;  // shown while an achievement is told
    engine::Ref<engine::Text> title;
    float seconds = 3.5f;  // real seconds each one shows (the pause menu stops game time)

    [[nodiscard]] const std::string& showing() const noexcept { return showing_; }

    void Awake() override;
    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    static void Reflect(engine::TypeInfo<AchievementBanner>& t);

  private:
    void Show(const std::string& name);
    engine::Subscription unlocked_;
    std::deque<std::string> waiting_;
    std::string showing_;
    double until_ = 0.0;
};

}  // namespace game
