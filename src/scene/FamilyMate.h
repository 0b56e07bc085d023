#pragma once
// The player's mate once the quest that finds it is done: a companion (AIfriendC) that
// follows, hunts and fights beside the player, lies at the den while the family rests, and
// stays where it is or follows again when told ("MateOrder"). When it first joins, the player
// names it: typed on the keyboard, or picked from suggestions with the arrows or the pad.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"

namespace game {

class FamilyMate : public engine::Behaviour {
  public:
    static inline engine::Ref<FamilyMate> ins;
    static constexpr std::size_t kNameLimit = 16;  // characters

    engine::Ref<engine::SceneObject> mate;     // the companion, inactive until it joins
    engine::Ref<engine::Transform> stayPoint;  // where it waits while told to stay
    int joinAfterQuest = 7;                    // the quest that finds the mate
    std::vector<std::string> suggestions;      // localisation terms of names to pick from
    float regenPerSecond = 2.f;                // health it heals
    bool joined = false;
    bool stay = false;
    bool naming = false;  // the name panel is open
    std::string mateName;
    std::string draft;  // the name being typed
    int suggestion = 0;

    void Awake() override;
    void Start() override;
    void Update() override;
    void OnGUI() override;
    void OnDestroy() override;

    // The name panel is open: the keys type, they do not act.
    [[nodiscard]] static bool Naming();
    // Stay where it is, or follow the player again.
    void ToggleStay();
    void ConfirmName();

    static void Reflect(engine::TypeInfo<FamilyMate>& t);

  private:
    int pickDir_ = 0;  // the suggestion step held last frame
    void UpdateNaming();
    void Pick(int step);
    void Lead();    // points the companion at whom it should keep to
    void Arrive();  // brings the companion in beside the player
    bool arrived_ = false;
    bool wasResting_ = false;
    float regen_ = 0.f;
};

}  // namespace game
