// The player's movement: input controller, motor, double jump and the stamina rule,
// through the real frame loop on flat ground.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "combat/CharacterMotorC.h"
#include "combat/PlayerInputControllerC.h"
#include "combat/PlayerMecanimAnimationC.h"
#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "support/Cases.h"
#include "support/World.h"

using nlohmann::json;

namespace {

constexpr double kDt = 0.02;  // one physics step per frame
// Input is registered under this source id, so a press and its release must name the same id.
constexpr std::uint64_t kSrc = 7001;

// Counts the motor's messages.
class MotorListener : public engine::Behaviour {
  public:
    // Counting starts when the scene loads, so the settling frames in Rig are included. A test
    // that expects one landing therefore also shows that the 0.02 drop at the start sends no
    // OnLand.
    int jumps = 0, falls = 0, lands = 0, landingAnims = 0;
    void OnJump() { ++jumps; }
    void OnFall() { ++falls; }
    void OnLand() { ++lands; }
    void PlayLandingAnim() { ++landingAnims; }
    static void Reflect(engine::TypeInfo<MotorListener>& t) {
        t.op("OnJump", &MotorListener::OnJump)
            .op("OnFall", &MotorListener::OnFall)
            .op("OnLand", &MotorListener::OnLand)
            .op("PlayLandingAnim", &MotorListener::PlayLandingAnim);
    }
};
ENGINE_COMPONENT(MotorListener);

// y is the height of the walkable surface, not the centre of the box: the box is 1 thick and
// centred at y - 0.5, so Ground() has its top at 0.
json Ground(float y = 0.f) {
    return {{"name", "Ground"},
            {"position", {0, y - 0.5f, 0}},
            {"components", {{{"type", "BoxCollider"}, {"size", {400, 1, 400}}}}}};
}

// Both arguments are taken by value, so setting the type here does not change the caller's JSON.
// Fields in motor become settings of the CharacterMotorC, and entries in extra follow the six
// standard components. The feet start 0.02 above a surface at 0, which Rig's settling steps take
// up.
json Player(json motor = json::object(), json extra = json::array()) {
    motor["type"] = "CharacterMotorC";
    json comps = {
        {{"type", "CharacterController"}, {"height", 1.2}, {"radius", 0.4}, {"center", {0, 0.6, 0}}},
        motor,
        {{"type", "PlayerInputControllerC"}, {"doubleJump", true}},
        {{"type", "StatusC"}, {"maxMana", 50}, {"mana", 50.0}},
        {{"type", "PlayerMecanimAnimationC"}},
        {{"type", "MotorListener"}}};
    for (auto& c : extra) comps.push_back(c);
    return {{"name", "Player"}, {"tag", "Player"}, {"position", {0, 0.02, 0}}, {"components", comps}};
}

// Owns the world and keeps raw pointers into it, so they are valid only while w lives and the
// player has not been destroyed. A test that wants another starting place must edit the JSON
// before building the Rig, since construction already runs frames.
struct Rig {
    wktest::World w;
    engine::SceneObject* player = nullptr;
    game::CharacterMotorC* motor = nullptr;
    game::PlayerInputControllerC* input = nullptr;
    game::StatusC* stats = nullptr;
    MotorListener* heard = nullptr;

    explicit Rig(json objects) {
        // A fatal assertion returns from the function, which a constructor does not allow, so this
        // one is an EXPECT.
        EXPECT_TRUE(w.Load({{"objects", objects}}));
        player = w.Find("Player");
        motor = player->GetComponent<game::CharacterMotorC>();
        input = player->GetComponent<game::PlayerInputControllerC>();
        stats = player->GetComponent<game::StatusC>();
        heard = player->GetComponent<MotorListener>();
        w.Step(5, kDt);  // settle on the ground
    }
    void Stick(float v) { engine::Input::SetAxisSource(kSrc, "Vertical", v); }
    void Step(int n = 1) { w.Step(n, kDt); }
    void Run(double s) { w.Run(s, kDt); }
    // The key is down for exactly one frame. The release is registered after that frame, so the
    // game can notice it only in the next Step, which matters to tests that check what letting go
    // does.
    void Tap(engine::KeyCode k) {
        engine::Input::PressKey(kSrc, k);
        Step();
        engine::Input::ReleaseKey(kSrc, k);
    }
    void PressJump() {
        engine::Input::PressButton(kSrc, "Jump");
        Step();
        engine::Input::ReleaseButton(kSrc, "Jump");
    }
    float y() const { return player->transform()->position().y; }
    // Horizontal speed only, so gravity and small vertical corrections on the ground do not
    // disturb the comparison with the walk and run limits.
    float speed() const {
        glm::vec3 v = motor->velocity();
        return glm::length(glm::vec2(v.x, v.z));
    }
};

struct SpeedCase {
    const char* what;
    bool running;
    float stick;
    float speed;  // units per second once steady
};
void PrintTo(const SpeedCase& c, std::ostream* os) {
    *os << c.what;
}

class SpeedLimits : public ::testing::TestWithParam<SpeedCase> {};

TEST_P(SpeedLimits, SquaredStickTimesTheModesLimit) {
    const SpeedCase& c = GetParam();
    Rig r({Ground(), Player()});
    // isRunning is static and not part of the Rig, so each case sets it outright, false as well as
    // true, instead of relying on what an earlier case left.
    game::PlayerMecanimAnimationC::isRunning = c.running;
    r.Stick(c.stick);
    // Two seconds give the motor time to accelerate, because the expected value is the steady
    // speed and not an average from standstill.
    r.Run(2.0);
    EXPECT_NEAR(r.speed(), c.speed, 0.05f);
    EXPECT_TRUE(r.motor->grounded);
}

// Expected speed is the limit times the stick squared, with limits of 6 walking and 12 running:
// half stick gives 6 x 0.25 = 1.5 and 12 x 0.25 = 3. At 0.4 the walking limit applies even in run
// mode, 6 x 0.16 = 0.96, so the switch to sprinting lies above 0.4 and no higher than 0.5. Full
// stick backwards stays at 6 in run mode.
INSTANTIATE_TEST_SUITE_P(Table, SpeedLimits,
                         ::testing::Values(SpeedCase{"walk_full", false, 1.f, 6.f},
                                           SpeedCase{"walk_half_is_a_quarter", false, 0.5f, 1.5f},
                                           SpeedCase{"run_full_sprints", true, 1.f, 12.f},
                                           SpeedCase{"run_half_sprints_at_a_quarter", true, 0.5f, 3.f},
                                           SpeedCase{"run_little_stick_walks", true, 0.4f, 6.f * 0.16f},
                                           SpeedCase{"run_back_uses_walk_back", true, -1.f, 6.f}),
                         wktest::NameByWhat());

TEST(MovementTest, ForwardIsTheAnimalsOwnFacing) {
    Rig r({Ground(), Player()});
    // A yaw of 90 degrees turns the facing from +z to +x, so a forward stick must move the player
    // along x and leave z alone. Steering by world axes would fail both checks below.
    r.player->transform()->SetEulerAngles({0.f, 90.f, 0.f});
    r.Stick(1.f);
    r.Run(1.0);
    glm::vec3 p = r.player->transform()->position();
    EXPECT_GT(p.x, 3.f);
    EXPECT_NEAR(p.z, 0.f, 0.01f);
}

TEST(StaminaTest, RunningDrainsToAWalkAndRefusesToRunUntilRested) {
    Rig r({Ground(), Player()});
    r.stats->mana = 20.f;
    r.Tap(engine::KeyCode::R);
    ASSERT_TRUE(game::PlayerMecanimAnimationC::isRunning);
    r.Stick(1.f);
    r.Run(4.8);  // 20 - 3 x 4.8 = 5.6
    EXPECT_TRUE(game::PlayerMecanimAnimationC::isRunning);
    EXPECT_NEAR(r.stats->mana, 20.f - 3.f * 4.8f, 0.15f);
    // The drain reaches 5 about 0.2 s into this stretch and the run ends there. The remaining 0.1
    // s already refills, so mana never gets far below 5, where a continued run would have reached
    // 20 - 3 x 5.1 = 4.7.
    r.Run(0.3);
    EXPECT_FALSE(game::PlayerMecanimAnimationC::isRunning) << "mana " << r.stats->mana;
    EXPECT_GE(r.stats->mana, 4.9f);

    // Walking refills at 6 per second; a run is refused below 10.
    r.Run(0.5);
    // About 5 + 6 x 0.1 = 5.6 when the last stretch ended, plus 6 x 0.5 = 3, gives roughly 8.6:
    // enough to keep a run going but not to start one. The next half second brings it to about
    // 11.6, and the same key press is accepted.
    EXPECT_LT(r.stats->mana, 10.f);
    r.Tap(engine::KeyCode::R);
    EXPECT_FALSE(game::PlayerMecanimAnimationC::isRunning);
    r.Run(0.5);
    EXPECT_GE(r.stats->mana, 10.f);
    r.Tap(engine::KeyCode::R);
    EXPECT_TRUE(game::PlayerMecanimAnimationC::isRunning);
    // Back to walking is always allowed.
    r.stats->mana = 0.f;
    r.Tap(engine::KeyCode::R);
    EXPECT_FALSE(game::PlayerMecanimAnimationC::isRunning);
}

TEST(StaminaTest, HoldingShiftRunsUnderTheSameRuleAndLettingGoWalks) {
    Rig r({Ground(), Player()});
    r.stats->mana = 20.f;
    r.Stick(1.f);
    engine::Input::PressKey(kSrc, engine::KeyCode::LeftShift);
    r.Step();
    EXPECT_TRUE(game::PlayerMecanimAnimationC::isRunning);
    r.Run(5.2);  // drained below 5: a walk, though Shift is still down
    EXPECT_FALSE(game::PlayerMecanimAnimationC::isRunning) << "mana " << r.stats->mana;
    // Mana passes 10 after roughly 0.6 s of walking and the run restarts without a new key press.
    // The rest of the second drains only about 1, so the run is still well above the limit of 5
    // when it is checked.
    r.Run(1.0);  // rested past 10 while held: running again
    EXPECT_TRUE(game::PlayerMecanimAnimationC::isRunning) << "mana " << r.stats->mana;
    engine::Input::ReleaseKey(kSrc, engine::KeyCode::LeftShift);
    r.Step(2);
    EXPECT_FALSE(game::PlayerMecanimAnimationC::isRunning);

    // A run toggled on with R survives a tap of Shift; R still ends it.
    r.stats->mana = 50.f;
    // Both ways of running share isRunning, so letting go of Shift must end only a run that Shift
    // began. If the release cleared the flag regardless, the tap below would cancel the run
    // started here.
    r.Tap(engine::KeyCode::R);
    ASSERT_TRUE(game::PlayerMecanimAnimationC::isRunning);
    r.Tap(engine::KeyCode::LeftShift);
    r.Step(2);
    EXPECT_TRUE(game::PlayerMecanimAnimationC::isRunning);
    r.Tap(engine::KeyCode::R);
    EXPECT_FALSE(game::PlayerMecanimAnimationC::isRunning);
}

TEST(StaminaTest, StandingStillInRunModeRefillsAndStopsAtTheMaximum) {
    Rig r({Ground(), Player()});
    r.stats->mana = 20.f;
    r.Tap(engine::KeyCode::R);
    // The stick is never moved, so run mode alone must not drain: 20 + 6 x 1 = 26. Five more
    // seconds would give 56, and the exact comparison with 50 shows that the value is clamped and
    // not merely stopped near the maximum.
    r.Run(1.0);
    EXPECT_TRUE(game::PlayerMecanimAnimationC::isRunning);
    EXPECT_NEAR(r.stats->mana, 26.f, 0.2f);
    r.Run(5.0);
    EXPECT_FLOAT_EQ(r.stats->mana, 50.f);  // never above maxMana
}

TEST(JumpTest, TapReachesBaseHeightAndHoldingAddsExtraHeight) {
    // Player sets no jump heights, so the expected 1 and 1 + 4.1 are the motor's own defaults.
    // Holding the button is the only difference between the two passes.
    for (bool hold : {false, true}) {
        Rig r({Ground(), Player()});
        const float start = r.y();
        engine::Input::PressButton(kSrc, "Jump");
        r.Step();
        if (!hold) engine::Input::ReleaseButton(kSrc, "Jump");
        float top = start;
        // 200 frames are 4 s, long enough to rise, land and stand for a while with the button
        // still down. A jump triggered by the held state instead of a new press would show up as a
        // second OnJump.
        for (int i = 0; i < 200; ++i) {
            r.Step();
            top = std::max(top, r.y());
        }
        engine::Input::ReleaseButton(kSrc, "Jump");
        const float expected = hold ? 1.f + 4.1f : 1.f;
        EXPECT_NEAR(top - start, expected, 0.15f) << (hold ? "held" : "tapped");
        EXPECT_TRUE(r.motor->grounded);
        EXPECT_EQ(r.heard->jumps, 1);  // holding on does not jump again on landing
        EXPECT_EQ(r.heard->lands, 1);
        EXPECT_EQ(r.heard->falls, 0);
    }
}

TEST(JumpTest, AOneFrameTapJumpsWhateverTheFramesPhaseAgainstThePhysicsSteps) {
    // At 60 frames a second every sixth frame has no physics step.
    for (int phase = 0; phase < 6; ++phase) {
        // Six frames of 1/60 s last 0.1 s, the time of five 0.02 s physics steps, so running 0 to
        // 5 frames first puts the tap at every place in that cycle. In one of them no step runs
        // while the button is down, and the press has to be remembered until the next step.
        Rig r({Ground(), Player()});
        r.w.Step(phase, 1.0 / 60.0);
        engine::Input::PressButton(kSrc, "Jump");
        r.w.Step(1, 1.0 / 60.0);
        engine::Input::ReleaseButton(kSrc, "Jump");
        r.w.Step(30, 1.0 / 60.0);
        EXPECT_EQ(r.heard->jumps, 1) << "phase " << phase;
    }
}

TEST(JumpTest, DoubleJumpBoostsTwoUnitsOncePerStayInTheAir) {
    Rig r({Ground(), Player()});
    r.PressJump();
    r.Run(0.2);
    ASSERT_FALSE(r.motor->grounded);

    const float before = r.y();
    r.PressJump();
    EXPECT_TRUE(r.input->airJump);
    EXPECT_TRUE(r.motor->freezeGravity);
    // The boost holds gravity off while it lasts and must be over within this time. Both flags
    // have to drop together, or the player would go on hanging in the air.
    r.Run(0.26);
    EXPECT_FALSE(r.input->airJump);
    EXPECT_FALSE(r.motor->freezeGravity);
    EXPECT_NEAR(r.y() - before, 2.f, 0.25f);

    // A second one before landing does nothing.
    r.Run(0.1);
    const float high = r.y();
    r.PressJump();
    // airJump marks the boost in progress, while airMove stays set from the boost until landing.
    // It is airMove that shows the double jump is used up, so the press here changes nothing and
    // the player keeps falling.
    EXPECT_FALSE(r.input->airJump);
    EXPECT_TRUE(r.input->airMove);
    r.Run(0.1);
    EXPECT_LT(r.y(), high);

    r.Run(3.0);
    ASSERT_TRUE(r.motor->grounded);
    EXPECT_FALSE(r.input->airMove);  // landing allows the next one
}

TEST(JumpTest, NoDoubleJumpUnlessAuthored) {
    Rig r({Ground(), Player()});
    // Changed on the live component after the scene has loaded and settled, so the controller has
    // to consult the field when the button is pressed. airMove must stay clear too, since no
    // double jump was spent.
    r.input->doubleJump = false;
    r.PressJump();
    r.Run(0.2);
    r.PressJump();
    EXPECT_FALSE(r.input->airJump);
    EXPECT_FALSE(r.input->airMove);
}

TEST(MotorTest, MessagesForJumpFallAndLanding) {
    // A ledge: the player walks off its edge.
    json ledge = {{"name", "Ledge"},
                  {"position", {0, 1.5, 0}},
                  {"components", {{{"type", "BoxCollider"}, {"size", {4, 1, 4}}}}}};
    // The ledge is 1 thick around y = 1.5, so its top is at 2.0 and the player starts 0.02 above
    // it, as on ordinary ground. Its edge is at z = 2, which a walk at up to 6 units per second
    // passes well within the first second.
    json p = Player({{"playerLandingAnim", true}});
    p["position"] = {0, 2.02, 0};
    Rig r({Ground(), ledge, p});
    ASSERT_TRUE(r.motor->grounded);
    r.Stick(1.f);
    r.Run(1.0);
    r.Stick(0.f);
    r.Run(1.0);
    // Walking off an edge must be reported as a fall and not as a jump, and the whole drop must
    // give a single landing. Settling on the ledge adds to neither count.
    EXPECT_EQ(r.heard->falls, 1);
    EXPECT_EQ(r.heard->jumps, 0);
    EXPECT_EQ(r.heard->lands, 1);
    EXPECT_EQ(r.heard->landingAnims, 1);
    EXPECT_NEAR(r.y(), 0.f, 0.1f);
}

TEST(MotorTest, FreezeGravityHangsAndUpwardSpeedIsCappedInTheAir) {
    json p = Player({{"jumping", {{"baseHeight", 5.0}, {"extraHeight", 0.0}}}});
    Rig r({Ground(), p});
    r.PressJump();
    float top = 0.f;
    int fastSteps = 0;
    for (int i = 0; i < 100; ++i) {
        r.Step();
        top = std::max(top, r.y());
        // PressJump has already run the take-off frame, so at most one later frame may still show
        // the full speed. The extra 0.01 allows for rounding at the cap of 5.
        if (r.motor->velocity().y > 5.01f) ++fastSteps;
    }
    EXPECT_LE(fastSteps, 1);
    // 10 up for one step, then at most 5: far below the 5 units the take-off speed would give.
    EXPECT_LT(top, 1.6f);
    // With gravity 10, a base height of 5 means a take-off speed of sqrt(2 x 10 x 5) = 10. One
    // step at that speed gives 0.2, and a climb from 5 adds 25 / 20 = 1.25, about 1.45 in total
    // and between the two bounds.
    EXPECT_GT(top, 1.2f);

    r.PressJump();
    r.Run(0.1);
    // Set in mid-air while the player is still rising. The flag must also cancel the speed already
    // gained, not only stop gravity from adding to it; otherwise the player would drift upwards
    // for the whole second.
    r.motor->freezeGravity = true;
    const float hang = r.y();
    r.Run(1.0);
    EXPECT_NEAR(r.y(), hang, 1e-3f);
    EXPECT_FLOAT_EQ(r.motor->velocity().y, 0.f);
    r.motor->freezeGravity = false;
    r.Run(2.0);
    EXPECT_TRUE(r.motor->grounded);
}

TEST(MotorTest, WithoutControlNoSteeringNoJumpButGravity) {
    json p = Player();
    p["position"] = {0, 3, 0};
    Rig r({Ground(), p});
    r.motor->canControl = false;
    // The stick is pushed during the fall, so z staying at 0 shows that steering is off in the air
    // as well. The drop from 3 ends within the 1.5 s, and the jump is then tried from the ground,
    // where it would normally work.
    r.Stick(1.f);
    r.Run(1.5);
    glm::vec3 pos = r.player->transform()->position();
    EXPECT_NEAR(pos.z, 0.f, 1e-3f);
    EXPECT_NEAR(pos.y, 0.f, 0.1f);
    r.PressJump();
    r.Run(0.3);
    EXPECT_EQ(r.heard->jumps, 0);
}

struct SlopeCase {
    float angle;  // degrees
    bool slides;
};
void PrintTo(const SlopeCase& c, std::ostream* os) {
    *os << c.angle << " degrees";
}

class Slopes : public ::testing::TestWithParam<SlopeCase> {};

TEST_P(Slopes, SteeperThanTheControllerClimbsSlidesDown) {
    const SlopeCase& c = GetParam();
    // A wide ramp rising towards +z, rotated about x.
    json ramp = {{"name", "Ramp"},
                 {"position", {0, 0, 0}},
                 {"rotation", {-c.angle, 0, 0}},
                 {"components", {{{"type", "BoxCollider"}, {"size", {20, 1, 60}}}}}};
    json p = Player();
    const float t = std::tan(glm::radians(c.angle));
    // Tilting moves the top face 0.5 / cos(angle) above the centre, measured vertically, and it
    // climbs tan(angle) per unit of z. For 20 degrees at z = 3 that is 0.53 + 1.09 = 1.62, and
    // 0.05 of clearance keeps the player from starting inside the ramp.
    p["position"] = {0, 0.5f / std::cos(glm::radians(c.angle)) + 3.f * t + 0.05f, 3};
    Rig r({ramp, p});
    const glm::vec3 start = r.player->transform()->position();
    r.Run(1.0);
    const glm::vec3 end = r.player->transform()->position();
    if (c.slides) {
        // z and y must both drop, because the ramp rises towards +z. The start was taken after the
        // settling frames, so falling onto the surface does not count as sliding.
        EXPECT_LT(end.z, start.z - 1.f) << "angle " << c.angle;
        EXPECT_LT(end.y, start.y - 1.f);
    } else {
        EXPECT_NEAR(end.z, start.z, 0.1f) << "angle " << c.angle;
        EXPECT_NEAR(end.y, start.y, 0.1f);
        EXPECT_TRUE(r.motor->grounded);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, Slopes, ::testing::Values(SlopeCase{20.f, false}, SlopeCase{60.f, true}),
                         wktest::NameByPrint());

// Moves its object along +x in physics steps.
class PlatformDrive : public engine::Behaviour {
  public:
    float speed = 2.f;
    void FixedUpdate() override {
        // At the default speed and a 0.02 s step this is 0.04 units per physics step.
        transform()->Translate({speed * engine::Time::deltaTime, 0.f, 0.f}, engine::Space::World);
    }
    static void Reflect(engine::TypeInfo<PlatformDrive>& t) { t.field("speed", &PlatformDrive::speed); }
};
ENGINE_COMPONENT(PlatformDrive);

TEST(MotorTest, MovingPlatformCarriesAndKeepsItsVelocityAfterAJump) {
    json platform = {{"name", "Platform"},
                     {"position", {0, -0.5, 0}},
                     {"components",
                      {{{"type", "BoxCollider"}, {"size", {30, 1, 30}}},
                       {{"type", "Rigidbody"}, {"isKinematic", true}, {"useGravity", false}},
                       {{"type", "PlatformDrive"}}}}};
    Rig r({platform, Player()});
    // The stick is never touched in this test, so any movement along x comes from the platform.
    // The platform is 30 wide, so the player cannot run off it.
    const float x0 = r.player->transform()->position().x;
    r.Run(1.0);
    EXPECT_NEAR(r.player->transform()->position().x - x0, 2.f, 0.15f);
    r.PressJump();
    r.Run(0.3);
    ASSERT_FALSE(r.motor->grounded);
    // Once airborne nothing pushes the player sideways, so the 2 units per second must have been
    // handed over at take-off and kept.
    EXPECT_NEAR(r.motor->velocity().x, 2.f, 0.1f);
}

}  // namespace
