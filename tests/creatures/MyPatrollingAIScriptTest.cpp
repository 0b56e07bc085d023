// The stand-alone wanderer: its stand/walk cycle and what makes it turn.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/GlobalConditionC.h"
#include "creatures/MyPatrollingAIScript.h"
#include "support/Cases.h"
#include "support/World.h"

using nlohmann::json;

namespace {

constexpr double kDt = 0.02;

// Heading in degrees about the vertical axis. At 0 the wanderer faces +z, which is where the Bumps
// test puts its obstacle.
float Yaw(const engine::SceneObject* o) {
    return o->transform()->eulerAngles().y;
}

struct BumpCase {
    const char* what;
    const char* name;
    int layer;
    bool turns;
};
// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// BumpCase. Failures then show the row's label.
void PrintTo(const BumpCase& c, std::ostream* os) {
    *os << c.what;
}

class Bumps : public ::testing::TestWithParam<BumpCase> {};

TEST_P(Bumps, OnlyTerrainOnTheDefaultLayerIsGround) {
    const BumpCase& c = GetParam();
    wktest::World w;
    // Starting in state 1 with a moveDuration of 100 s keeps the stand/walk cycle out of the test,
    // so that only a bump can turn the wanderer.
    json wanderer = {
        {"name", "Wanderer"},
        {"components",
         {{{"type", "CharacterController"}, {"height", 1.0}, {"radius", 0.4}, {"center", {0, 0.5, 0}}},
          {{"type", "MyPatrollingAIScript"}, {"state", 1}, {"moveDuration", 100.0}}}}};
    // The box is 1 deep and centred at z = 3, so its near face is at 2.5. With a radius of 0.4 the
    // wanderer touches it at z = 2.1, after about 0.53 s at 4 units per second.
    json obstacle = {{"name", c.name},
                     {"layer", c.layer},
                     {"position", {0, 0.5, 3}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {10, 2, 1}}}}}};
    ASSERT_TRUE(w.Load({{"objects", {wanderer, obstacle}}}));
    w.Run(1.5, kDt);  // contact after about 0.5 s
    auto* ai = w.Get<game::MyPatrollingAIScript>("Wanderer");
    EXPECT_EQ(ai->state, 1);
    if (c.turns) {
        // A turn restarts wait: contact at about 0.53 s leaves roughly 1 s on it at the end,
        // against the full 1.5 s when nothing turned.
        EXPECT_LT(ai->wait, 1.2f);
        EXPECT_GE(Yaw(w.Find("Wanderer")), 45.f);
        EXPECT_LE(Yaw(w.Find("Wanderer")), 134.f);
    } else {
        EXPECT_NEAR(ai->wait, 1.5f, 0.03f);
        EXPECT_NEAR(Yaw(w.Find("Wanderer")), 0.f, 1e-3f);
    }
}

// The second row changes only the layer and the third only the name, so a rule that tested just
// one of the two would fail a row.
INSTANTIATE_TEST_SUITE_P(Table, Bumps,
                         ::testing::Values(BumpCase{"terrain_default_layer", "Terrain_01", 0, false},
                                           BumpCase{"terrain_other_layer", "Terrain_01", 8, true},
                                           BumpCase{"rock_default_layer", "Rock", 0, true}),
                         wktest::NameByWhat());

TEST(WandererTest, StandsThenWalksAheadOnANewHeadingThenStandsAndHoldsStillWhenFrozen) {
    wktest::World w;
    json wanderer = {{"name", "Wanderer"},
                     {"components",
                      {{{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                       {{"type", "SphereCollider"}, {"radius", 0.3}},
                       {{"type", "MyPatrollingAIScript"}}}}};
    ASSERT_TRUE(w.Load({{"objects", {wanderer}}}));
    auto* ai = w.Get<game::MyPatrollingAIScript>("Wanderer");
    engine::Transform* tr = w.Find("Wanderer")->transform();
    w.Run(1.9, kDt);
    EXPECT_EQ(ai->state, 0);
    EXPECT_NEAR(glm::length(tr->position()), 0.f, 1e-4f);

    // The two runs bracket the change from standing to walking: still standing at 1.9 s, walking
    // at 2.1 s.
    w.Run(0.2, kDt);
    ASSERT_EQ(ai->state, 1);
    EXPECT_GE(Yaw(w.Find("Wanderer")), 45.f);
    EXPECT_LE(Yaw(w.Find("Wanderer")), 134.f);
    w.Run(2.0, kDt);
    EXPECT_NEAR(glm::length(tr->position()), 8.f, 0.5f);  // 4 units per second
    // Any heading from 45 to 134 degrees has a positive sine, so walking ahead must increase x.
    EXPECT_GT(tr->position().x, 0.f);

    w.Run(1.2, kDt);
    EXPECT_EQ(ai->state, 0);

    game::GlobalConditionC::freezeAll = true;
    // The freeze outlasts the two-second stand, so a timer that ran on would have started a walk.
    // A wait of 0 shows that none of the frozen time was counted.
    w.Run(3.0, kDt);
    EXPECT_EQ(ai->state, 0);
    EXPECT_FLOAT_EQ(ai->wait, 0.f);
}

}  // namespace
