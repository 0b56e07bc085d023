// World triggers through the frame loop: a sleeping group woken by the player, carcass
// removal, the teleporter and the cut-scene actors.
#include <gtest/gtest.h>

#include <set>

#include "combat/GlobalConditionC.h"
#include "combat/StatusC.h"
#include "creatures/ActivateOnCollision.h"
#include "creatures/ActiveEnemyAfterTime.h"
#include "creatures/AnimalWorld.h"
#include "creatures/DestroyObjectC.h"
#include "platform/core/SceneManager.h"
#include "platform/physics/Rigidbody.h"
#include "support/World.h"

using nlohmann::json;

namespace {

constexpr double kDt = 1.0 / 60.0;

// An unknown or destroyed path gives false as well, so a false result does not tell a sleeping
// object from a missing one.
bool Active(const wktest::World& w, const std::string& path) {
    const engine::SceneObject* o = w.Find(path);
    return o && o->activeInHierarchy();
}

// Wolves are numbered from 1, so n is both the number of wolves and the last index tried.
int Awake(const wktest::World& w, int n) {
    int k = 0;
    for (int i = 1; i <= n; ++i)
        if (Active(w, "Den/Wolf" + std::to_string(i))) ++k;
    return k;
}

// Runs no frame itself: the triggers notice the move in the Step that follows. The name must
// exist, as the result of Find is not checked.
void Put(wktest::World& w, const std::string& name, glm::vec3 p) {
    w.Find(name)->transform()->SetPosition(p);
}

}  // namespace

// Walks the player in and out twelve times, since the size of the woken group may differ from one
// entry to the next and has to be checked on each.
TEST(WorldTriggerTest, AGroupWakesOncePerEntryNeverWhollyAndSleepsOncePerExit) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("tests/AnimalsFixture"));
    w.Step(2, kDt);
    auto* trigger = w.Get<game::ActivateOnCollision>("Den");
    ASSERT_EQ(Awake(w, 4), 0);
    std::set<int> sizes;
    for (int entry = 0; entry < 12; ++entry) {
        Put(w, "Player", {-30, 0.1f, 22});  // inside the 12 m sphere
        w.Step(2, kDt);
        const int woken = Awake(w, 4);
        // x holds the size of the group last woken, and the wolves awake in the scene must agree
        // with it.
        EXPECT_EQ(woken, trigger->x);
        EXPECT_GE(woken, 1);
        EXPECT_LE(woken, 3);
        for (int k = 1; k <= woken; ++k)
            EXPECT_TRUE(Active(w, "Den/Wolf" + std::to_string(k)));  // from the start
        sizes.insert(woken);
        w.Run(0.5, kDt);  // staying inside wakes no more
        EXPECT_EQ(trigger->x, woken);
        // This spot is about 52 m from the last one. A sphere of 12 m radius is 24 m across, so
        // the player must now be outside it.
        Put(w, "Player", {0, 0.1f, -20});
        w.Step(2, kDt);
        EXPECT_EQ(Awake(w, 4), 0);
    }
    // A fixed group size would pass the range checks above, so at least two different sizes are
    // required over the twelve entries.
    EXPECT_GT(sizes.size(), 1u);
}

TEST(WorldTriggerTest, ACarcassGoesAfterItsDelayAndEatingRestartsTheCountdown) {
    struct Case {
        const char* what;
        const char* tag;
        bool body;
        double gone;  // seconds after the countdown starts
    };
    // With a duration of 3 s, the tagged body goes after 3 + 5 = 8 s and the untagged one after 2
    // × 3 = 6 s.
    for (const Case& c : {Case{"carcass drops for 5 s", "DeathBody", true, 3.0 + 5.0},
                          Case{"not a carcass: twice the duration", "Untagged", false, 6.0}}) {
        SCOPED_TRACE(c.what);
        wktest::World w;
        json comps = {{{"type", "BoxCollider"}, {"isTrigger", true}},
                      {{"type", "DestroyObjectC"}, {"duration", 3.0}}};
        // The body starts kinematic, so finding it non-kinematic later proves that the drop
        // switched it.
        if (c.body) comps.push_back({{"type", "Rigidbody"}, {"useGravity", false}, {"isKinematic", true}});
        ASSERT_TRUE(w.Load(
            {{"objects",
              {wktest::FlatGround(),
               {{"name", "Body"}, {"tag", c.tag}, {"position", {0, 0.5, 0}}, {"components", comps}}}}}));
        // The removal is bracketed by 0.1 s on each side: a carcass is still there at 7.9 s and
        // gone at 8.1 s.
        w.Run(c.gone - 0.1, kDt);
        ASSERT_NE(w.Find("Body"), nullptr);
        if (c.body) {
            EXPECT_FALSE(w.Get<engine::Rigidbody>("Body")->isKinematic);
        }
        w.Run(0.2, kDt);
        EXPECT_EQ(w.Find("Body"), nullptr);
    }
    // This carcass has no Rigidbody, so its countdown is 3 + 3 s instead of 3 + 5 s.
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {{{"name", "Body"},
                           {"tag", "DeathBody"},
                           {"components", {{{"type", "DestroyObjectC"}, {"duration", 3.0}}}}}}}}));
    w.Run(2.0, kDt);
    auto* rot = w.Get<game::DestroyObjectC>("Body");
    rot->DestroyEnemy(false);  // a meal begins
    // By now 7 s have passed, more than the 6 s an undisturbed countdown would take, so the
    // carcass survives only because the meal stopped it.
    w.Run(5.0, kDt);
    ASSERT_NE(w.Find("Body"), nullptr);
    rot->DestroyEnemy(true);  // and ends: three more seconds, then three more without a body to drop
    // Counted from the end of the meal, 5.9 s falls just short of the full 6 s and the next 0.2 s
    // passes it. The 2 s spent before the meal do not count.
    w.Run(5.9, kDt);
    EXPECT_NE(w.Find("Body"), nullptr);
    w.Run(0.2, kDt);
    EXPECT_EQ(w.Find("Body"), nullptr);
}

TEST(WorldTriggerTest, ATeleporterRefusingMountsIsIgnoredWhileThePlayerIsFrozen) {
    wktest::World w;
    ASSERT_TRUE(w.LoadScene("tests/AnimalsFixture"));
    w.Step(2, kDt);
    game::GlobalConditionC::freezePlayer = true;
    Put(w, "Player", {0, 0.1f, -40});
    w.Step(3, kDt);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "tests/AnimalsFixture");
    // The player backs off before the freeze ends, so that the next move to z -40 is a new entry
    // and not a longer stay. The flag is static and has to be cleared by hand.
    Put(w, "Player", {0, 0.1f, -30});
    w.Step(2, kDt);
    game::GlobalConditionC::freezePlayer = false;
    Put(w, "Player", {0, 0.1f, -40});
    w.Step(3, kDt);
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Level1");
    // Looked up afresh, because the active scene has changed and the player has to be found in the
    // new one.
    auto* player = w.Find("Player");
    ASSERT_NE(player, nullptr);
    EXPECT_EQ(player->GetComponent<game::StatusC>()->spawnPointName, "PlayerSpawn1");
}

// The director gets no timings in its JSON, so the waits below rest on the component's defaults:
// nobody at 1.9 s, one actor at 2.1 s and the whole cast by 6.1 s.
TEST(WorldTriggerTest, CutSceneActorsComeInOneByOneUntilAPickIsAlreadyAwake) {
    wktest::World w;
    json actors = json::array();
    for (int k = 0; k < 3; ++k) actors.push_back({{"name", "Actor" + std::to_string(k)}, {"active", false}});
    json director = {{"name", "Director"},
                     {"components",
                      {{{"type", "ActiveEnemyAfterTime"},
                        {"Enemy", {{{"ref", "Actor0"}}, {{"ref", "Actor1"}}, {{"ref", "Actor2"}}}}}}}};
    actors.push_back(director);
    ASSERT_TRUE(w.Load({{"objects", actors}}));
    auto awake = [&] {
        int n = 0;
        for (int k = 0; k < 3; ++k) n += Active(w, "Actor" + std::to_string(k)) ? 1 : 0;
        return n;
    };
    w.Run(1.9, kDt);
    EXPECT_EQ(awake(), 0);
    w.Run(0.2, kDt);
    EXPECT_EQ(awake(), 1);
    w.Run(4.0, kDt);
    EXPECT_EQ(awake(), 3);
    // No frame runs before the next check, so the actors must be switched off within the call
    // itself.
    w.Get<game::ActiveEnemyAfterTime>("Director")->DeactivateAll();
    EXPECT_EQ(awake(), 0);
}
