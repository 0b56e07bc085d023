// Spawn zones through the frame loop: the ring and its limit, refills after a kill or an
// escape, clearing for the water, and spawners that find no ground.
#include <gtest/gtest.h>

#include "combat/GameEvents.h"
#include "combat/StatusC.h"
#include "creatures/AnimalWorld.h"
#include "creatures/EnemySpawnerScript.h"
#include "creatures/SpawnSystem.h"
#include "platform/core/Scene.h"
#include "support/World.h"

using nlohmann::json;

namespace {

constexpr double kDt = 1.0 / 60.0;

// An animal counts while it has the Enemy tag and a pooled name. A killed one drops out, since its
// carcass is tagged DeathBody.
int Pooled() {
    return wktest::CountNamed("Enemy", "_Pooled");
}

// The pointers are good only until an animal is destroyed, so callers fetch the list again after
// stepping instead of keeping it.
std::vector<engine::SceneObject*> PooledAnimals() {
    std::vector<engine::SceneObject*> out;
    for (engine::SceneObject* o : engine::FindGameObjectsWithTag("Enemy"))
        if (o->name.find("_Pooled") != std::string::npos) out.push_back(o);
    return out;
}

// Runs `seconds`, failing if the population ever passes `limit`.
void RunWithin(wktest::World& w, double seconds, int limit) {
    // The limit is checked after every frame, so even a brief overshoot is caught. The cast drops
    // a fraction of a frame, and a failed assertion ends this helper but not the test that called
    // it.
    for (int k = 0; k < static_cast<int>(seconds / kDt); ++k) {
        w.Step(1, kDt);
        ASSERT_LE(Pooled(), limit) << "after frame " << k;
    }
}

}  // namespace

TEST(SpawnTest, TheRingFillsUpToItsLimitOnItsRadiiAndRefillsAfterAKill) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("tests/AnimalsFixture"));
    auto* zone = w.Get<game::SpawnSystem>("Zone");
    // At one animal per half second, spawns fall at about 0.5 and 1.0 s. Stopping at 1.2 s leaves
    // room on both sides before the third.
    RunWithin(w, 1.2, 4);
    ASSERT_EQ(game::SpawnSystem::ins.get(), zone);
    EXPECT_EQ(Pooled(), 2);  // one every half second
    const glm::vec3 centre = w.Find("Zone")->transform()->position();
    for (engine::SceneObject* o : PooledAnimals()) {
        const glm::vec3 p = o->transform()->position();
        // The radius is measured in the ground plane, so the height of the terrain does not
        // distort it.
        const float r = glm::length(glm::vec2(p.x - centre.x, p.z - centre.z));
        EXPECT_GE(r, 9.f);  // 10..16, give or take the first steps
        EXPECT_LE(r, 17.f);
    }
    // The ring is full after about two seconds. The rest of the run shows that it stays at four.
    RunWithin(w, 4.0, 4);
    ASSERT_EQ(Pooled(), 4);
    EXPECT_FALSE(zone->isSpawning);

    engine::SceneObject* victim = PooledAnimals().front();
    auto* status = victim->GetComponent<game::StatusC>();
    status->OnDamage(100000, 0);
    // A tenth of a second is enough for the death to be handled but shorter than the half-second
    // spawn interval, so the gap in the ring can be seen before it is refilled.
    RunWithin(w, 0.1, 4);
    EXPECT_EQ(Pooled(), 3);
    EXPECT_EQ(wktest::CountNamed("DeathBody", "Carcass"), 2);  // the fixture's own and the new one
    RunWithin(w, 1.0, 4);
    EXPECT_EQ(Pooled(), 4);
}

TEST(SpawnTest, AnAnimalThatLeavesTheZoneIsRemovedAndReplaced) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("tests/AnimalsFixture"));
    RunWithin(w, 3.0, 4);
    ASSERT_EQ(Pooled(), 4);
    engine::SceneObject* runaway = PooledAnimals().back();
    // The id is copied now because the raw pointer must not be used once the animal is gone.
    // Comparing ids also avoids trouble with a new animal placed at the same address.
    const engine::InstanceId id = runaway->GetInstanceID();
    const engine::Ref<engine::SceneObject> ref(runaway);  // taken while it lives: read back after it went
    runaway->transform()->SetPosition({0, 0.5f, 55});     // the zone's sphere reaches z = 50
    // Three frames are 0.05 s: time to remove the runaway, but not to spawn its replacement.
    w.Step(3, kDt);
    EXPECT_EQ(ref.get(), nullptr);
    for (engine::SceneObject* o : PooledAnimals()) EXPECT_NE(o->GetInstanceID(), id);
    EXPECT_EQ(Pooled(), 3);
    RunWithin(w, 1.0, 4);
    EXPECT_EQ(Pooled(), 4);
}

TEST(SpawnTest, EnteringWaterClearsThePopulationAndLeavingItRefillsIt) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("tests/AnimalsFixture"));
    RunWithin(w, 3.0, 4);
    ASSERT_EQ(Pooled(), 4);
    game::GameEvents::playerSwims.Raise(true);
    w.Step(1, kDt);
    EXPECT_EQ(Pooled(), 0);
    // Three seconds would refill the whole ring at the normal pace, so a count of 0 means that
    // spawning is held back and not just slow.
    w.Run(3.0, kDt);
    EXPECT_EQ(Pooled(), 0);                                    // no refill while swimming
    EXPECT_EQ(wktest::CountNamed("DeathBody", "Carcass"), 1);  // no carcasses from a clearing
    game::GameEvents::playerSwims.Raise(false);
    // Four animals at half a second apart need about 2 s.
    RunWithin(w, 2.5, 4);
    EXPECT_EQ(Pooled(), 4);
}

TEST(SpawnTest, AskingAFullRingForARefillSpawnsNothing) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("tests/AnimalsFixture"));
    RunWithin(w, 3.0, 4);
    ASSERT_EQ(Pooled(), 4);
    auto* zone = game::SpawnSystem::ins.get();
    // This animal is only passed along with the event and takes no damage, so enemyDied is raised
    // while the ring still holds four.
    auto* someone = PooledAnimals().front()->GetComponent<game::StatusC>();
    // Every way a refill is asked for, each with the ring full.
    zone->CheckEnemiesLeft();
    game::GameEvents::playerSwims.Raise(false);
    game::GameEvents::enemyDied.Raise(*someone);
    // Read before any frame runs, so a spawn run started by one of the requests would still show
    // here.
    EXPECT_FALSE(zone->isSpawning);
    RunWithin(w, 2.0, 4);
    EXPECT_EQ(Pooled(), 4);
}

TEST(SpawnTest, ARunStartedOneShortOfTheLimitMakesOneAnimal) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("tests/AnimalsFixture"));
    RunWithin(w, 3.0, 4);
    auto* zone = game::SpawnSystem::ins.get();
    // Destroying the object directly takes it out without damage or a kill, which leaves the ring
    // at three.
    engine::Destroy(PooledAnimals().front());
    w.Step(1, kDt);
    ASSERT_EQ(Pooled(), 3);
    zone->IncreaseWave();
    EXPECT_EQ(zone->curWave, 2);
    // At half a second apart, three seconds could hold about six spawns. The run has to stop by
    // itself after one, and RunWithin would catch a fifth animal.
    RunWithin(w, 3.0, 4);
    EXPECT_EQ(Pooled(), 4);
    EXPECT_FALSE(zone->isSpawning);
}

TEST(SpawnTest, SpawningWithNoGroundUnderTheRayPlacesNothingAndSaysSo) {
    wktest::World w;
    // Ground only under the player; the batch drops 50 or more units away.
    json spawner = {{"name", "Spawner"},
                    {"components",
                     {{{"type", "EnemySpawnerScript"},
                       {"Player", {{"ref", "Player"}}},
                       {"enemyToSpawn",
                        {{{"Enemies", {{{"prefab", "animals/Hare"}}}}, {"Radius", 60}, {"delay", 0.1}}}}}}}};
    ASSERT_TRUE(w.Load(
        {{"objects", {wktest::FlatGround(), wktest::Character("Player", "Player", {0, 0, 0}), spawner}}}));
    // GoogleTest allows one stderr capture at a time, so no assertion that could leave the test
    // may stand between this call and the one that reads the log.
    testing::internal::CaptureStderr();
    w.Run(1.0, kDt);
    const std::string log = testing::internal::GetCapturedStderr();
    // Both tags are counted, so a hare that was placed but had not been tagged Enemy would be
    // noticed too.
    EXPECT_EQ(wktest::CountNamed("Enemy", "Hare") + wktest::CountNamed("Untagged", "Hare"), 0);
    EXPECT_NE(log.find("no ground under"), std::string::npos) << log;
}

TEST(SpawnTest, TheBatchNearThePlayerLandsOnTheGroundOnOneSide) {
    wktest::World w;
    // The terrain starts at -100 and is 200 wide, so it spans -100 to 100 on both axes and has
    // ground at the landing point.
    json big = {{"name", "Terrain"},
                {"position", {-100, 0, -100}},
                {"components",
                 {{{"type", "TerrainCollider"},
                   {"terrain", {{"size", {200, 2, 200}}, {"resolution", 9}, {"octaves", 0}}}}}}};
    json spawner = {{"name", "Spawner"},
                    {"components",
                     {{{"type", "EnemySpawnerScript"},
                       {"Player", {{"ref", "Player"}}},
                       {"enemyToSpawn",
                        {{{"Enemies", {{{"prefab", "animals/Hare"}}}}, {"Radius", 50}, {"delay", 0.1}}}}}}}};
    ASSERT_TRUE(w.Load({{"objects", {big, wktest::Character("Player", "Player", {0, 0, 0}), spawner}}}));
    w.Run(0.7, kDt);
    int n = 0;
    for (const auto& o : engine::Scene::Active().objects()) {
        // An object marked for destruction can still be in the scene's list, so it is left out of
        // the count.
        if (o->name != "Hare" || o->destroyPending()) continue;
        ++n;
        // The Radius is added on both axes: with the player at the origin and a Radius of 50 the
        // batch lands at (50, 50), about 70.7 units away in a straight line.
        EXPECT_NEAR(o->transform()->position().x, 50.f, 0.5f);
        EXPECT_NEAR(o->transform()->position().z, 50.f, 0.5f);
    }
    EXPECT_EQ(n, 5);
}
