// The player's two animation variants and the upper-body mix.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/AttackTriggerC.h"
#include "combat/CharacterMotorC.h"
#include "combat/GlobalConditionC.h"
#include "combat/PlayerAnimationC.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "combat/UpperBodyAnimationMixC.h"
#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/input/Input.h"
#include "support/Cases.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// Runs a small player body on flat ground and checks what the two animation components make of
// stick, buttons and attack state. The JSON builders share one base body and add either an
// animator with a controller or a clip player with named clips. Input goes in through axis and
// button sources, the world is stepped so that it eases in and reaches the components, and the
// result is read from animator parameters or clip states. The closing test uses a bare model
// instead and looks at which bones a mixed clip moves.
constexpr double kDt = 0.02;
// Presses and releases have to carry the same source id, or a release would not end the press it
// belongs to.
constexpr std::uint64_t kSrc = 7003;

// The box is 1 high and centred at -0.5, so its top lies at exactly 0, just under the body's start
// at 0.02.
json Ground() {
    return {{"name", "Ground"},
            {"position", {0, -0.5, 0}},
            {"components", {{{"type", "BoxCollider"}, {"size", {100, 1, 100}}}}}};
}

json Body(json comps) {
    json base = {{{"type", "CharacterController"}, {"height", 1.2}, {"radius", 0.4}, {"center", {0, 0.6, 0}}},
                 {{"type", "CharacterMotorC"}},
                 {{"type", "AttackTriggerC"}},
                 {{"type", "StatusC"}, {"maxMana", 50}, {"mana", 50.0}}};
    // The animation component goes in after the attack controller, motor and status that all
    // variants share.
    for (auto& c : comps) base.push_back(c);
    return {{"name", "Player"}, {"tag", "Player"}, {"position", {0, 0.02, 0}}, {"components", base}};
}

json MecanimPlayer() {
    // No transition leads into the jump state, so it can be reached only by being played directly;
    // it leaves for idle by itself when the clip ends. Nor does any transition depend on the
    // parameters, so tests can read them without the state changing under them.
    json controller = {
        {"parameters",
         {{{"name", "horizontal"}, {"type", "Float"}},
          {{"name", "vertical"}, {"type", "Float"}},
          {{"name", "hurt"}, {"type", "Bool"}},
          {{"name", "isRunning"}, {"type", "Bool"}},
          {{"name", "weaponType"}, {"type", "Int"}}}},
        {"states",
         {{{"name", "idle"}, {"clip", "Idle"}, {"length", 1.0}, {"loop", true}},
          {{"name", "jump"}, {"clip", "Jump"}, {"length", 0.8}}}},
        {"transitions", {{{"from", "jump"}, {"to", "idle"}, {"exitTime", 1.0}, {"duration", 0.1}}}},
        {"defaultState", "idle"}};
    return Body({{{"type", "Animator"}, {"controller", controller}}, {{"type", "PlayerMecanimAnimationC"}}});
}

struct Axes {
    float h, v;
};
// The values stay in force until the next call. The axes ease towards them, so tests run for a
// while before they read a result.
void Hold(Axes a) {
    engine::Input::SetAxisSource(kSrc, "Horizontal", a.h);
    engine::Input::SetAxisSource(kSrc, "Vertical", a.v);
}

// Exactly one of the two flags is set in each case, so each lock has to work without the other.
struct LockCase {
    const char* what;
    bool casting, flinch;
};
void PrintTo(const LockCase& c, std::ostream* os) {
    *os << c.what;
}

class AnimatorLocks : public ::testing::TestWithParam<LockCase> {};

TEST_P(AnimatorLocks, AttackOrFlinchKeepsTheSteeringValuesAndBlocksTheJump) {
    const LockCase& c = GetParam();
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {Ground(), MecanimPlayer()}}}));
    auto* anim = w.Get<engine::Animator>("Player");
    auto* attack = w.Get<game::AttackTriggerC>("Player");
    Hold({1.f, 1.f});
    // Half a second is enough for the axes to reach full deflection; the locked part needs a known
    // value to hold on to.
    w.Run(0.5, kDt);
    ASSERT_FLOAT_EQ(anim->GetFloat("horizontal"), 1.f);
    ASSERT_FLOAT_EQ(anim->GetFloat("vertical"), 1.f);

    attack->isCasting = c.casting;
    attack->flinch = c.flinch;
    // The stick is thrown fully the other way while locked, so a parameter that still reads 1 was
    // kept and did not just happen to match.
    Hold({-1.f, -1.f});
    engine::Input::PressButton(kSrc, "Jump");
    w.Run(0.5, kDt);
    // Jump is let go before the locks are lifted, so the press cannot start a jump afterwards.
    engine::Input::ReleaseButton(kSrc, "Jump");
    EXPECT_FLOAT_EQ(anim->GetFloat("horizontal"), 1.f);
    EXPECT_FLOAT_EQ(anim->GetFloat("vertical"), 1.f);
    // The hurt flag follows flinching alone: true in that case, false while attacking.
    EXPECT_EQ(anim->GetBool("hurt"), c.flinch);
    EXPECT_FALSE(anim->GetCurrentAnimatorStateInfo().IsName("jump"));

    attack->isCasting = false;
    attack->flinch = false;
    // Once free, the parameters take up the stick's present value again, -1, without a fresh
    // press.
    w.Run(1.0, kDt);
    EXPECT_FALSE(anim->GetBool("hurt"));
    EXPECT_FLOAT_EQ(anim->GetFloat("vertical"), -1.f);
}

INSTANTIATE_TEST_SUITE_P(Table, AnimatorLocks,
                         ::testing::Values(LockCase{"attacking", true, false},
                                           LockCase{"flinching", false, true}),
                         wktest::NameByWhat());

TEST(MecanimAnimationTest, AirborneParametersAreNotUpdated) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {Ground(), MecanimPlayer()}}}));
    auto* anim = w.Get<engine::Animator>("Player");
    Hold({0.f, 1.f});
    w.Run(0.5, kDt);
    ASSERT_FLOAT_EQ(anim->GetFloat("vertical"), 1.f);

    // Hanging in the air.
    w.Find("Player")->transform()->SetPosition({0.f, 3.f, 0.f});
    // Without this the body would fall and land during the half second, and the parameters would
    // be updated again.
    w.Get<game::CharacterMotorC>("Player")->freezeGravity = true;
    Hold({0.5f, -1.f});
    w.Run(0.5, kDt);
    // Both values are still those from the ground, 1 and 0, although the stick now says -1 and
    // 0.5.
    EXPECT_FLOAT_EQ(anim->GetFloat("vertical"), 1.f);
    EXPECT_FLOAT_EQ(anim->GetFloat("horizontal"), 0.f);

    w.Get<game::CharacterMotorC>("Player")->freezeGravity = false;
    // Leaves time to fall the 3 units, land and pick up the held stick.
    w.Run(1.5, kDt);
    EXPECT_FLOAT_EQ(anim->GetFloat("vertical"), -1.f);
    EXPECT_FLOAT_EQ(anim->GetFloat("horizontal"), 0.5f);
}

TEST(MecanimAnimationTest, HeldJumpPlaysTheJumpStateOnceInsteadOfRestartingIt) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {Ground(), MecanimPlayer()}}}));
    auto* anim = w.Get<engine::Animator>("Player");
    // Lets the body settle on the ground first, since a jump needs footing.
    w.Step(2, kDt);
    engine::Input::PressButton(kSrc, "Jump");
    w.Step(10, kDt);
    engine::Input::ReleaseButton(kSrc, "Jump");
    ASSERT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("jump"));
    // Nine frames of 0.02 s in a clip of 0.8 s give 0.225. A state restarted on every held frame
    // would stay near zero, well outside the tolerance of 0.05.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 9 * kDt / 0.8, 0.05);
}

TEST(MecanimAnimationTest, RunOrWalkDrivesTheAnimatorsRunFlag) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {Ground(), MecanimPlayer()}}}));
    w.Step(1, kDt);
    auto* anim = w.Get<engine::Animator>("Player");
    auto* mecanim = w.Get<game::PlayerMecanimAnimationC>("Player");
    // The scene does not set this; the animator variant tells the attack controller which kind of
    // animation is in use, and the clip variant below leaves it false.
    EXPECT_TRUE(w.Get<game::AttackTriggerC>("Player")->useMecanim);
    // One method serves both ways: each call flips the flag.
    mecanim->RunOrWalk();
    EXPECT_TRUE(anim->GetBool("isRunning"));
    mecanim->RunOrWalk();
    EXPECT_FALSE(anim->GetBool("isRunning"));
}

json ClipPlayerBody() {
    json clips = json::array();
    for (const char* n : {"Idle", "Run", "Right", "Left", "Back", "Hurt"})
        clips.push_back({{"name", n}, {"length", 1.0}, {"wrapMode", "Loop"}});
    // The two buttons are referred to by name, so a scene using this body must contain objects
    // called RunBtn and WalkBtn.
    return Body({{{"type", "ClipPlayer"}, {"clips", clips}, {"clip", "Idle"}},
                 {{"type", "PlayerAnimationC"},
                  {"idle", "Idle"},
                  {"run", "Run"},
                  {"right", "Right"},
                  {"left", "Left"},
                  {"back", "Back"},
                  {"hurt", "Hurt"},
                  {"runMaxAnimationSpeed", 1.2},
                  {"backMaxAnimationSpeed", 0.8},
                  {"runBtn", {{"ref", "RunBtn"}}},
                  {"walkBtn", {{"ref", "WalkBtn"}}}}});
}

struct ClipCase {
    float h, v;
    bool frozen;
    const char* clip;
};
void PrintTo(const ClipCase& c, std::ostream* os) {
    *os << "stick " << c.h << "," << c.v << (c.frozen ? " frozen" : "") << " plays " << c.clip;
}

class ClipChoice : public ::testing::TestWithParam<ClipCase> {};

TEST_P(ClipChoice, SteeringBeforeForwardBeforeBack) {
    const ClipCase& c = GetParam();
    wktest::World w;
    ASSERT_TRUE(
        w.Load({{"objects", {Ground(), ClipPlayerBody(), {{"name", "RunBtn"}}, {{"name", "WalkBtn"}}}}}));
    w.Step(1, kDt);
    Hold({c.h, c.v});
    // A static flag that outlives the world, so each case writes it, false included, and none
    // inherits it from the case before.
    game::GlobalConditionC::freezePlayer = c.frozen;
    // One second covers both the easing of the axes and the blend between clips; only then has the
    // chosen clip's weight reached 1.
    w.Run(1.0, kDt);
    auto* clips = w.Get<engine::ClipPlayer>("Player");
    EXPECT_TRUE(clips->IsPlaying(c.clip)) << c.clip;
    EXPECT_FLOAT_EQ(clips->state(c.clip)->weight, 1.f);
}

// Sideways wins even against full forward, as 0.5 and 1 play Right. A deflection of 0.05 counts as
// none on either axis, so it neither steers nor starts a run. When frozen, a full stick still
// gives Idle.
INSTANTIATE_TEST_SUITE_P(
    Table, ClipChoice,
    ::testing::Values(ClipCase{0.5f, 1.f, false, "Right"}, ClipCase{-0.5f, 1.f, false, "Left"},
                      ClipCase{0.05f, 1.f, false, "Run"}, ClipCase{0.f, -1.f, false, "Back"},
                      ClipCase{0.f, 0.05f, false, "Idle"}, ClipCase{1.f, 1.f, true, "Idle"}),
    wktest::NameByPrint());

TEST(ClipAnimationTest, StartUpSpeedsAndTheRunAndWalkButtons) {
    wktest::World w;
    ASSERT_TRUE(
        w.Load({{"objects", {Ground(), ClipPlayerBody(), {{"name", "RunBtn"}}, {{"name", "WalkBtn"}}}}}));
    w.Step(1, kDt);
    auto* clips = w.Get<engine::ClipPlayer>("Player");
    auto* anim = w.Get<game::PlayerAnimationC>("Player");
    EXPECT_FALSE(w.Get<game::AttackTriggerC>("Player")->useMecanim);
    EXPECT_FLOAT_EQ(clips->state("Run")->speed, 1.2f);
    // The side clips have no speed of their own in the scene and take the one for running.
    EXPECT_FLOAT_EQ(clips->state("Left")->speed, 1.2f);
    EXPECT_FLOAT_EQ(clips->state("Back")->speed, 0.8f);
    EXPECT_EQ(clips->state("Hurt")->layer, 5);

    anim->runBtnPressed();
    EXPECT_TRUE(game::PlayerAnimationC::isRunning);
    // The buttons set fixed speeds, 2.5 for running and 1.5 for walking, so after the first press
    // the 1.2 from the scene is not restored.
    EXPECT_FLOAT_EQ(clips->state("Right")->speed, 2.5f);
    // Each press hides its own button and shows the other, so only the switch that makes sense is
    // on screen.
    EXPECT_FALSE(w.Find("RunBtn")->activeSelf());
    EXPECT_TRUE(w.Find("WalkBtn")->activeSelf());

    anim->walkBtnPressed();
    EXPECT_FALSE(game::PlayerAnimationC::isRunning);
    EXPECT_FLOAT_EQ(clips->state("Run")->speed, 1.5f);
    EXPECT_TRUE(w.Find("RunBtn")->activeSelf());
    EXPECT_FALSE(w.Find("WalkBtn")->activeSelf());
}

TEST(UpperBodyMixTest, ListedClipsUpToTheFirstEmptyOneMoveOnlyTheUpperBody) {
    wktest::World w;
    json clips = json::array();
    for (const char* n : {"Walk", "Bite", "Claw"}) clips.push_back({{"name", n}, {"length", 1.0}});
    json model = {
        {"name", "Model"},
        {"components", {{{"type", "ClipPlayer"}, {"clips", clips}}}},
        {"children", {{{"name", "Spine"}, {"children", {{{"name", "Chest"}}}}}, {{"name", "Hips"}}}}};
    // The mixing component sits on the body but the clips are on its child, so it has to reach
    // them through the status's model.
    json body = {{"name", "Body"},
                 {"components",
                  {{{"type", "StatusC"}, {"mainModel", {{"ref", "Body/Model"}}}},
                   {{"type", "UpperBodyAnimationMixC"},
                    {"upperBody", {{"ref", "Body/Model/Spine"}}},
                    {"animationFile", {"Bite", "", "Claw"}}}}},
                 {"children", {model}}};
    ASSERT_TRUE(w.Load({{"objects", {body}}}));
    w.Step(1, kDt);
    auto* player = w.Get<engine::ClipPlayer>("Body/Model");
    // Paths start below the model. Chest is not named in the scene's setting; it is included
    // because it hangs under Spine.
    EXPECT_TRUE(player->state("Bite")->Affects("Spine/Chest"));
    EXPECT_FALSE(player->state("Bite")->Affects("Hips"));
    // Claw comes after the point where the list ends, so it gets no mixing and, like Walk, still
    // moves the whole body.
    EXPECT_TRUE(player->state("Claw")->mixingTransforms().empty());
    EXPECT_TRUE(player->state("Walk")->Affects("Hips"));
}

}  // namespace
