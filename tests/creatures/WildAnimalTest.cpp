// Wild animals through the frame loop: whom a predator chases, prey flight, freezing,
// flinching out of a strike, and how they move over the ground.
#include <gtest/gtest.h>

#include "combat/BulletStatusC.h"
#include "combat/GlobalConditionC.h"
#include "combat/PlayerInputControllerC.h"
#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "creatures/AnimalWorld.h"
#include "creatures/PatrollingAiC.h"
#include "platform/core/Scene.h"
#include "platform/physics/Collider.h"
#include "quest/QuestManager.h"
#include "support/World.h"

using nlohmann::json;
using wktest::Character;
using wktest::FlatGround;
using wktest::Predator;

namespace {

constexpr double kDt = 1.0 / 60.0;

// A missing target becomes an empty name, so a test can compare "nobody" and a named target in the
// same way.
std::string TargetName(const game::AIsetC* ai) {
    const engine::Transform* t = ai->followTarget.get();
    return t ? t->gameObject()->name : "";
}

// Objects waiting to be destroyed are skipped, so only attacks still in play are counted.
int AttackObjects() {
    int n = 0;
    for (const auto& o : engine::Scene::Active().objects())
        if (!o->destroyPending() && o->GetComponent<game::BulletStatusC>()) ++n;
    return n;
}

// Returns a copy, so a stored result keeps the old position while the object moves on. The named
// object must exist, as the result of Find is used unchecked.
glm::vec3 At(const wktest::World& w, const std::string& name) {
    return w.Find(name)->transform()->position();
}

// Distance in the ground plane, ignoring height. Given {} as the second point, it returns the
// horizontal length of a vector.
float Flat(glm::vec3 a, glm::vec3 b) {
    return glm::length(glm::vec2(a.x - b.x, a.z - b.z));
}

}  // namespace

TEST(WildAnimalTest, APredatorChasesTheNearestPlayerOrAllyAndATieGoesToTheFirstFound) {
    struct Case {
        const char* what;
        std::vector<json> others;  // in creation order, which is the query's order
        const char* expected;
    };
    // In the first case the nearer character is listed second, so taking the first one found would
    // fail. In the tie both are 6 units away, and 15.5 lies just past the default range of 15.
    const std::vector<Case> cases = {
        {"nearest wins",
         {Character("Far", "Player", {0, 0, 9}), Character("Near", "Ally", {0, 0, -6})},
         "Near"},
        {"tie keeps the first",
         {Character("First", "Ally", {6, 0, 0}), Character("Second", "Player", {-6, 0, 0})},
         "First"},
        {"untagged is never a target",
         {Character("Out", "Untagged", {0, 0, 3}), Character("In", "Ally", {0, 0, 12})},
         "In"},
        {"beyond the detection range", {Character("Away", "Player", {0, 0, 15.5f})}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        wktest::World w;
        json objects = json::array({FlatGround()});
        for (const json& o : c.others) objects.push_back(o);
        // A speed of 0 keeps the wolf at the origin, so the distances in the table stay exact
        // while it picks a target.
        objects.push_back(Predator("Wolf", {0, 0, 0}, {{"speed", 0}}));
        ASSERT_TRUE(w.Load({{"objects", objects}}));
        w.Step(3, kDt);
        EXPECT_EQ(TargetName(w.Get<game::AIsetC>("Wolf")), c.expected);
    }
}

TEST(WildAnimalTest, AHurtPredatorSearchesBeyondItsRangeAndChasesUntilItStrikes) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {FlatGround(), Character("Player", "Player", {0, 0, 40}),
                          Predator("Wolf", {0, 0, 0}, {{"lostSight", 100}})}}}));
    w.Step(3, kDt);
    auto* ai = w.Get<game::AIsetC>("Wolf");
    EXPECT_EQ(TargetName(ai), "");
    // Health is lowered directly, without a call to OnDamage, so the wolf has to notice the loss
    // by itself. Its search then reaches 118 units, well past the player at 40.
    w.Get<game::StatusC>("Wolf")->health -= 1;  // 15 + 100 + 3 = 118 from now on
    w.Step(2, kDt);
    ASSERT_EQ(TargetName(ai), "Player");
    w.Run(12.0, kDt);
    // The wolf started 40 units away, so ending within 2.1 shows that it kept up the chase. The
    // player's lost health shows that it also struck.
    EXPECT_LT(Flat(At(w, "Wolf"), At(w, "Player")), 2.1f);
    EXPECT_LT(w.Get<game::StatusC>("Player")->health, 100);
}

TEST(WildAnimalTest, APredatorDropsAPlayerTakenOutOfPlay) {
    wktest::World w;
    // TagPlayer works on the manager's own Player list, so the scene needs a QuestManager that
    // refers to this player.
    json qm = {{"name", "QuestManager"},
               {"components", {{{"type", "QuestManager"}, {"Player", {{{"ref", "Player"}}}}}}}};
    ASSERT_TRUE(w.Load(
        {{"objects",
          {FlatGround(), Character("Player", "Player", {0, 0, 10}), Predator("Wolf", {0, 0, 0}), qm}}}));
    w.Step(3, kDt);
    auto* ai = w.Get<game::AIsetC>("Wolf");
    ASSERT_EQ(TargetName(ai), "Player");
    game::QuestManager::ins->TagPlayer(false);
    w.Step(2, kDt);
    EXPECT_EQ(TargetName(ai), "");
    // Taken only after the target was dropped. Measured from here, any further step towards the
    // old target would show up as movement.
    const glm::vec3 stood = At(w, "Wolf");
    w.Run(2.0, kDt);
    EXPECT_EQ(TargetName(ai), "");
    EXPECT_EQ(ai->followState, game::AIState::Idle);
    EXPECT_LT(glm::distance(At(w, "Wolf"), stood), 1e-3f);
}

TEST(WildAnimalTest, PreyTakeFlightInsideTheFlightDistanceKeepOnInTheBandAndNeverAttack) {
    wktest::World w;
    // The deer's own flight distance is 20.
    ASSERT_TRUE(w.Load({{"objects",
                         {FlatGround(),
                          Character("Player", "Player", {0, 0, 0}),
                          {{"prefab", "animals/Deer"}, {"name", "Deer"}, {"position", {20, 0, 0}}}}}}));
    auto* patrol = w.Get<game::PatrollingAiC>("Deer");
    auto* ai = w.Get<game::AIsetC>("Deer");
    // Places the player at a given distance from where the deer is now and runs one frame.
    // Measuring afresh each time matters because the deer keeps moving between calls.
    auto put = [&](float x) {
        w.Find("Player")->transform()->SetPosition(At(w, "Deer") + glm::vec3(x, 0, 0));
        w.Step(1, kDt);
    };
    w.Step(2, kDt);
    // The comparison is strict: at exactly 20 the deer stays calm, at 19 it flees.
    put(20.f);  // exactly at the flight distance: no flight
    EXPECT_FALSE(patrol->Run);
    put(19.f);
    EXPECT_TRUE(patrol->Run);
    put(24.f);  // within the 5-unit band a flight goes on
    EXPECT_TRUE(patrol->Run);
    // The flight ends past 20 + 5 = 25 units, so 24 keeps it going and 25.5 stops it. The band
    // keeps a deer near the limit from switching back and forth.
    put(25.5f);
    EXPECT_FALSE(patrol->Run);
    // Right beside it for a while: it runs, never strikes.
    const int health = w.Get<game::StatusC>("Player")->health;
    // For 120 frames, or two seconds, the player is put back at 1.5 units, as near as the players
    // that predators strike elsewhere in this file. Checking inside the loop catches even a short
    // attack.
    for (int k = 0; k < 120; ++k) {
        put(1.5f);
        EXPECT_FALSE(ai->attacking);
        EXPECT_EQ(AttackObjects(), 0);
    }
    EXPECT_EQ(ai->followTarget.get(), nullptr);
    EXPECT_EQ(w.Get<game::StatusC>("Player")->health, health);
}

TEST(WildAnimalTest, AStunnedDeerStopsItsFlightAndRunsOnWhenTheStunEnds) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {FlatGround(),
                          Character("Player", "Player", {0, 0, 0}),
                          {{"prefab", "animals/Deer"}, {"name", "Deer"}, {"position", {8, 0, 0}}}}}}));
    w.Run(0.5, kDt);
    ASSERT_TRUE(w.Get<game::PatrollingAiC>("Deer")->Run);
    // Puts the deer under a two-second stun, as the next check and the timing below confirm.
    w.Get<game::StatusC>("Deer")->ApplyAbnormalStat(2, 2.f);
    ASSERT_TRUE(w.Get<game::StatusC>("Deer")->stun);
    // One frame lets the stun take hold before the resting position is read.
    w.Step(1, kDt);
    const glm::vec3 held = At(w, "Deer");
    // About 1.52 s into the stun the deer must still be at the same spot. The second run ends at
    // about 3.02 s, which leaves it roughly a second of running.
    w.Run(1.5, kDt);
    EXPECT_LT(Flat(At(w, "Deer"), held), 1e-3f);
    w.Run(1.5, kDt);
    EXPECT_FALSE(w.Get<game::StatusC>("Deer")->stun);
    EXPECT_GT(Flat(At(w, "Deer"), held), 1.f);
}

TEST(WildAnimalTest, AFrozenAnimalNeitherMovesNorStrikes) {
    struct Case {
        const char* what;
        bool freezeAll;
        bool stunned;
    };
    for (const Case c : {Case{"the world frozen", true, false}, Case{"the animal stunned", false, true}}) {
        SCOPED_TRACE(c.what);
        wktest::World w;
        ASSERT_TRUE(w.Load({{"objects",
                             {FlatGround(), Character("Player", "Player", {0, 0, 1.2f}),
                              Predator("Wolf", {0, 0, 0}), Predator("Runner", {6, 0, 0})}}}));
        // The wolf at 1.2 units is close enough to strike, while the runner at 6 would have to
        // chase first. Together they cover both striking and moving.
        w.Step(1, kDt);
        game::GlobalConditionC::freezeAll = c.freezeAll;
        w.Get<game::StatusC>("Wolf")->freeze = c.stunned;
        w.Get<game::StatusC>("Runner")->freeze = c.stunned;
        const glm::vec3 wolf = At(w, "Wolf");
        const glm::vec3 runner = At(w, "Runner");
        w.Run(3.0, kDt);
        EXPECT_LT(glm::distance(At(w, "Wolf"), wolf), 1e-3f);
        EXPECT_LT(glm::distance(At(w, "Runner"), runner), 1e-3f);
        EXPECT_EQ(AttackObjects(), 0);
        EXPECT_EQ(w.Get<game::StatusC>("Player")->health, 100);
        // The flag is static and belongs to no single animal or scene, so it is cleared here
        // before the next case can be affected by it.
        game::GlobalConditionC::freezeAll = false;
        w.Get<game::StatusC>("Wolf")->freeze = false;
        // Shows that the freeze was what held the wolf back: from the same place it hurts the
        // player within two seconds.
        w.Run(2.0, kDt);
        EXPECT_LT(w.Get<game::StatusC>("Player")->health, 100);  // and strikes once it thaws
    }
}

TEST(WildAnimalTest, AFlinchDuringTheWindUpDropsTheStrikeUnlessTheAnimalIsStable) {
    for (const bool stable : {false, true}) {
        SCOPED_TRACE(stable ? "stable" : "not stable");
        wktest::World w;
        ASSERT_TRUE(
            w.Load({{"objects",
                     {FlatGround(), Character("Player", "Player", {0, 0, 1.5f}),
                      Predator("Wolf", {0, 0, 0},
                               {{"attackCast", 0.5}, {"attackDelay", 5.0}, {"stability", stable}})}}}));
        auto* ai = w.Get<game::AIsetC>("Wolf");
        // Steps frame by frame to catch the start of the wind-up, giving up after half a second.
        // The blow has to be timed from that start.
        for (int k = 0; k < 30 && !ai->attacking; ++k) w.Step(1, kDt);
        ASSERT_TRUE(ai->attacking);
        // The blow lands 0.2 s into a 0.5 s wind-up, so about 18 frames of it are left when the
        // loop below begins.
        w.Run(0.2, kDt);
        ai->Flinch({0, 0, -1});
        // The interrupted strike ends at the end of its wind-up without an attack object;
        // the wolf, still in reach, then starts a new one.
        bool spawned = false;
        int frames = 0;
        // The loop ends as soon as attacking drops, before the wolf's next strike could add an
        // attack object and hide the result. The cap of 40 frames is well beyond the remaining
        // wind-up.
        for (; frames < 40 && ai->attacking; ++frames) {
            w.Step(1, kDt);
            // The result is remembered across frames, because an attack object may be gone again
            // before the loop ends.
            spawned = spawned || AttackObjects() > 0;
        }
        if (stable) {
            EXPECT_FALSE(ai->flinch);
            EXPECT_TRUE(spawned);
            EXPECT_LT(w.Get<game::StatusC>("Player")->health, 100);
        } else {
            // Fewer than 40 frames means that the interrupted strike ended by itself. The wolf
            // must not be left frozen by it, or it could not attack again.
            EXPECT_LT(frames, 40);
            EXPECT_FALSE(ai->freeze);
            EXPECT_FALSE(spawned);
            EXPECT_EQ(w.Get<game::StatusC>("Player")->health, 100);
        }
    }
}

TEST(WildAnimalTest, AFleeingAnimalThatIsHitStopsThenRunsOn) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {FlatGround(),
                          Character("Player", "Player", {0, 0, 0}),
                          {{"prefab", "animals/Deer"}, {"name", "Deer"}, {"position", {5, 0, 0}}}}}}));
    w.Run(0.5, kDt);
    auto* patrol = w.Get<game::PatrollingAiC>("Deer");
    ASSERT_TRUE(patrol->Run);
    // From the band just beyond the flight distance the player neither starts nor ends the flight.
    w.Find("Player")->transform()->SetPosition(At(w, "Deer") + glm::vec3(22, 0, 0));
    w.Step(1, kDt);
    ASSERT_TRUE(patrol->Run);
    // With the player inactive nothing can start a new flight, so the run seen later must be the
    // old one resumed after the flinch.
    w.Find("Player")->SetActive(false);  // and the deer goes on from that distance
    w.Get<game::AIsetC>("Deer")->Flinch({1, 0, 0});
    // The checks place the end of the halt between 1.5 and 2 s after the blow: the deer is still
    // at rest at 1.5 s and running again at 2 s.
    w.Run(1.0, kDt);
    EXPECT_FALSE(patrol->Run);
    const glm::vec3 stopped = At(w, "Deer");
    w.Run(0.5, kDt);
    EXPECT_LT(Flat(At(w, "Deer"), stopped), 1e-3f);
    w.Run(0.5, kDt);
    EXPECT_TRUE(patrol->Run);
    w.Run(1.0, kDt);
    EXPECT_GT(Flat(At(w, "Deer"), stopped), 3.f);
}

TEST(WildAnimalTest, AnimalsKeepToTheGroundOutOfDeepWaterAndOnTheirSideOfAWall) {
    wktest::World w;
    // Ground rising to 4 m at +x; a pond 2 m deep over the low side; a wall between a wolf and its prey.
    json hill = {{"name", "Terrain"},
                 {"position", {-40, 0, -40}},
                 {"components",
                  {{{"type", "TerrainCollider"},
                    {"terrain", {{"size", {80, 4, 80}}, {"resolution", 33}, {"octaves", 3}, {"seed", 5}}}}}}};
    // The surface lies at y = 2.5 and is 40 by 80, centred at x = -20, so it covers x from -40 to
    // 0. The depth check below uses the same span.
    json pond = {{"name", "Pond"},
                 {"tag", "Water"},
                 {"position", {-20, 2.5, 0}},
                 {"components", {{{"type", "WaterSurface"}, {"size", {40, 80}}}}}};
    // The wall is 1 thick and centred at x = 20, so the side facing the wolf is at 19.5. It covers
    // z from -15 to 15.
    json wall = {{"name", "Wall"},
                 {"position", {20, 2, 0}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {1, 10, 30}}}}}};
    json objects = {hill, pond, wall, Character("Player", "Player", {25, 4, 0})};
    const char* species[] = {"Deer", "Hare", "Zebra", "Boar"};
    for (int k = 0; k < 4; ++k)
        objects.push_back({{"prefab", std::string("animals/") + species[k]},
                           {"name", std::string("Prey") + std::to_string(k)},
                           {"position", {5.0 + k, 5, 3.0 * k - 4}}});
    // The player is 10 units from the wolf and inside its range of 30, so the wolf has a reason to
    // push against the wall.
    objects.push_back(Predator("Wolf", {15, 5, 0}, {{"detectRange", 30}}));
    ASSERT_TRUE(w.Load({{"objects", objects}}));
    const auto* terrain = engine::TerrainCollider::activeTerrain();
    auto ground = [&](glm::vec3 p) { return terrain->SampleHeight(p.x, p.z); };
    // The animals are placed at y = 5, above the highest ground of 4, and get a second to come
    // down before their height is checked.
    w.Run(1.0, kDt);
    for (int frame = 0; frame < 60 * 30; ++frame) {
        w.Step(1, kDt);
        // Out of 30 simulated seconds, positions are checked twice per second, while the
        // simulation itself still runs every frame.
        if (frame % 30) continue;
        // The player is put back behind the wall at ground height, so the wolf's goal stays on the
        // far side for the whole run.
        w.Find("Player")->transform()->SetPosition({25.f, ground(glm::vec3(25, 0, 0)), 0.f});
        for (int k = 0; k < 4; ++k) {
            const glm::vec3 p = At(w, std::string("Prey") + std::to_string(k));
            SCOPED_TRACE(species[k]);
            EXPECT_NEAR(p.y, ground(p), 0.35f);
            if (p.x > -40 && p.x < 0) {
                // Water level minus ground height is the depth at that spot. A result below 1.0
                // means that the animal keeps to the pond's shallow edge, although the water gets
                // deeper further in.
                EXPECT_LT(2.5f - ground(p), 1.0f);  // never more than belly deep
            }
        }
        const glm::vec3 wolf = At(w, "Wolf");
        // This is the near face of the wall, so the wolf's centre may come close to it but never
        // pass through.
        EXPECT_LT(wolf.x, 19.5f);
        EXPECT_GT(wolf.y, ground(wolf) - 0.2f);
    }
}

TEST(WildAnimalTest, AFlightLeadsAwayAndTheHerdFleesWithIt) {
    wktest::World w;
    // The first deer is inside its flight distance; its two mates are beyond it but within
    // their herd's reach of the first; the hare is far from all of them.
    ASSERT_TRUE(w.Load({{"objects",
                         {FlatGround(),
                          Character("Player", "Player", {-30, 0, 0}),
                          {{"prefab", "animals/Deer"}, {"name", "Deer0"}, {"position", {-12, 0, 0}}},
                          {{"prefab", "animals/Deer"}, {"name", "Deer1"}, {"position", {-4, 0, 7}}},
                          {{"prefab", "animals/Deer"}, {"name", "Deer2"}, {"position", {-4, 0, -7}}},
                          {{"prefab", "animals/Hare"}, {"name", "Hare"}, {"position", {-10, 0, 25}}}}}}));
    const glm::vec3 player = At(w, "Player");
    const char* herd[] = {"Deer0", "Deer1", "Deer2"};
    glm::vec3 start[3];
    // The starting points are stored before any frame runs, so both the distance covered and the
    // direction of flight are measured from them.
    for (int k = 0; k < 3; ++k) start[k] = At(w, herd[k]);
    // Deer0 is 18 units from the player and flees by itself. Deer1 and Deer2 are about 26.9 away,
    // beyond their own flight distance, but only 10.6 from Deer0, so their flight must come from
    // the herd.
    w.Run(0.5, kDt);
    for (const char* deer : herd) {
        EXPECT_TRUE(w.Get<game::PatrollingAiC>(deer)->Run) << deer;
        EXPECT_TRUE(w.Get<game::AIsetC>(deer)->Wary()) << deer;
    }
    w.Run(1.0, kDt);
    for (int k = 0; k < 3; ++k) {
        SCOPED_TRACE(herd[k]);
        const glm::vec3 moved = At(w, herd[k]) - start[k];
        const glm::vec3 away = start[k] - player;
        // This has to pass before the direction is worked out: normalizing a movement of zero
        // length would give no usable direction.
        ASSERT_GT(Flat(moved, {}), 5.f);
        // The dot product of two unit vectors is the cosine of the angle between them. A value
        // above cos 65° means that the deer ran within 65 degrees of straight away from the
        // player.
        const float cosine =
            glm::dot(glm::normalize(glm::vec2(moved.x, moved.z)), glm::normalize(glm::vec2(away.x, away.z)));
        EXPECT_GT(cosine, std::cos(glm::radians(65.f))) << "it ran towards the player";
    }
    // The hare is about 32 units from the player and 25 from Deer0, so neither the player nor the
    // fleeing deer should set it running.
    EXPECT_FALSE(w.Get<game::PatrollingAiC>("Hare")->Run) << "a hare is no deer's herd mate";
}

TEST(WildAnimalTest, AStalkingPlayerIsNoticedAtHalfTheFlightDistance) {
    struct Case {
        bool stalking;
        float distance;
        bool flees;
    };
    // The deer's flight distance is 20.
    for (const Case c : {Case{false, 15.f, true}, Case{true, 15.f, false}, Case{true, 10.5f, false},
                         Case{true, 9.f, true}}) {
        SCOPED_TRACE(testing::Message() << (c.stalking ? "stalking" : "walking") << " at " << c.distance);
        wktest::World w;
        ASSERT_TRUE(w.Load({{"objects",
                             {FlatGround(),
                              Character("Player", "Player", {-c.distance, 0, 0}),
                              {{"prefab", "animals/Deer"}, {"name", "Deer"}, {"position", {0, 0, 0}}}}}}));
        // Set after loading but before the first frame, so the deer never sees the player walking
        // in a stalking case.
        game::PlayerInputControllerC::stalking = c.stalking;
        w.Run(0.5, kDt);
        // The flag is static and would carry over into later cases, so it is reset before the
        // check.
        game::PlayerInputControllerC::stalking = false;
        EXPECT_EQ(w.Get<game::PatrollingAiC>("Deer")->Run, c.flees);
    }
}

TEST(WildAnimalTest, TheHeavyPredatorsKeepStrikingUnderSteadyBlows) {
    for (const char* species : {"Bear", "Tiger"}) {
        SCOPED_TRACE(species);
        wktest::World w;
        ASSERT_TRUE(w.Load({{"objects",
                             {FlatGround(),
                              Character("Player", "Player", {0, 0, 1.8f}, 1000),
                              {{"prefab", std::string("animals/") + species},
                               {"name", "Beast"},
                               {"position", {0, 0, 0}}}}}}));
        auto* ai = w.Get<game::AIsetC>("Beast");
        // A blow every 0.3 s, as steady clawing lands them, for six seconds.
        for (int k = 0; k < 20; ++k) {
            ai->Flinch({0, 0, -1});
            w.Run(0.3, kDt);
        }
        EXPECT_LT(w.Get<game::StatusC>("Player")->health, 1000) << "it never struck";
    }
}

TEST(WildAnimalTest, AnAmbusherSpringsItsFirstStrikeAtOnce) {
    for (const bool ambush : {false, true}) {
        SCOPED_TRACE(ambush ? "ambush" : "no ambush");
        wktest::World w;
        ASSERT_TRUE(w.Load({{"objects",
                             {FlatGround(), Character("Player", "Player", {0, 0, 1.5f}, 1000),
                              Predator("Cat", {0, 0, 0}, {{"attackCast", 1.0}, {"ambush", ambush}})}}}));
        // The 0.4 s are well short of the 1 s wind-up, so damage by this time can only come from a
        // strike that skipped it.
        w.Run(0.4, kDt);
        const int first = 1000 - w.Get<game::StatusC>("Player")->health;
        // One check serves both cases: the ambusher must have done damage by now, and the other
        // cat must not.
        EXPECT_EQ(first > 0, ambush) << "struck within 0.4 s of a 1 s wind-up";
        if (!ambush) continue;
        // The next strike winds up as usual: after the recovery, a whole wind-up.
        w.Run(0.9, kDt);
        EXPECT_EQ(1000 - w.Get<game::StatusC>("Player")->health, first);
    }
}

// The player runs (about 11 m/s, what its controller reaches) or stalks straight at a grazing deer.
TEST(WildAnimalTest, AStraightChaseFromTheFlightDistanceIsLostButAStalkGetsClose) {
    struct Case {
        const char* name;
        float from;
        bool stalk;
        float closest;  // the player comes at least this near, or never nearer
        // Chooses how closest is read: when true the player must get nearer than that distance,
        // when false it must never do so.
        bool within;
    };
    const Case cases[] = {
        {"a straight chase from 20 m", 20.f, false, 4.f, false},
        {"a stalk from 30 m", 30.f, true, 10.f, true},
        {"a charge from a stalk's end", 9.5f, false, 2.5f, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        wktest::World w;
        // Room for a long flight.
        json ground = FlatGround();
        // The ground is 600 wide and starts at -300, so it is centred on the deer and reaches 300
        // units in the four directions.
        ground["position"] = {-300, 0, -300};
        ground["components"][0]["terrain"]["size"] = {600, 2, 600};
        ASSERT_TRUE(w.Load({{"objects",
                             {ground,
                              Character("Player", "Player", {-c.from, 0, 0}),
                              {{"prefab", "animals/Deer"}, {"name", "Deer"}, {"position", {0, 0, 0}}}}}}));
        // Whoever charges from a stalk's end came there unnoticed.
        game::PlayerInputControllerC::stalking = c.stalk || c.from < 10.f;
        w.Step(1, kDt);
        game::PlayerInputControllerC::stalking = c.stalk;
        engine::Transform* player = w.Find("Player")->transform();
        const float speed = c.stalk ? 3.f : 11.f;
        // Starts far above any real distance, so the first frame's value replaces it.
        float closest = 1e9f;
        for (int frame = 0; frame < 60 * 20; ++frame) {
            const glm::vec3 to = At(w, "Deer") - player->position();
            const float d = Flat(to, {});
            closest = std::min(closest, d);
            // Stops at contact, before the direction to the deer could shrink to nothing and fail
            // to normalize. A stalk stops at 9.5, which already meets its goal of less than 10.
            if (d < 1.5f || (c.stalk && d < 9.5f)) break;
            // The player is moved by hand, straight towards where the deer is now: 11 / 60 is
            // about 0.18 units per frame in a run, 3 / 60 is 0.05 in a stalk.
            player->SetPosition(player->position() +
                                glm::normalize(glm::vec3(to.x, 0.f, to.z)) * speed * float(kDt));
            w.Step(1, kDt);
        }
        game::PlayerInputControllerC::stalking = false;
        if (c.within) {
            EXPECT_LT(closest, c.closest);
        } else {
            EXPECT_GT(closest, c.closest);
        }
    }
}

TEST(WildAnimalTest, APackSpreadsRoundItsTargetAndStrikesFromDifferentSides) {
    for (const bool flank : {true, false}) {
        SCOPED_TRACE(flank ? "a pack" : "lone hunters");
        wktest::World w;
        json objects = {FlatGround(), Character("Player", "Player", {0, 0, 0}, 100000)};
        // The wolves start 8 units to one side and 1 apart, so as seen from the player they are
        // only about 14 degrees apart. A wide spread must come from how they approach.
        for (int k = 0; k < 3; ++k)
            objects.push_back(Predator("Wolf" + std::to_string(k), {-8.f, 0.f, static_cast<float>(k) - 1.f},
                                       {{"flank", flank}}));
        ASSERT_TRUE(w.Load({{"objects", objects}}));
        // The side (degrees round the player) each wolf first strikes from.
        std::vector<float> sides;
        bool struck[3] = {};
        for (int frame = 0; frame < 60 * 8 && sides.size() < 3; ++frame) {
            w.Step(1, kDt);
            for (int k = 0; k < 3; ++k) {
                const std::string name = "Wolf" + std::to_string(k);
                // Records a wolf only once, at the start of its first strike, so a fast wolf
                // cannot fill the list with repeated entries.
                if (struck[k] || !w.Get<game::AIsetC>(name)->attacking) continue;
                struck[k] = true;
                const glm::vec3 at = At(w, name) - At(w, "Player");
                sides.push_back(glm::degrees(std::atan2(at.x, at.z)));
            }
        }
        ASSERT_EQ(sides.size(), 3u);
        // Angles are compared the short way round: 170 and -170 differ by 340, which
        // std::remainder turns into -20, so they count as 20 degrees apart.
        float widest = 0.f;
        for (float a : sides)
            for (float b : sides) widest = std::max(widest, std::abs(std::remainder(a - b, 360.f)));
        if (flank) {
            // Over 90 degrees shows that the pack has spread round the player, while lone hunters,
            // all coming from the same side, stay within 60.
            EXPECT_GT(widest, 90.f);
        } else {
            EXPECT_LT(widest, 60.f);
        }
    }
}
