// The obstruction probes in front of the player animal.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/AttackTriggerC.h"
#include "combat/CharacterMotorC.h"
#include "creatures/ObstructionDetector.h"
#include "platform/input/Input.h"
#include "support/World.h"

using nlohmann::json;

namespace {

constexpr double kDt = 0.02;
// The push and the release both go in under this one id, so the release replaces the push. The
// check in the first test that the axis reads 0 depends on that.
constexpr std::uint64_t kSrc = 7004;

// The obstacle's box is 1 deep around z = 1.5, so its near face stands at z = 1 and the probes, at
// z = 0.5, are 0.5 short of it. The player's capsule has radius 0.4 and ends behind the probes,
// clear of the box. Just the tag varies between calls, so a different outcome comes from the tag
// and not from the geometry.
json Scene(const std::string& obstacleTag) {
    // The last test finds this object as ObstructionPointsParent, not under the name given here,
    // so its lookup also shows that the object was renamed by then.
    json probes = {{"name", "Probes"},
                   {"components", {{{"type", "ObstructionDetector"}, {"obstacleTags", {"Rock", "Tree"}}}}},
                   {"children",
                    {{{"name", "Left"}, {"position", {-0.3, 0.5, 0.5}}},
                     {{"name", "Right"}, {"position", {0.3, 0.5, 0.5}}}}}};
    json player = {
        {"name", "Player"},
        {"tag", "Player"},
        {"position", {0, 0.02, 0}},
        {"components",
         {{{"type", "CharacterController"}, {"height", 1.2}, {"radius", 0.4}, {"center", {0, 0.6, 0}}},
          {{"type", "CharacterMotorC"}},
          {{"type", "AttackTriggerC"}}}},
        {"children", {probes}}};
    json ground = {{"name", "Ground"},
                   {"position", {0, -0.5, 0}},
                   {"components", {{{"type", "BoxCollider"}, {"size", {50, 1, 50}}}}}};
    json obstacle = {{"name", "Obstacle"},
                     {"tag", obstacleTag},
                     {"position", {0, 1, 1.5}},
                     {"components", {{{"type", "BoxCollider"}, {"size", {4, 2, 1}}}}}};
    return {{"objects", {ground, player, obstacle}}};
}

void Stick(float v) {
    engine::Input::SetAxisSource(kSrc, "Vertical", v);
}

TEST(ObstructionDetectorTest, BlockedStaysBlockedWhenTheStickIsReleasedAndBackwardsFreesAtOnce) {
    wktest::World w;
    ASSERT_TRUE(w.Load(Scene("Rock")));
    auto* motor = w.Get<game::CharacterMotorC>("Player");
    w.Step(1, kDt);
    Stick(1.f);
    w.Step(1, kDt);
    EXPECT_FALSE(motor->canControl);
    Stick(0.f);
    // A full second is 50 steps of 0.02, so a release that freed the player after some delay would
    // show up too.
    w.Run(1.0, kDt);
    // Without this check, a lingering push on the axis could be what keeps the player blocked.
    ASSERT_FLOAT_EQ(engine::Input::GetAxis("Vertical"), 0.f);
    EXPECT_FALSE(motor->canControl);
    Stick(-1.f);
    w.Step(1, kDt);
    EXPECT_TRUE(motor->canControl);
}

TEST(ObstructionDetectorTest, OtherTagsDoNotBlockAndAttacksNeverChangeControl) {
    {
        // This world has its own scope, so it is gone before the second one is loaded.
        wktest::World w;
        ASSERT_TRUE(w.Load(Scene("Untagged")));
        Stick(1.f);
        w.Step(3, kDt);
        EXPECT_TRUE(w.Get<game::CharacterMotorC>("Player")->canControl);
    }
    wktest::World w;
    ASSERT_TRUE(w.Load(Scene("Tree")));
    auto* motor = w.Get<game::CharacterMotorC>("Player");
    // Trees are among the detector's obstacle tags, so without the attack this push would be
    // expected to block. The flag stays set to the end of the test.
    w.Get<game::AttackTriggerC>("Player")->isAttacking = true;
    Stick(1.f);
    w.Step(3, kDt);
    EXPECT_TRUE(motor->canControl);
    motor->canControl = false;  // as an immobile attack leaves it
    // Pulling back returns control in the first test. During an attack it must leave the value
    // alone, or the player could walk out of an immobile attack.
    Stick(-1.f);
    w.Step(3, kDt);
    EXPECT_FALSE(motor->canControl);
}

TEST(ObstructionDetectorTest, EveryEnablingAddsTheProbesAgain) {
    wktest::World w;
    ASSERT_TRUE(w.Load(Scene("Rock")));
    engine::SceneObject* probes = w.Find("Player/ObstructionPointsParent");
    ASSERT_NE(probes, nullptr);
    auto* detector = probes->GetComponent<game::ObstructionDetector>();
    EXPECT_EQ(detector->detectionPoints.size(), 2u);
    EXPECT_EQ(detector->Controller.get(), w.Get<game::CharacterMotorC>("Player"));
    // Switching off and on appends the two children again without emptying the list first: 2 + 2 =
    // 4 entries, duplicates included.
    probes->SetActive(false);
    probes->SetActive(true);
    EXPECT_EQ(detector->detectionPoints.size(), 4u);
    // The stick value is passed in, so no frame has to run. From the same spot a push is blocked,
    // while rest and a pull are not.
    EXPECT_TRUE(detector->isBiengObstructed(1.f));
    EXPECT_FALSE(detector->isBiengObstructed(0.f));
    EXPECT_FALSE(detector->isBiengObstructed(-1.f));
}

}  // namespace
