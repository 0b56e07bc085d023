#pragma once
// The family's den: home. Near it the player is offered a rest; resting sleeps through the
// night to the next morning (the day cycle runs fast meanwhile), heals, gathers the mate and
// the cub at the bedding and saves. The den also keeps the in-game clock in the saved progress
// (scent marks and the cub's hunger age by it) and shows the family's short messages.
#include <string>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"
#include "platform/core/Transform.h"
#include "platform/ui/GUI.h"

namespace game {

class DayCycle;

class Den : public engine::Behaviour {
  public:
    static inline engine::Ref<Den> ins;

    engine::Ref<DayCycle> dayCycle;
    engine::Ref<engine::Transform> bed;  // where the family lies; the den itself when not set
    float restRadius = 9.f;              // metres from the bed the rest is offered
    float morningHour = 6.5f;            // a rest ends at this hour
    float restSeconds = 3.f;             // game seconds the night takes to pass
    bool resting = false;
    int rests = 0;  // nights slept here

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

    [[nodiscard]] bool PlayerNear() const;
    // Rests now, when the player is near and not resting already.
    void Rest();
    [[nodiscard]] glm::vec3 BedPosition() const;
    // A place beside the bedding for the family member `i`.
    [[nodiscard]] glm::vec3 Spot(int i) const;

    // A place a little behind `who` and to one side (`side` metres; negative: the left), where
    // a family member arrives without landing on it.
    [[nodiscard]] static glm::vec3 Beside(const engine::Transform* who, float side);
    // A family member left far behind (the player was moved: a cut scene, a revival) catches up
    // at once, beside it.
    static void KeepUp(engine::Transform* member, const engine::Transform* player, float side);
    static constexpr float kLeftBehind = 80.f;  // metres
    // The player animal, in play or not (the level's own, where there is a quest controller).
    [[nodiscard]] static engine::SceneObject* Player();

    // In-game hours since the start (DayCycle::clock); 0 without a den or a day cycle.
    [[nodiscard]] static double Clock();
    // Shows a localised message for `seconds` of game time (the latest one wins).
    // "{name}" in the text stands for `name`.
    static void Say(const std::string& term, float seconds = 3.f, const std::string& name = "");
    [[nodiscard]] static const std::string& Saying();
    // The family's panels: a box `w` x `h` pixels, centred across the screen, its top at `top`
    // (a share of the screen's height free above it). Returns the box; `style` is the one its
    // lines are written in (centred, wrapped, 26 pixels).
    static engine::Rect Panel(float w, float h, float top, engine::GUIStyle& style);

    static void Reflect(engine::TypeInfo<Den>& t);

  private:
    engine::Sequence Resting();
    static inline std::string saying_, sayName_;
    static inline double sayUntil_ = 0.0;
};

}  // namespace game
