#include "scene/Cub.h"

#include <algorithm>
#include <cmath>

#include "combat/GameEvents.h"
#include "combat/StatusC.h"
#include "creatures/AIfriendC.h"
#include "creatures/FollowPlayer.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/store/SavedProgress.h"
#include "scene/Den.h"
#include "scene/FamilyMate.h"

namespace game {

using engine::SavedProgress;

namespace {
constexpr float kSaveEvery = 2.f;     // game seconds between two saves of the hunger
constexpr float kHungryAt = 25.f;     // below this it says so
constexpr float kHomeReach = 2.5f;    // metres: a fleeing cub is home
constexpr float kFleeRun = 3.f;       // runs whenever its goal is this far or more (twice the range)
constexpr float kFollowRange = 50.f;  // the follower's authored range: walks near, runs far
constexpr float kPlayEvery = 5.f;     // game seconds of waiting between two pounces
constexpr float kPounce = 0.6f;

float Flat(glm::vec3 a, glm::vec3 b) {
    return std::hypot(a.x - b.x, a.z - b.z);
}
}  // namespace

void Cub::Reflect(engine::TypeInfo<Cub>& t) {
    t.field("home", &Cub::home)
        .field("meat", &Cub::meat)
        .field("youngAfterQuest", &Cub::youngAfterQuest)
        .field("grownAfterQuest", &Cub::grownAfterQuest)
        .field("youngLevel", &Cub::youngLevel)
        .field("grownLevel", &Cub::grownLevel)
        .field("stageScale", &Cub::stageScale)
        .field("stageLook", &Cub::stageLook)
        .field("hunger", &Cub::hunger)
        .field("hungerPerHour", &Cub::hungerPerHour)
        .field("mealFood", &Cub::mealFood)
        .field("carryHold", &Cub::carryHold)
        .field("carryReach", &Cub::carryReach)
        .field("feedReach", &Cub::feedReach)
        .field("hideHours", &Cub::hideHours)
        .field("stage", &Cub::stage)
        .field("carrying", &Cub::carrying)
        .field("fleeing", &Cub::fleeing)
        .field("meals", &Cub::meals)
        .op("Eat", &Cub::Eat);
}

Cub::Stage Cub::StageFor(int currentQuest, int level, int youngAfter, int grownAfter, int youngLvl,
                         int grownLvl) {
    if (currentQuest > grownAfter && level >= grownLvl) return Stage::Grown;
    if (currentQuest > youngAfter && level >= youngLvl) return Stage::Young;
    return Stage::Newborn;
}

// The stage and the saved hunger are read before any follower starts, so that it starts by
// the right master (a follower places itself beside its master when it starts).
void Cub::Awake() {
    ins = this;
    const float saved = SavedProgress::GetFloat("CubHunger", hunger);
    if (std::isfinite(saved) && saved >= 0.f && saved <= 100.f)
        hunger = saved;
    else
        engine::Log::Warning("Cub: the saved hunger " + std::to_string(saved) +
                             " is out of range; it is left at " + std::to_string(hunger));
    meals = std::max(0, SavedProgress::GetInt("CubMeals", 0));
    ApplyStage();
    const engine::Ref<Cub> self(this);
    careMeals_ = GameEvents::kidFed.Subscribe([self] {
        if (auto* c = self.get()) c->Eat();
    });
}

void Cub::Start() {
    status_ = GetComponent<StatusC>();
    if (auto* s = status_.get()) lastHealth_ = s->health;
    SetActive(meat, false);
}

void Cub::OnDestroy() {
    if (ins.get() == this) ins.reset();
    Save();  // the hours since the last save count too
}

void Cub::ApplyStage() {
    stage = StageFor(SavedProgress::GetInt("CurrentQuest", 0), SavedProgress::GetInt("Level", 1),
                     youngAfterQuest, grownAfterQuest, youngLevel, grownLevel);
    const int i = static_cast<int>(stage);
    if (i == shownStage_) return;
    shownStage_ = i;
    arrived_ = false;  // a cub that grows comes along afresh
    const auto k = static_cast<std::size_t>(i);
    if (k < stageScale.size()) transform()->SetLocalScale(glm::vec3(stageScale[k]));
    if (auto* model = GetComponent<engine::AnimalModel>(); model && k < stageLook.size())
        model->look = stageLook[k];
    const bool grown = stage == Stage::Grown;
    if (grown) GameEvents::cubGrown.Raise();  // the achievement unlocks once, however often this is seen
    if (auto* f = GetComponent<FollowPlayer>()) {
        f->SetEnabled(!grown);
        // It starts at the den; a young one then comes along with the player (see Update).
        if (!f->started()) f->master = home;
    }
    if (auto* a = GetComponent<AIfriendC>()) {
        if (!a->started()) a->master = home;
        a->SetEnabled(grown);
    }
}

void Cub::Follow(engine::Transform* who, bool run) {
    auto* f = GetComponent<FollowPlayer>();
    if (!f || !f->enabled()) return;
    f->master = who;
    f->detectRange = run ? kFleeRun : kFollowRange;
}

void Cub::Eat() {
    hunger = std::min(100.f, hunger + mealFood);
    meals += 1;
    Den::Say("CubFed");
    Save();
}

void Cub::Save() {
    SavedProgress::SetFloat("CubHunger", hunger);
    SavedProgress::SetInt("CubMeals", meals);
}

engine::SceneObject* Cub::CarcassNear(glm::vec3 p) const {
    for (engine::SceneObject* o : engine::FindGameObjectsWithTag("DeathBody"))
        if (!o->destroyPending() && Flat(o->transform()->position(), p) <= carryReach) return o;
    return nullptr;
}

void Cub::UpdateCarry(engine::SceneObject* player) {
    const glm::vec3 p = player->transform()->position();
    if (carrying) {
        if (Flat(p, transform()->position()) <= feedReach) {
            carrying = false;
            Eat();
        }
        return;
    }
    if (!engine::Input::GetButton("Carry") || FamilyMate::Naming() || !CarcassNear(p)) {
        held_ = 0.f;
        return;
    }
    held_ += engine::Time::deltaTime;
    if (held_ >= carryHold) {
        held_ = 0.f;
        carrying = true;
        Den::Say("CubMeatCarried");
    }
}

void Cub::Update() {
    ApplyStage();
    const double clock = Den::Clock();
    if (lastClock_ >= 0.0 && clock > lastClock_) {
        const bool wasFed = hunger >= kHungryAt;
        hunger = std::max(0.f, hunger - static_cast<float>(clock - lastClock_) * hungerPerHour);
        if (wasFed && hunger < kHungryAt) Den::Say("CubHungry");
    }
    lastClock_ = clock;
    saveIn_ -= engine::Time::deltaTime;
    if (saveIn_ <= 0.f) {
        saveIn_ = kSaveEvery;
        Save();
    }

    if (!arrived_ && stage != Stage::Newborn) {
        // A young or grown cub comes along with the player, once its mind has started.
        const auto* f = GetComponent<FollowPlayer>();
        const auto* a = GetComponent<AIfriendC>();
        const bool started = stage == Stage::Grown ? a && a->started() : f && f->started();
        // Once the player is in play: a cut scene or a panel before it may still move it.
        if (engine::SceneObject* p = engine::FindWithTag("Player"); p && started) {
            transform()->SetPosition(Den::Beside(p->transform(), -1.5f));
            if (auto* ai = GetComponent<AIfriendC>()) ai->master = p->transform();
            arrived_ = true;
        }
    }
    engine::SceneObject* player = engine::FindWithTag("Player");
    if (player) UpdateCarry(player);
    SetActive(meat, carrying);

    StatusC* st = status_.get();
    const Den* den = Den::ins.get();
    if (den && den->resting && !fleeing) {
        StopPlay();
        transform()->SetPosition(den->Spot(1));
        Follow(home.get(), false);
        return;
    }
    if (stage != Stage::Young) {
        StopPlay();
        gameObject()->tag = stage == Stage::Grown ? "Ally" : "Friend";
        if (stage == Stage::Grown && player) Den::KeepUp(transform(), player->transform(), -1.5f);
        return;
    }
    // A young cub: hurt, it runs home, and hides there a while, out of the predators' sight.
    if (st && st->health < lastHealth_ && !fleeing) {
        fleeing = true;
        st->immortal = true;  // it is hurt, never killed
        Den::Say("CubHurt");
    }
    if (st) lastHealth_ = st->health;
    if (fleeing) {
        StopPlay();
        gameObject()->tag = "Friend";
        Follow(home.get(), true);
        if (home.get() && Flat(transform()->position(), home->position()) <= kHomeReach) {
            fleeing = false;
            hideUntil_ = clock + hideHours;
        }
        return;
    }
    if (clock < hideUntil_) {
        StopPlay();
        gameObject()->tag = "Friend";
        Follow(home.get(), false);
        return;
    }
    if (st) {
        st->Heal(st->maxHealth, 0);
        st->immortal = false;
        lastHealth_ = st->health;
    }
    gameObject()->tag = "Ally";
    engine::SceneObject* master = Den::Player();
    Follow(master ? master->transform() : home.get(), false);
    if (player) Den::KeepUp(transform(), player->transform(), -1.5f);
    Play();
}

void Cub::StopPlay() {
    if (playFor_ <= 0.f) return;
    playFor_ = 0.f;
    if (auto* model = GetComponent<engine::AnimalModel>()) model->action = engine::AnimalAction::Auto;
}

// Waiting beside the player, a young cub pounces at nothing now and then.
void Cub::Play() {
    auto* model = GetComponent<engine::AnimalModel>();
    const auto* f = GetComponent<FollowPlayer>();
    if (!model) return;
    const float dt = engine::Time::deltaTime;
    if (playFor_ > 0.f) {
        playFor_ -= dt;
        if (playFor_ <= 0.f) model->action = engine::AnimalAction::Auto;
        return;
    }
    if (!f || f->followState != FollowPlayer::AIStatef::Idle) {
        playIn_ = kPlayEvery;
        return;
    }
    playIn_ -= dt;
    if (playIn_ > 0.f) return;
    playIn_ = kPlayEvery;
    playFor_ = kPounce;
    model->action = engine::AnimalAction::Attack;
}

void Cub::LateUpdate() {
    engine::SceneObject* m = meat.get();
    const engine::SceneObject* player = engine::FindWithTag("Player");
    if (!m || !carrying || !player) return;
    const engine::Transform* t = player->transform();
    m->transform()->SetPosition(t->position() + t->forward() * 0.9f + glm::vec3(0.f, 0.55f, 0.f));
}

ENGINE_COMPONENT(Cub);

}  // namespace game
