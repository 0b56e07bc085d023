#pragma once
// The kid in the world: a leopard cub that lives at the den and grows through three stages,
// newborn (stays at the den), young (follows the player and plays; predators may go for it,
// and hurt it runs home to the den) and grown (hunts hares beside the player). The stages come
// with the care quests and the player's level. Its hunger falls with the in-game hours; the
// player meets it by carrying a piece of meat from a carcass (hold "Carry" beside one) to the
// cub, and every meal on the care screen counts too. Each stage has its own size and look.
#include <array>
#include <vector>

#include <glm/vec3.hpp>

#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/render/AnimalModel.h"

namespace game {

class StatusC;

class Cub : public engine::Behaviour {
  public:
    enum class Stage { Newborn = 0, Young = 1, Grown = 2 };
    static inline engine::Ref<Cub> ins;

    engine::Ref<engine::Transform> home;            // where it lives: the den's bedding
    engine::Ref<engine::SceneObject> meat;          // the piece the player carries, shown at its mouth
    int youngAfterQuest = 5, grownAfterQuest = 15;  // the care quests
    int youngLevel = 7, grownLevel = 17;
    std::vector<float> stageScale = {0.45f, 0.65f, 0.85f};
    std::vector<engine::AnimalLook> stageLook;  // by stage; missing ones keep the authored look
    float hunger = 70.f;                        // 0 starving .. 100 full
    float hungerPerHour = 3.f;                  // lost per in-game hour
    float mealFood = 40.f;                      // a carried piece or a care-screen meal
    float carryHold = 1.f;                      // seconds "Carry" is held beside a carcass
    float carryReach = 3.5f;                    // metres from a carcass
    float feedReach = 2.5f;                     // metres from the cub a carried piece is eaten
    float hideHours = 2.f;                      // in-game hours a hurt young cub stays at the den
    Stage stage = Stage::Newborn;
    bool carrying = false;
    bool fleeing = false;
    int meals = 0;  // pieces eaten since the start

    void Awake() override;
    void Start() override;
    void Update() override;
    void LateUpdate() override;
    void OnDestroy() override;

    [[nodiscard]] static Stage StageFor(int currentQuest, int level, int youngAfter, int grownAfter,
                                        int youngLvl, int grownLvl);
    // Eats a meal: the hunger rises by mealFood.
    void Eat();

    static void Reflect(engine::TypeInfo<Cub>& t);

  private:
    void ApplyStage();
    void Follow(engine::Transform* who, bool run);
    void UpdateCarry(engine::SceneObject* player);
    void Save();
    void Play();
    void StopPlay();
    [[nodiscard]] engine::SceneObject* CarcassNear(glm::vec3 p) const;

    engine::Ref<StatusC> status_;
    int shownStage_ = -1;
    int lastHealth_ = 0;
    double lastClock_ = -1.0;
    double hideUntil_ = 0.0;
    float held_ = 0.f;
    bool arrived_ = false;
    float playIn_ = 0.f, playFor_ = 0.f;
    float saveIn_ = 0.f;
    engine::Subscription careMeals_;
};

}  // namespace game

namespace engine {
template <>
struct EnumNames<game::Cub::Stage> {
    static constexpr std::array<const char*, 3> names{"Newborn", "Young", "Grown"};
};
}  // namespace engine
