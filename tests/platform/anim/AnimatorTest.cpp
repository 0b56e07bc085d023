/*
 * Tests the animator's state machine: triggers, conditions, blending, events, cross-fades, exit
 * times and the checks made when a controller is loaded. Most tests load one object, "Wolf", with
 * a controller built from JSON and a probe that writes down the events it receives. They set
 * parameters or call Play, advance the world in frames of 0.1 s and then compare the current
 * state, its normalized time and the probe's calls. The frame length is what the expected numbers
 * are worked out from, so a change to it or to a clip length shifts them. The controller tests at
 * the end check error messages, sharing by name and saving.
 */
#include "platform/anim/Animator.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "platform/content/SceneLoader.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "support/World.h"

using nlohmann::json;

// Receives animation events and records them in order.
class AnimEventProbe : public engine::Behaviour {
  public:
    std::vector<std::string> calls;
    // Lets a test change the state from inside an event, while the animator is still in the middle
    // of its update.
    std::string playOnHit;  // when set, "Hit" makes the animator play this state

    void Hit(int power) {
        calls.push_back("Hit " + std::to_string(power));
        if (!playOnHit.empty()) GetComponent<engine::Animator>()->Play(playOnHit);
    }
    void Step() { calls.push_back("Step"); }
    void Say(std::string s) { calls.push_back("Say " + s); }

    // The names given here are the ones a clip's "function" entry calls. The event's "arg" arrives
    // as the operation's own parameter: a number for Hit, a string for Say, nothing for Step.
    static void Reflect(engine::TypeInfo<AnimEventProbe>& t) {
        t.op("Hit", &AnimEventProbe::Hit).op("Step", &AnimEventProbe::Step).op("Say", &AnimEventProbe::Say);
    }
};
ENGINE_COMPONENT(AnimEventProbe);

namespace {

// A small character: idle/walk/run blended by "speed", a bite on a trigger, a jump on a
// bool, death from any state.
json Character() {
    // The order of the transitions is part of the test data: idle to heavy stands before idle to
    // bite and both use "attack", so swapping them would make bite win even with weaponType 2. The
    // transition to "die" has no "from" and so applies in any state, and nothing leads out of
    // "die". Bite, jump and heavy return to idle at exit time 1.0, the end of their 1 s clips.
    return json::parse(R"({
      "parameters": [
        {"name": "speed", "type": "Float"},
        {"name": "moving", "type": "Bool"},
        {"name": "jumping", "type": "Bool"},
        {"name": "attack", "type": "Trigger"},
        {"name": "isDead", "type": "Trigger"},
        {"name": "weaponType", "type": "Int", "default": 0}
      ],
      "states": [
        {"name": "idle", "clip": "Idle", "length": 2.0, "loop": true},
        {"name": "move", "blendParameter": "speed", "loop": true,
         "motions": [{"clip": "Idle", "length": 2.0, "threshold": 0},
                     {"clip": "Walk", "length": 1.0, "threshold": 0.5},
                     {"clip": "Run", "length": 0.5, "threshold": 1}]},
        {"name": "bite", "clip": "Bite", "length": 1.0,
         "events": [{"time": 0.0, "function": "Say", "arg": "open"}, {"time": 0.5, "function": "Hit", "arg": 3}]},
        {"name": "jump", "clip": "Jump", "length": 1.0},
        {"name": "heavy", "clip": "Heavy", "length": 1.0},
        {"name": "die", "clip": "Die", "length": 1.0}
      ],
      "transitions": [
        {"to": "die", "conditions": [{"parameter": "isDead", "mode": "If"}]},
        {"from": "idle", "to": "move", "conditions": [{"parameter": "moving", "mode": "If"}]},
        {"from": "move", "to": "idle", "conditions": [{"parameter": "moving", "mode": "IfNot"}]},
        {"from": "idle", "to": "heavy", "conditions": [{"parameter": "attack", "mode": "If"},
                                                       {"parameter": "weaponType", "mode": "Equals", "threshold": 2}]},
        {"from": "idle", "to": "bite", "conditions": [{"parameter": "attack", "mode": "If"}]},
        {"from": "idle", "to": "jump", "conditions": [{"parameter": "jumping", "mode": "If"}]},
        {"from": "jump", "to": "idle", "exitTime": 1.0, "conditions": [{"parameter": "jumping", "mode": "IfNot"}]},
        {"from": "bite", "to": "idle", "exitTime": 1.0},
        {"from": "heavy", "to": "idle", "exitTime": 1.0}
      ],
      "defaultState": "idle"
    })");
}

// The probe sits on the same object as the animator, which is where events look for their
// function. The explicit json::array calls are needed because nested braces alone could be read as
// an object instead of a list.
json OneAnimator(const json& controller) {
    return {{"objects",
             json::array({{{"name", "Wolf"},
                           {"components", json::array({{{"type", "Animator"}, {"controller", controller}},
                                                       {{"type", "AnimEventProbe"}}})}}})}};
}

class AnimatorTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.Load(OneAnimator(Character())));
        anim = world.Get<engine::Animator>("Wolf");
        probe = world.Get<AnimEventProbe>("Wolf");
        ASSERT_TRUE(anim && probe);
    }
    // During a cross-fade this is still the state being left, not the one being entered.
    std::string State() const { return anim->GetCurrentAnimatorStateInfo().name; }
    // Ten frames make one second, so Step(12) is long enough to finish any of the 1 s clips and
    // return to idle.
    void Step(int frames = 1) { world.Step(frames, 0.1); }

    wktest::World world;
    // Both pointers belong to objects in the world's scene and are set again for each test by
    // SetUp.
    engine::Animator* anim = nullptr;
    AnimEventProbe* probe = nullptr;
};

TEST_F(AnimatorTest, TriggerFiresOnceAndIsConsumedByItsTransition) {
    anim->SetTrigger("attack");
    anim->SetTrigger("attack");  // a second set before the frame is still one attack
    Step();
    EXPECT_EQ(State(), "bite");
    EXPECT_FALSE(anim->GetBool("attack"));
    Step(12);  // bite ends and returns to idle
    EXPECT_EQ(State(), "idle");
    Step(12);
    EXPECT_EQ(State(), "idle");  // no second bite
    // A second bite could have begun and ended between the two state checks; counting the hits
    // rules that out.
    EXPECT_EQ(std::count(probe->calls.begin(), probe->calls.end(), "Hit 3"), 1);
}

TEST_F(AnimatorTest, TriggerWaitsForATransitionThatUsesItOrAReset) {
    anim->SetBool("jumping", true);
    Step();
    ASSERT_EQ(State(), "jump");
    anim->SetTrigger("attack");  // jump has no attack transition: stays pending
    Step(3);
    EXPECT_TRUE(anim->GetBool("attack"));
    // Without this reset the pending attack would turn into a bite as soon as the jump returned to
    // idle.
    anim->ResetTrigger("attack");
    anim->SetBool("jumping", false);
    Step(12);
    EXPECT_EQ(State(), "idle");
    Step(3);
    EXPECT_EQ(State(), "idle");
}

// With weaponType 2 the conditions of both heavy and bite hold; with 1 the Equals condition fails,
// so the search goes on to bite.
TEST_F(AnimatorTest, TransitionNeedsEveryCondition) {
    anim->SetInteger("weaponType", 2);
    anim->SetTrigger("attack");
    Step();
    EXPECT_EQ(State(), "heavy");  // the first transition whose conditions all hold wins
    Step(12);
    anim->SetInteger("weaponType", 1);
    anim->SetTrigger("attack");
    Step();
    EXPECT_EQ(State(), "bite");
}

TEST_F(AnimatorTest, AnyStateTransitionDoesNotRestartItsTarget) {
    anim->SetTrigger("isDead");
    Step();
    ASSERT_EQ(State(), "die");
    Step(3);
    anim->SetTrigger("isDead");  // dying again while dead changes nothing
    Step(2);
    EXPECT_EQ(State(), "die");
    // Three frames and then two more bring the 1 s clip to about 0.5. Had the second trigger
    // restarted it, the time would be 0.2 at most, so 0.45 separates the two cases with room for
    // rounding.
    EXPECT_GT(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.45f);
}

TEST_F(AnimatorTest, BlendWeightsFollowTheFloat) {
    anim->SetBool("moving", true);
    Step();
    ASSERT_EQ(State(), "move");
    // Weights are linear between neighbouring thresholds: 0.9 lies 0.4 above walk's 0.5 on the way
    // to run's 1, so run gets 0.4 / 0.5 = 0.8 and walk 0.2. Below the first or above the last
    // threshold the end clip takes all of the weight. Clips without weight are not listed, hence
    // the check on the size.
    struct Case {
        float speed;
        std::vector<std::pair<std::string, float>> clips;
    };
    const Case cases[] = {
        {-1.f, {{"Idle", 1.f}}},
        {0.f, {{"Idle", 1.f}}},
        {0.25f, {{"Idle", 0.5f}, {"Walk", 0.5f}}},
        {0.5f, {{"Walk", 1.f}}},
        {0.9f, {{"Walk", 0.2f}, {"Run", 0.8f}}},
        {3.f, {{"Run", 1.f}}},
    };
    for (const Case& c : cases) {
        anim->SetFloat("speed", c.speed);
        // No step is needed after SetFloat: the weights follow the parameter's present value.
        auto clips = anim->GetCurrentAnimatorClipInfo();
        ASSERT_EQ(clips.size(), c.clips.size()) << "speed " << c.speed;
        for (std::size_t i = 0; i < clips.size(); ++i) {
            EXPECT_EQ(clips[i].clip, c.clips[i].first) << "speed " << c.speed;
            EXPECT_NEAR(clips[i].weight, c.clips[i].second, 1e-5) << "speed " << c.speed;
        }
    }
    anim->SetFloat("speed", 0.75f);  // half walk (1 s), half run (0.5 s)
    // 0.5 * 1 s + 0.5 * 0.5 s = 0.75 s; that the speed is also 0.75 is a coincidence.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().length, 0.75f, 1e-5);
}

TEST_F(AnimatorTest, EventsCallTheirOperationOncePerPass) {
    anim->Play("bite");
    // The event at time 0 is sent too, although the state starts right on it; the hit at 0.5 is
    // still ahead.
    Step(4);  // 0.4 s
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Say open"}));
    Step(2);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Say open", "Hit 3"}));
    anim->Play("bite", 0.6f);  // past the hit: it does not come again
    Step(3);
    // From 0.6 three frames reach 0.9, so neither the opening event nor the hit is passed again.
    EXPECT_EQ(probe->calls.size(), 2u);
}

TEST(AnimatorLoopEvents, ALoopingClipSendsItsEventsEveryPass) {
    wktest::World world;
    json c = json::parse(R"({"states": [{"name": "walk", "clip": "Walk", "length": 0.5, "loop": true,
                              "events": [{"time": 0.25, "function": "Step"}]}]})");
    ASSERT_TRUE(world.Load(OneAnimator(c)));
    world.Step(20, 0.1);  // 2 s: four passes
    // The event is due at 0.25, 0.75, 1.25 and 1.75 s. No 0.1 s frame ends on those times, so an
    // event has to be found by having been passed during a frame, not by an equal time.
    EXPECT_EQ(world.Get<AnimEventProbe>("Wolf")->calls.size(), 4u);
}

// Starting at 0.4, one frame reaches the hit at 0.5, and the probe answers it by playing "jump".
// The new state must stay at exactly 0, so what is left of the old state's update may not be
// applied to it. "Say open" is missing from the calls because the start lies behind its time.
TEST_F(AnimatorTest, AnEventThatPlaysAnotherStateEndsTheOldStatesEvents) {
    probe->playOnHit = "jump";
    anim->Play("bite", 0.4f);
    Step(1);
    EXPECT_EQ(State(), "jump");
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.f);
    EXPECT_EQ(probe->calls, (std::vector<std::string>{"Hit 3"}));
}

TEST_F(AnimatorTest, PlayTakesAStateOrAClipName) {
    EXPECT_TRUE(anim->Play("jump"));
    EXPECT_EQ(State(), "jump");
    EXPECT_TRUE(anim->Play("Bite"));  // the clip of state "bite"
    EXPECT_EQ(State(), "bite");
    EXPECT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("bite"));

    testing::internal::CaptureStderr();
    EXPECT_FALSE(anim->Play("fly"));
    // The repeated call is deliberate: it fails again, but the log must mention the name only
    // once.
    EXPECT_FALSE(anim->Play("fly"));
    anim->SetBool("walk", false);  // parameters the controller lacks are ignored
    // An infinite value is refused and the parameter keeps its 0; accepted, it would reach the
    // blend weights.
    anim->SetFloat("speed", std::numeric_limits<float>::infinity());
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(State(), "bite");
    EXPECT_EQ(anim->GetFloat("speed"), 0.f);
    // The names are searched for with their quotes, so only a message that quotes the name is
    // counted.
    auto count = [&](const std::string& s) {
        std::size_t n = 0;
        for (auto p = log.find(s); p != std::string::npos; p = log.find(s, p + 1)) ++n;
        return n;
    };
    EXPECT_EQ(count("\"fly\""), 1u) << log;
    EXPECT_EQ(count("\"walk\""), 1u) << log;
    EXPECT_NE(log.find("Wolf"), std::string::npos);
}

// A setter of the wrong type changes nothing and logs its own name, so a Float is not set through
// SetInteger, nor a Bool through SetTrigger.
TEST_F(AnimatorTest, ParameterTypesAreKept) {
    testing::internal::CaptureStderr();
    anim->SetInteger("speed", 3);  // a Float parameter
    anim->SetTrigger("moving");    // a Bool
    std::string log = testing::internal::GetCapturedStderr();
    EXPECT_EQ(anim->GetFloat("speed"), 0.f);
    EXPECT_FALSE(anim->GetBool("moving"));
    EXPECT_NE(log.find("SetInteger"), std::string::npos);
    EXPECT_NE(log.find("SetTrigger"), std::string::npos);
}

TEST_F(AnimatorTest, CrossFadeReportsBothStatesUntilItEnds) {
    ASSERT_TRUE(anim->CrossFade("jump", 0.25f));
    EXPECT_TRUE(anim->IsInTransition());
    EXPECT_EQ(State(), "idle");
    EXPECT_EQ(anim->GetNextAnimatorStateInfo().name, "jump");
    Step(1);
    // One frame of 0.1 s out of a 0.25 s fade gives 0.4.
    EXPECT_NEAR(anim->transitionProgress(), 0.4f, 1e-4);
    Step(2);
    EXPECT_FALSE(anim->IsInTransition());
    EXPECT_EQ(State(), "jump");
    // The new state has been running since the fade began, not since it ended: three frames are
    // 0.3 of its 1 s clip.
    EXPECT_NEAR(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.3f, 1e-4);
    EXPECT_TRUE(anim->GetNextAnimatorStateInfo().name.empty());
}

// The exit time 0.5 comes round at 0.5, 1.5 and so on. The condition turns true at 0.7, after the
// first of these, so the state must wait for the next. A plain test for "time is at least 0.5"
// would leave at once and fail the check at 1.4.
TEST(AnimatorExitTime, ALoopingStateLeavesAtItsExitTimeOncePerPass) {
    wktest::World world;
    json c = json::parse(R"({
      "parameters": [{"name": "tired", "type": "Bool"}],
      "states": [{"name": "run", "clip": "Run", "length": 1.0, "loop": true},
                 {"name": "rest", "clip": "Rest", "length": 1.0, "loop": true}],
      "transitions": [{"from": "run", "to": "rest", "exitTime": 0.5,
                       "conditions": [{"parameter": "tired", "mode": "If"}]}]})");
    ASSERT_TRUE(world.Load(OneAnimator(c)));
    auto* anim = world.Get<engine::Animator>("Wolf");
    world.Step(7, 0.1);  // 0.7 of the first pass: the exit point has gone by
    anim->SetBool("tired", true);
    world.Step(7, 0.1);  // 1.4: not yet
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, "run");
    world.Step(2, 0.1);  // 1.6: crossed 1.5
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().name, "rest");
}

TEST_F(AnimatorTest, NothingMovesAtTimeScaleZeroOrWhileDisabled) {
    anim->Play("bite");
    engine::Time::timeScale = 0.f;
    // Set while time stands still, the trigger must be kept through the pause and the disabled
    // frames, as it is what leads to "die" at the end.
    anim->SetTrigger("isDead");
    Step(5);
    EXPECT_EQ(State(), "bite");
    EXPECT_EQ(anim->GetCurrentAnimatorStateInfo().normalizedTime, 0.f);
    // Not even bite's event at time 0 is sent while time is stopped.
    EXPECT_TRUE(probe->calls.empty());
    engine::Time::timeScale = 1.f;
    // Time runs again from here, so it is the disabled component alone that holds the state.
    anim->SetEnabled(false);
    Step(5);
    EXPECT_EQ(State(), "bite");
    anim->SetEnabled(true);
    Step(1);
    EXPECT_EQ(State(), "die");  // the trigger waited
}

TEST_F(AnimatorTest, ACloneSharesTheControllerButNotTheState) {
    anim->SetBool("moving", true);
    Step();
    engine::SceneObject* copy = engine::Instantiate(world.Find("Wolf"));
    auto* other = copy->GetComponent<engine::Animator>();
    // The pointers are compared: both animators use one controller object, while the state and the
    // parameters are kept per animator. The copy starts in idle with "moving" unset, although the
    // original is in "move" with it set.
    EXPECT_EQ(other->controller, anim->controller);
    EXPECT_EQ(other->GetCurrentAnimatorStateInfo().name, "idle");
    EXPECT_FALSE(other->GetBool("moving"));
}

TEST(AnimatorController, BadContentIsRefusedWithItsPath) {
    struct Case {
        const char* what;
        const char* json;
        const char* message;
    };
    // Each row breaks one rule and names a piece of the message it must cause, often the path of
    // the offending value. The misspelt key "lenght" is meant to be wrong and must stay so. The
    // transition from "a" to itself with neither conditions nor an exit time is refused because it
    // could be taken in every frame.
    const Case cases[] = {
        {"no states", R"({"states": []})", "at least one state"},
        {"zero length", R"({"states": [{"name": "a", "clip": "A", "length": 0}]})", "/states/0/length"},
        {"duplicate state", R"({"states": [{"name": "a", "clip": "A"}, {"name": "a", "clip": "B"}]})",
         "second state"},
        {"unknown target",
         R"({"parameters": [{"name": "p", "type": "Bool"}], "states": [{"name": "a", "clip": "A"}],
             "transitions": [{"from": "a", "to": "b", "conditions": [{"parameter": "p", "mode": "If"}]}]})",
         "/transitions/0/to"},
        {"unknown parameter",
         R"({"states": [{"name": "a", "clip": "A"}],
             "transitions": [{"to": "a", "conditions": [{"parameter": "p", "mode": "If"}]}]})",
         "no parameter named \"p\""},
        {"mode on wrong type",
         R"({"parameters": [{"name": "f", "type": "Float"}], "states": [{"name": "a", "clip": "A"}],
             "transitions": [{"to": "a", "conditions": [{"parameter": "f", "mode": "If"}]}]})",
         "does not apply"},
        {"fires every frame",
         R"({"states": [{"name": "a", "clip": "A"}], "transitions": [{"from": "a", "to": "a"}]})",
         "conditions or an exit time"},
        {"event outside clip",
         R"({"states": [{"name": "a", "clip": "A", "length": 1, "events": [{"time": 2, "function": "Hit"}]}]})",
         "/states/0/events/0/time"},
        {"blend on a bool",
         R"({"parameters": [{"name": "b", "type": "Bool"}],
             "states": [{"name": "m", "blendParameter": "b", "motions": [{"clip": "A", "threshold": 0}]}]})",
         "not a Float parameter"},
        {"thresholds out of order",
         R"({"parameters": [{"name": "f", "type": "Float"}],
             "states": [{"name": "m", "blendParameter": "f",
                         "motions": [{"clip": "A", "threshold": 1}, {"clip": "B", "threshold": 0}]}]})",
         "thresholds must rise"},
        {"unknown key", R"({"states": [{"name": "a", "clip": "A", "lenght": 1}]})", "unknown key \"lenght\""},
        {"trigger default",
         R"({"parameters": [{"name": "t", "type": "Trigger", "default": true}], "states": [{"name": "a", "clip": "A"}]})",
         "starts unset"},
    };
    for (const Case& c : cases) {
        std::string err;
        // A refused controller is a null result together with a filled error text; both are
        // required.
        EXPECT_EQ(engine::AnimatorController::FromJson(json::parse(c.json), &err), nullptr) << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
    }
}

TEST(AnimatorController, ABrokenControllerStopsTheSceneLoad) {
    wktest::World world;
    std::string err;
    json scene = OneAnimator(json::parse(R"({"states": [{"name": "a", "clip": "A", "length": -1}]})"));
    EXPECT_FALSE(engine::content::LoadSceneJson(scene, "test scene", &err));
    // The controller's own path, /states/0/length, is appended to its place in the scene, so the
    // error points at one value in the whole file.
    EXPECT_NE(err.find("/objects/0/components/0/controller/states/0/length"), std::string::npos) << err;
    // A failed load must not leave the object behind in the active scene.
    EXPECT_EQ(engine::Scene::Active().Find("Wolf"), nullptr);
}

TEST(AnimatorController, NamedControllersComeFromContentAndAreShared) {
    wktest::World world;
    auto dir = wktest::MakeTempDir("wildkin-anim");
    std::filesystem::create_directories(dir / "animators/animals");
    // The stream is a temporary that closes at the end of the statement, so the file is complete
    // before anything loads it. The controller name "animals/deer" is its path under "animators"
    // without the extension.
    std::ofstream(dir / "animators/animals/deer.json") << Character().dump();
    std::ofstream(dir / "animators/animals/broken.json") << "{\"states\": [";
    // This has to come before the load, because controller names are looked up in the content
    // directory.
    engine::Paths::SetContentDir(dir);

    json scene = {
        {"objects",
         json::array({{{"name", "A"},
                       {"components", json::array({{{"type", "Animator"}, {"controller", "animals/deer"}},
                                                   {{"type", "AnimEventProbe"}}})}},
                      {{"name", "B"},
                       {"components", json::array({{{"type", "Animator"}, {"controller", "animals/deer"}},
                                                   {{"type", "AnimEventProbe"}}})}}})}};
    ASSERT_TRUE(world.Load(scene));
    auto* a = world.Get<engine::Animator>("A");
    // The same pointer on both objects shows that the name is resolved to one shared controller,
    // not loaded twice.
    EXPECT_EQ(a->controller, world.Get<engine::Animator>("B")->controller);
    EXPECT_EQ(a->controller->name, "animals/deer");
    EXPECT_EQ(a->GetCurrentAnimatorStateInfo().name, "idle");

    // One file is cut off in the middle of its JSON, one does not exist, and one name climbs out
    // of the folder with "..". Each must stop the load with an error text.
    for (const char* bad : {"animals/broken", "animals/missing", "../deer"}) {
        std::string err;
        json s = {
            {"objects",
             json::array({{{"name", "C"},
                           {"components", json::array({{{"type", "Animator"}, {"controller", bad}}})}}})}};
        EXPECT_FALSE(engine::content::LoadSceneJson(s, "test scene", &err)) << bad;
        EXPECT_FALSE(err.empty());
    }
    std::filesystem::remove_all(dir);
}

// The two saved forms are compared with each other and not with Character(), so saving may write
// the content differently from the source, but loading and saving again must not change it.
TEST(AnimatorController, SavesAsItLoads) {
    std::string err;
    auto c = engine::AnimatorController::FromJson(Character(), &err);
    ASSERT_TRUE(c) << err;
    auto again = engine::AnimatorController::FromJson(c->ToJson(), &err);
    ASSERT_TRUE(again) << err;
    EXPECT_EQ(again->ToJson(), c->ToJson());
}

}  // namespace
