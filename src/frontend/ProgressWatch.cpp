/*
 * Feeds the field guide and the achievements from a running level by two routes. Game events,
 * subscribed in OnEnable and released in OnDisable, count kills and unlock single moments. A timed
 * look from Update marks species the camera can see and tests for a close stalk. The guide's own
 * hunted and seen events lead back to Achievements::CheckProgress, so goals that depend on the
 * guide are checked again when it changes.
 */
#include "frontend/ProgressWatch.h"

#include <glm/glm.hpp>
#include <string>

#include "combat/GameEvents.h"
#include "combat/PlayerInputControllerC.h"
#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "frontend/Achievements.h"
#include "frontend/FieldGuide.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Physics.h"
#include "platform/render/AnimalModel.h"
#include "platform/ui/Camera.h"

namespace game {

namespace {
// The species an animal belongs to: its status' name (the prefab's), or its model's.
std::string SpeciesOf(const engine::SceneObject& o) {
    // An empty status name does not count, so such an animal falls through to its model's species.
    if (auto* s = o.GetComponent<StatusC>(); s && !s->characterName.empty()) return s->characterName;
    if (auto* m = o.GetComponent<engine::AnimalModel>()) return m->species;
    // With neither a name nor a model the result is empty; Look filters names through IsSpecies,
    // while the kill handler passes on whatever it gets.
    return {};
}

// An animal without a controller counts as 1 high, so InSight aims 0.5 above its position.
float HeightOf(const engine::SceneObject& o) {
    if (auto* c = o.GetComponent<engine::CharacterController>()) return c->height;
    return 1.f;
}
}  // namespace

void ProgressWatch::Reflect(engine::TypeInfo<ProgressWatch>& t) {
    t.field("sightRange", &ProgressWatch::sightRange)
        .field("stalkDistance", &ProgressWatch::stalkDistance)
        .field("interval", &ProgressWatch::interval);
}

void ProgressWatch::OnEnable() {
    const engine::Ref<ProgressWatch> self(this);
    // The captured Ref is tested on each kill, so nothing is counted once this component is gone.
    died_ = GameEvents::enemyDied.Subscribe([self](StatusC& s) {
        if (!self.get()) return;
        FieldGuide::CountHunt(SpeciesOf(*s.gameObject()));
    });
    hunted_ = FieldGuide::hunted.Subscribe([](std::string_view, int) { Achievements::CheckProgress(); });
    seen_ = FieldGuide::seen.Subscribe([](std::string_view) { Achievements::CheckProgress(); });
    quest_ = GameEvents::questCompleted.Subscribe([](const GameEvents::QuestDone& q) {
        if (q.daily) {
            // The index counts from 0 and the achievement names from 1: index 0 unlocks
            // DailyMission1. An index out of range unlocks no mission, but the race and progress
            // steps below still run.
            if (q.index >= 0 && q.index < Achievements::kDailyMissions)
                Achievements::Unlock("DailyMission" + std::to_string(q.index + 1));
        } else {
            Achievements::Unlock("FirstQuest");
            if (q.chainEnd) Achievements::Unlock("ChainFinished");
        }
        // Outside the branch above, because a daily mission and a chain quest can both be races.
        if (q.race) Achievements::Unlock("RaceWon");
        Achievements::CheckProgress();
    });
    swims_ = GameEvents::playerSwims.Subscribe([](bool in) {
        if (in) Achievements::Unlock("FirstSwim");
    });
    ate_ = GameEvents::playerAte.Subscribe([] { Achievements::Unlock("FirstMeal"); });
    drank_ = GameEvents::playerDrank.Subscribe([] { Achievements::Unlock("FirstDrink"); });
    morning_ = GameEvents::morning.Subscribe([](int) { Achievements::Unlock("NightSurvived"); });
    cub_ = GameEvents::cubGrown.Subscribe([] { Achievements::Unlock("CubGrown"); });
}

// What was earned while no level watched (a store from an older game) unlocks at once, once
// every part of the level is enabled: the banner listens from its own OnEnable.
void ProgressWatch::Start() {
    Achievements::CheckProgress();
}

// A disabled watcher records no events; enabling it again subscribes afresh.
void ProgressWatch::OnDisable() {
    died_.Release();
    hunted_.Release();
    seen_.Release();
    quest_.Release();
    swims_.Release();
    ate_.Release();
    drank_.Release();
    morning_.Release();
    cub_.Release();
}

void ProgressWatch::Update() {
    const double now = engine::Time::timeAsDouble();
    if (now < nextLook_) return;
    // The next look is timed from now, not from when this one was due, so a slow frame causes no
    // burst of looks. With 0.25, a look due at 10.25 but made at 10.40 puts the next at 10.65.
    nextLook_ = now + static_cast<double>(interval);
    Look();
}

// The tests run from cheap to costly, so rays are cast only for an active animal in range and
// inside the picture.
bool ProgressWatch::InSight(const engine::Camera& cam, engine::SceneObject& animal) const {
    if (!animal.activeInHierarchy()) return false;
    const glm::vec3 eye = cam.transform()->position();
    // Its middle, not its feet: the ground would hide every animal's feet on a slope.
    const glm::vec3 at = animal.transform()->position() + glm::vec3(0.f, HeightOf(animal) * 0.5f, 0.f);
    if (glm::length(at - eye) > sightRange) return false;
    const glm::vec3 v = cam.WorldToViewportPoint(at);
    if (v.z <= 0.f || v.x < 0.f || v.x > 1.f || v.y < 0.f || v.y > 1.f) return false;
    // The nearest solid thing on the way decides; animals and the player do not hide others.
    const glm::vec3 d = at - eye;
    const float len = glm::length(d);
    // Guards the division by len below when the camera sits practically at the aimed point.
    if (len < 1e-3f) return true;
    // The first hit that is not skipped settles the answer, so the loop depends on hits coming
    // nearest first. The ray stops at the animal's middle, so things behind it cannot hide it.
    for (const engine::RaycastHit& hit : engine::Physics::RaycastAll(engine::Ray{eye, d / len}, len)) {
        engine::SceneObject* by = hit.gameObject();
        if (!by) continue;
        // Roots are compared, so a collider on any child part still counts as the animal itself.
        const engine::SceneObject* root = by->transform()->root()->gameObject();
        if (root == animal.transform()->root()->gameObject()) return true;
        if (root->tag == "Enemy" || root->tag == "Player" || root->tag == "Ally") continue;
        return false;
    }
    // Nothing solid was met, which also covers an animal whose own collider the ray did not hit.
    return true;
}

void ProgressWatch::Look() {
    engine::SceneObject* player = engine::FindWithTag("Player");
    if (player) FieldGuide::MarkSeen(FieldGuide::kPlayerSpecies);
    const auto animals = engine::FindGameObjectsWithTag("Enemy");
    if (const engine::Camera* cam = engine::Camera::main()) {
        for (engine::SceneObject* a : animals) {
            const std::string species = SpeciesOf(*a);
            // Species already seen are dropped before the sight test, which saves the raycasts for
            // them.
            if (!FieldGuide::IsSpecies(species) || FieldGuide::Seen(species)) continue;
            if (InSight(*cam, *a)) FieldGuide::MarkSeen(species);
        }
    }
    if (!player || !PlayerInputControllerC::stalking || Achievements::Unlocked("StalkClose")) return;
    const glm::vec3 p = player->transform()->position();
    for (engine::SceneObject* a : animals) {
        auto* ai = a->GetComponent<AIsetC>();
        auto* s = a->GetComponent<StatusC>();
        // Only live, active prey that is neither aggressive nor wary can be stalked.
        if (!ai || ai->Agressive || ai->Wary() || !s || s->dead || !a->activeInHierarchy()) continue;
        // The distance is measured in 3D between positions and the limit is included: an offset of
        // (3, 0, 4) is exactly 5 and counts.
        if (glm::length(a->transform()->position() - p) <= stalkDistance) {
            Achievements::Unlock("StalkClose");
            return;
        }
    }
}

ENGINE_COMPONENT(ProgressWatch);

}  // namespace game
