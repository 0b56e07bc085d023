/*
 * Spawning runs as a timed pass, SpawnEnemy, which tries to place one clone per delay and recounts
 * the population after each try. Start launches the first pass and IncreaseWave launches one
 * directly. Deaths, the player leaving the water and animals leaving the sphere go through
 * CheckEnemiesLeft, which does nothing while a pass is running. The count is taken fresh from the
 * scene by tag and name suffix, so nothing has to be adjusted by hand when an animal dies or is
 * removed.
 */
#include "creatures/SpawnSystem.h"

#include <algorithm>
#include <cmath>

#include "combat/GameEvents.h"
#include "combat/StatusC.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/services/MinimapMarker.h"

namespace game {

void SpawnSystem::Reflect(engine::TypeInfo<SpawnSystem>& t) {
    using S = SpawnSystem;
    t.field("enemyPrefab", &S::enemyPrefab)
        .field("spawnHeightOffset", &S::spawnHeightOffset)
        .field("spawnRadiusMin", &S::spawnRadiusMin)
        .field("spawnRadiusMax", &S::spawnRadiusMax)
        .field("spawnDelay", &S::spawnDelay)
        .field("useTerrain", &S::useTerrain)
        .field("enemyHeight", &S::enemyHeight)
        .field("curWave", &S::curWave)
        .field("isSpawning", &S::isSpawning)
        .field("maxEnemies", &S::maxEnemies)
        .field("curEnemies", &S::curEnemies)
        .field("spawnPoint", &S::spawnPoint)
        .field("SpawnerTag", &S::SpawnerTag)
        .field("length", &S::length)
        .field("destroyer", &S::destroyer)
        .field("totalEnemies", &S::totalEnemies)
        .field("seasonWeights", &S::seasonWeights)
        .field("season", &S::season)
        .op("CheckEnemiesLeft", &S::CheckEnemiesLeft)
        .op("DestroyAllEnemies", &S::DestroyAllEnemies)
        .op("IncreaseWave", &S::IncreaseWave);
}

void SpawnSystem::Start() {
    ins = this;
    // The zone that started last is the level's keeper (`ins`): only it hears of deaths and
    // swims. A death may leave room on the ring; wild animals do not follow into the water
    // and come back when the player leaves it.
    const engine::Ref<SpawnSystem> self(this);
    // The handlers hold a Ref instead of `this`, so an event raised after the zone is gone finds
    // null and does nothing.
    deaths_ = GameEvents::enemyDied.Subscribe([self](StatusC&) {
        if (auto* s = self.get(); s && ins.get() == s) s->CheckEnemiesLeft();
    });
    swims_ = GameEvents::playerSwims.Subscribe([self](bool in) {
        auto* s = self.get();
        if (!s || ins.get() != s) return;
        if (in)
            s->DestroyAllEnemies();
        else
            s->CheckEnemiesLeft();
    });
    // Kept parallel to enemyPrefab, index for index. A missing template or one without a
    // CharacterController keeps height 0, so FindSpawnPoint adds no half height for it.
    enemyHeight.assign(enemyPrefab.size(), 0.f);
    for (std::size_t k = 0; k < enemyPrefab.size(); ++k) {
        const engine::SceneObject* tpl = enemyPrefab[k].get();
        const auto* cc = tpl ? tpl->GetComponent<engine::CharacterController>() : nullptr;
        if (cc) enemyHeight[k] = cc->height;
    }
    length = static_cast<int>(enemyPrefab.size());
    Destroyer();
    StartSequence(SpawnEnemy());
}

void SpawnSystem::OnDestroy() {
    // A zone that started later may have taken over `ins`; it must not be cleared by an older one
    // going away.
    if (ins.get() == this) ins.reset();
}

// Looks the sphere up on first use and keeps it. Returns null when the object has no
// SphereCollider, so callers must test the result.
engine::SphereCollider* SpawnSystem::Destroyer() {
    if (!destroyer.get()) destroyer = GetComponent<engine::SphereCollider>();
    return destroyer.get();
}

void SpawnSystem::CountEnemies() {
    curEnemies.clear();
    // With no tag set the count is zero. The search covers the whole scene, so clones of another
    // zone under the same tag count too.
    if (!SpawnerTag.empty())
        for (engine::SceneObject* o : engine::FindGameObjectsWithTag(SpawnerTag))
            if (o->name.find(kPooled) != std::string::npos) curEnemies.emplace_back(o);
    totalEnemies = static_cast<int>(curEnemies.size());
}

engine::Sequence SpawnSystem::SpawnEnemy() {
    // Set before the first wait, so a death during the delay does not start a second pass. Every
    // way out must clear it, or CheckEnemiesLeft would stay blocked.
    isSpawning = true;
    if (Capacity() <= 0 || enemyPrefab.empty()) {
        isSpawning = false;
        co_return;
    }
    for (int i = 0;;) {
        co_await engine::Wait(spawnDelay);
        const int b = engine::Random::Range(0, static_cast<int>(enemyPrefab.size()));
        const float r = engine::Random::Range(spawnRadiusMin, spawnRadiusMax);
        const int a = engine::Random::Range(0, 359);
        const glm::vec3 p = FindSpawnPoint(r, a, b);
        const engine::SceneObject* tpl = enemyPrefab[static_cast<std::size_t>(b)].get();
        if (!tpl) {
            // A missing template still uses up one step of the pass, so the loop cannot run on
            // without end.
            engine::Log::Warning("SpawnSystem on \"" + name() + "\": template " + std::to_string(b) +
                                 " is missing; nothing spawned");
        } else if (useTerrain && !engine::TerrainCollider::activeTerrain()) {
            if (!warnedNoTerrain_)
                engine::Log::Warning("SpawnSystem on \"" + name() +
                                     "\": no terrain to stand on; nothing spawned");
            // One warning per zone is enough; the same lack of terrain would otherwise be reported
            // at each step.
            warnedNoTerrain_ = true;
        } else if (engine::SceneObject* clone = engine::Instantiate(tpl, p, glm::quat(1.f, 0.f, 0.f, 0.f))) {
            // The suffix is what CountEnemies and OnTriggerExit know a clone by. Without it the
            // animal would be neither counted nor removed.
            clone->name += kPooled;
            clone->SetActive(true);
        }
        CountEnemies();
        if (totalEnemies >= Capacity()) break;
        // A second bound for when the count does not rise, as with failed spawns or an empty tag:
        // with maxEnemies 10 the pass ends after ten steps at the latest.
        if (++i >= maxEnemies) break;
    }
    isSpawning = false;
}

glm::vec3 SpawnSystem::FindSpawnPoint(float spawnRadius, int angleInDegrees, int x) {
    // Degrees to radians, then a point on the circle in the ground plane: radius 20 at 90 degrees
    // gives an offset of about (0, 20) in x and z.
    const float angle = static_cast<float>(angleInDegrees) * 3.1415927f / 180.f;
    const glm::vec3 centre = transform()->position();
    glm::vec3 p{centre.x + std::cos(angle) * spawnRadius, 0.f, centre.z + std::sin(angle) * spawnRadius};
    if (useTerrain)
        if (const engine::TerrainCollider* terrain = engine::TerrainCollider::activeTerrain())
            p.y = terrain->SampleHeight(p.x, p.z);
    // An index outside enemyHeight counts as height 0.
    const float h =
        x >= 0 && x < static_cast<int>(enemyHeight.size()) ? enemyHeight[static_cast<std::size_t>(x)] : 0.f;
    // Lifts the point by half the body height: ground at 5, height 2 and offset 0.5 give y = 6.5.
    // Without terrain the ground is taken as 0, not as this object's own height.
    p.y += h * 0.5f + spawnHeightOffset;
    spawnPoint = p;
    return p;
}

void SpawnSystem::CheckEnemiesLeft() {
    if (isSpawning) return;
    CountEnemies();
    if (totalEnemies < Capacity()) StartSequence(SpawnEnemy());
}

int SpawnSystem::Capacity() const {
    // Anything but exactly four weights, or a season outside 0 to 3, means the full maxEnemies.
    if (seasonWeights.size() != 4 || season < 0 || season > 3) return maxEnemies;
    const float w = std::clamp(seasonWeights[static_cast<std::size_t>(season)], 0.f, 1.f);
    // Rounds to the nearest whole animal, halves upwards: 10 animals at a weight of 0.25 give 2.5,
    // so 3.
    return static_cast<int>(std::lround(static_cast<float>(maxEnemies) * w));
}

void SpawnSystem::DestroyAllEnemies() {
    // Counts again first, so clones added since the last count are removed too.
    CountEnemies();
    for (const auto& ref : curEnemies)
        if (engine::SceneObject* o = ref.get()) engine::Destroy(o);
    curEnemies.clear();
}

engine::Sequence SpawnSystem::RefillNextFrame() {
    // The frame's delay lets the body that is being removed drop out of the scene before it is
    // counted.
    co_await engine::NextFrame();
    CheckEnemiesLeft();
}

void SpawnSystem::IncreaseWave() {
    curWave += 1;
    StartSequence(SpawnEnemy());
}

void SpawnSystem::IgnoreStranger(engine::Collider* other) {
    // Tells physics to skip this pair, so the large sphere stops reporting contacts with things
    // that are not animals.
    if (engine::SphereCollider* sphere = Destroyer()) engine::Physics::IgnoreCollision(sphere, other);
}

void SpawnSystem::OnTriggerEnter(engine::Collider* other) {
    if (other && !other->CompareTag("Enemy")) IgnoreStranger(other);
}

void SpawnSystem::OnTriggerStay(engine::Collider* other) {
    if (other && !other->CompareTag("Enemy")) IgnoreStranger(other);
}

void SpawnSystem::OnTriggerExit(engine::Collider* other) {
    if (!other) return;
    if (!other->CompareTag(SpawnerTag)) {
        IgnoreStranger(other);
        return;
    }
    engine::SceneObject* animal = other->gameObject();
    // Animals without the suffix were not spawned here and may leave the sphere freely.
    if (enemyPrefab.empty() || animal->name.find(kPooled) == std::string::npos) return;
    // A contact also ends when a slain animal's controller is switched off or its body is
    // removed, or when the population is cleared: only one that walked out is taken away.
    // A slain one still counted when its death asked for a refill; once its body has gone
    // (a carcass took its place) there is room, so ask again then.
    if (!other->isActiveAndEnabled() || animal->destroyPending()) {
        const auto* status = animal->GetComponent<StatusC>();
        if (status && status->dead) StartSequence(RefillNextFrame());
        return;
    }
    engine::Destroy(animal);
    // The destroyed object can still be reached here, so its marker is hidden at once instead of
    // staying on the map until the removal.
    if (auto* marker = animal->GetComponentInChildren<engine::MinimapMarker>(true)) marker->Hide();
    CheckEnemiesLeft();
}

ENGINE_COMPONENT(SpawnSystem);

}  // namespace game
