/*
 * Drives a clip player on a small model in steps of 0.1 seconds and checks which clips play, their
 * times and weights, and which clip moves a given bone. The fixture loads the model from JSON
 * built in memory with "idle" as its default clip, so its tests start with that clip already
 * running. A test then starts, fades or stops clips, steps the world and reads the clip states
 * back. Tests of loading, cloning and long clip lists build a world of their own instead.
 */
#include "platform/anim/ClipPlayer.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/content/SceneLoader.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "support/World.h"

using engine::ClipPlayer;
using engine::PlayMode;
using nlohmann::json;

namespace {

// A model with a small skeleton: Spine/Chest/Head and Legs/Left.
json Model(const json& clips, const std::string& defaultClip = "") {
    // The player sits on the root object, so the bone paths used in the tests, such as
    // "Spine/Chest", start below "Model".
    json player = {{"type", "ClipPlayer"}, {"clips", clips}};
    if (!defaultClip.empty()) player["clip"] = defaultClip;
    // The lists are wrapped in json::array because nlohmann reads a braced list of string-first
    // pairs as an object: a lone child {{"name", "Head"}} would otherwise turn "children" into an
    // object instead of a list.
    return {
        {"objects",
         json::array(
             {{{"name", "Model"},
               {"components", json::array({player})},
               {"children",
                json::array({{{"name", "Spine"},
                              {"children", json::array({{{"name", "Chest"},
                                                         {"children", json::array({{{"name", "Head"}}})}}})}},
                             {{"name", "Legs"}, {"children", json::array({{{"name", "Left"}}})}}})}}})}};
}

// "idle" and "run" share layer 0, while the other three each have a layer to themselves. "bite"
// and "hurt" give no wrap mode and so play once. The lengths are whole multiples of the 0.1 second
// step, which keeps the expected end frames easy to count.
json Clips() {
    return json::parse(R"([
      {"name": "idle", "length": 2.0, "wrapMode": "Loop"},
      {"name": "run", "length": 1.0, "wrapMode": "Loop"},
      {"name": "bite", "length": 0.5, "layer": 15},
      {"name": "stun", "length": 0.5, "layer": 25, "wrapMode": "ClampForever"},
      {"name": "hurt", "length": 0.4, "layer": 5}
    ])");
}

class ClipPlayerTest : public ::testing::Test {
  protected:
    void SetUp() override {
        // A fatal failure here keeps googletest from running the test body, so the tests can use
        // player without checking it again.
        ASSERT_TRUE(world.Load(Model(Clips(), "idle")));
        player = world.Get<ClipPlayer>("Model");
        ASSERT_TRUE(player);
    }
    void Step(int frames = 1) { world.Step(frames, 0.1); }

    wktest::World world;
    // Points at the component inside the loaded scene; the fixture neither owns nor deletes it.
    ClipPlayer* player = nullptr;
};

// No step has run yet: enabling the player is enough to start the default clip, at full weight and
// without a fade.
TEST_F(ClipPlayerTest, TheDefaultClipPlaysWhenEnabled) {
    EXPECT_TRUE(player->IsPlaying("idle"));
    EXPECT_EQ(player->state("idle")->weight, 1.f);
    EXPECT_FALSE(player->IsPlaying("run"));
}

// A fade of 0.4 seconds takes four steps. After two of them both clips stand at 0.2 / 0.4 = 0.5,
// and the outgoing clip still counts as playing until the fade is over.
TEST_F(ClipPlayerTest, CrossFadeEndsOnTheTargetClip) {
    Step(3);
    ASSERT_TRUE(player->CrossFade("run", 0.4f));
    Step(2);
    EXPECT_NEAR(player->state("run")->weight, 0.5f, 1e-4);
    EXPECT_NEAR(player->state("idle")->weight, 0.5f, 1e-4);
    EXPECT_TRUE(player->IsPlaying("idle"));
    Step(2);
    EXPECT_TRUE(player->IsPlaying("run"));
    // Compared exactly, not nearly: the end of the fade has to land on 1 and leave no rounding
    // rest from the steps.
    EXPECT_EQ(player->state("run")->weight, 1.f);
    EXPECT_FALSE(player->IsPlaying("idle"));
    EXPECT_EQ(player->DrivingClip("Legs/Left"), "run");
}

// Game code may ask for the same fade on each frame. If every call began again, the weight could
// not climb past the first step's 0.1 / 0.4 = 0.25; reaching 1 after four steps shows that the
// later calls leave the running fade alone.
TEST_F(ClipPlayerTest, CrossFadingEveryFrameDoesNotRestartTheFade) {
    for (int i = 0; i < 4; ++i) {
        player->CrossFade("run", 0.4f);
        Step();
    }
    EXPECT_EQ(player->state("run")->weight, 1.f);
    EXPECT_FALSE(player->IsPlaying("idle"));
    EXPECT_NEAR(player->state("run")->time, 0.4f, 1e-4);  // started once, at the first call
}

// After two steps "idle" is half faded out and due to stop. Fading back has to drop that pending
// stop, and six steps outlast the new 0.4 second fade, so a stop left behind would show.
TEST_F(ClipPlayerTest, FadingBackCancelsTheStop) {
    player->CrossFade("run", 0.4f);
    Step(2);
    player->CrossFade("idle", 0.4f);
    Step(6);
    EXPECT_TRUE(player->IsPlaying("idle"));
    EXPECT_EQ(player->state("idle")->weight, 1.f);
    EXPECT_FALSE(player->IsPlaying("run"));
}

TEST_F(ClipPlayerTest, WrapModesAtTheEndOfTheClip) {
    struct Case {
        const char* clip;
        float speed;
        int frames;
        bool playing;
        float time;
    };
    // The expected times follow from frames * 0.1 * speed. "run" for 13 frames reaches 1.3 and
    // wraps to 0.3; at speed -1 three frames lead to -0.3, which wraps to 0.7. "bite" at double
    // speed covers 0.6 in three frames, past its length of 0.5. "stun" would reach 0.9 but is held
    // at 0.5 and still counts as playing.
    const Case cases[] = {
        {"bite", 1.f, 6, false, 0.f},   // Once: stops and rewinds
        {"run", 1.f, 13, true, 0.3f},   // Loop: wraps
        {"stun", 1.f, 9, true, 0.5f},   // ClampForever: holds the last frame
        {"bite", 2.f, 3, false, 0.f},   // faster, ends sooner
        {"bite", -1.f, 6, false, 0.f},  // backwards: from the end to the start
        {"run", -1.f, 3, true, 0.7f},   // backwards and wrapping
    };
    for (const Case& c : cases) {
        // Clears what the previous case left running; the speed is then set before Play so that it
        // holds from the first step on.
        player->Stop();
        player->state(c.clip)->speed = c.speed;
        player->Play(c.clip);
        Step(c.frames);
        EXPECT_EQ(player->IsPlaying(c.clip), c.playing) << c.clip << " at speed " << c.speed;
        EXPECT_NEAR(player->state(c.clip)->time, c.time, 1e-4) << c.clip << " at speed " << c.speed;
        player->state(c.clip)->speed = 1.f;
    }
}

// No step runs between the calls, so stopping the other clips has to take effect inside Play
// itself. By default only clips on the same layer stop; StopAll reaches across layers.
TEST_F(ClipPlayerTest, PlayStopsItsLayerOrEverything) {
    player->Play("run");
    EXPECT_FALSE(player->IsPlaying("idle"));  // same layer
    player->Play("bite");
    EXPECT_TRUE(player->IsPlaying("run"));  // another layer plays on
    player->Play("hurt", PlayMode::StopAll);
    EXPECT_FALSE(player->IsPlaying("run"));
    EXPECT_FALSE(player->IsPlaying("bite"));
    EXPECT_TRUE(player->IsPlaying("hurt"));
    // Without a name, Stop ends every clip and isPlaying asks whether any clip plays at all.
    player->Stop();
    EXPECT_FALSE(player->isPlaying());
}

// A second Play must not reset the time, so 0.3 from the three steps remains. Going back to the
// start takes an explicit Rewind, which acts at once.
TEST_F(ClipPlayerTest, PlayingAPlayingClipGoesOnFromWhereItIs) {
    player->Play("run");
    Step(3);
    player->Play("run");
    EXPECT_NEAR(player->state("run")->time, 0.3f, 1e-4);
    player->Rewind("run");
    EXPECT_EQ(player->state("run")->time, 0.f);
}

// Layers share out a total weight of 1 from the top down. At full weight "hurt" leaves nothing for
// "run"; lowered to 0.25, it leaves 1 - 0.25 = 0.75 for the layer below.
TEST_F(ClipPlayerTest, HigherLayersTakeTheirWeightFirst) {
    player->Play("run");
    player->Play("hurt");  // layer 5 over layer 0
    EXPECT_EQ(player->DrivingClip("Spine/Chest"), "hurt");
    player->state("hurt")->weight = 0.25f;
    auto w = player->BoneWeights("Legs/Left");
    // Must be fatal, since the lines below index both entries.
    ASSERT_EQ(w.size(), 2u);
    EXPECT_EQ(w[0].clip, "run");
    EXPECT_NEAR(w[0].weight, 0.75f, 1e-6);
    EXPECT_EQ(w[1].clip, "hurt");
    EXPECT_NEAR(w[1].weight, 0.25f, 1e-6);
    player->Stop();
    EXPECT_TRUE(player->BoneWeights("Legs/Left").empty());
    EXPECT_EQ(player->DrivingClip("Legs/Left"), "");
}

// Without mixing transforms "bite" on layer 15 would take every bone. Limiting it to the chest
// leaves the spine and the legs to "run" on layer 0.
TEST_F(ClipPlayerTest, AnUpperBodyClipMovesOnlyItsSubTree) {
    engine::Transform* chest = world.Find("Model/Spine/Chest")->transform();
    // Given by pointer and with the default second argument, the bone brings its children along,
    // which is why the head follows "bite" too.
    player->state("bite")->AddMixingTransform(chest);
    player->state("hurt")->AddMixingTransform("Spine", false);  // that bone alone
    player->Play("run");
    player->Play("bite");
    struct Case {
        const char* bone;
        const char* driver;
    };
    const Case cases[] = {
        {"Spine/Chest", "bite"},
        {"Spine/Chest/Head", "bite"},
        {"Spine", "run"},
        {"Legs/Left", "run"},
        {"", "run"},
    };
    for (const Case& c : cases) EXPECT_EQ(player->DrivingClip(c.bone), c.driver) << c.bone;

    // "hurt" has a layer of its own, so neither "run" nor "bite" stops. It takes over the spine
    // alone, and the legs stay with "run".
    player->Play("hurt");
    EXPECT_EQ(player->DrivingClip("Spine"), "hurt");
    EXPECT_EQ(player->DrivingClip("Spine/Chest"), "bite");  // layer 15 over 5
    EXPECT_EQ(player->DrivingClip("Legs"), "run");
}

TEST_F(ClipPlayerTest, AMixingTransformOutsideTheModelIsRefused) {
    // Created in the active scene but not under "Model", so no path leads to it from the player.
    engine::SceneObject* stranger = engine::Scene::Active().CreateObject("Stranger");
    testing::internal::CaptureStderr();
    player->state("bite")->AddMixingTransform(stranger->transform());
    std::string log = testing::internal::GetCapturedStderr();
    // The refused call must leave no entry behind, and the log names the clip so that the faulty
    // setup can be found.
    EXPECT_TRUE(player->state("bite")->mixingTransforms().empty());
    EXPECT_NE(log.find("bite"), std::string::npos);
}

TEST_F(ClipPlayerTest, AuthoredMixingTransformsAndRuntimeClips) {
    engine::AnimationClipDef def;
    def.name = "roar";
    def.length = 1.f;
    def.layer = 16;
    // Here the bone is given as a path in the clip definition, the counterpart of calling
    // AddMixingTransform on the state.
    def.mixingTransforms = {"Spine/Chest/Head"};
    ASSERT_NE(player->AddClip(def), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(player->AddClip(def), nullptr);  // the name is taken
    // A fresh name, so that the zero length is the only reason left to refuse the clip.
    def.name = "silent";
    def.length = 0.f;
    EXPECT_EQ(player->AddClip(def), nullptr);
    // Ends the capture begun above; the text is dropped because this test only cares about the
    // null results.
    testing::internal::GetCapturedStderr();
    // Layer 16 leaves "idle" on layer 0 running, so the chest, outside the clip's one bone, is
    // still driven by "idle".
    player->Play("roar");
    EXPECT_EQ(player->DrivingClip("Spine/Chest/Head"), "roar");
    EXPECT_EQ(player->DrivingClip("Spine/Chest"), "idle");
}

// Ten steps would be a full second, well over the 0.4 second fade. With time scaled to zero
// neither the fade weight nor the clip time may move.
TEST_F(ClipPlayerTest, NothingMovesAtTimeScaleZero) {
    player->CrossFade("run", 0.4f);
    engine::Time::timeScale = 0.f;
    Step(10);
    EXPECT_EQ(player->state("run")->weight, 0.f);
    EXPECT_EQ(player->state("idle")->time, 0.f);
}

TEST_F(ClipPlayerTest, UnknownClipsAreLoggedOnce) {
    testing::internal::CaptureStderr();
    EXPECT_FALSE(player->Play("fly"));
    EXPECT_FALSE(player->CrossFade("fly", 0.2f));
    std::string log = testing::internal::GetCapturedStderr();
    // Equal first and last positions mean that the quoted name does not appear twice, although
    // Play and CrossFade both asked for it.
    EXPECT_EQ(log.find("\"fly\""), log.rfind("\"fly\"")) << log;
    // A request that fails must not stop the clip that is already playing.
    EXPECT_TRUE(player->IsPlaying("idle"));
}

TEST(ClipPlayerContent, BadClipListsStopTheLoad) {
    struct Case {
        const char* what;
        const char* clips;
        const char* message;
    };
    const Case cases[] = {
        {"duplicate", R"([{"name": "a"}, {"name": "a"}])", "second clip named \"a\""},
        {"no name", R"([{"length": 1}])", "needs a \"name\""},
        {"zero length", R"([{"name": "a", "length": 0}])", "length must be above 0"},
        {"bad wrap mode", R"([{"name": "a", "wrapMode": "Bounce"}])", "unknown value \"Bounce\""},
        {"unknown field", R"([{"name": "a", "loop": true}])", "unknown field \"loop\""},
    };
    // The clip lists are well-formed JSON, so the refusal comes from the loader's own checks and
    // not from the parser.
    for (const Case& c : cases) {
        wktest::World world;
        std::string err;
        EXPECT_FALSE(engine::content::LoadSceneJson(Model(json::parse(c.clips)), "test scene", &err))
            << c.what;
        EXPECT_NE(err.find(c.message), std::string::npos) << c.what << ": " << err;
        // The trailing slash asks for a path that leads to an entry of the list, not just to the
        // field.
        EXPECT_NE(err.find("/clips/"), std::string::npos) << c.what << ": " << err;
        EXPECT_EQ(engine::Scene::Active().Find("Model"), nullptr);
    }
}

TEST(ClipPlayerContent, AClonePlaysItsOwnClips) {
    wktest::World world;
    ASSERT_TRUE(world.Load(Model(Clips(), "idle")));
    auto* original = world.Get<ClipPlayer>("Model");
    // Both run-time changes come before the copy is made, so they would show up in the clone if
    // state were copied along.
    original->state("run")->speed = 2.5f;
    original->Play("run");
    engine::SceneObject* copy = engine::Instantiate(world.Find("Model"));
    auto* clone = copy->GetComponent<ClipPlayer>();
    EXPECT_TRUE(clone->IsPlaying("idle"));  // authored values, not the original's run-time state
    EXPECT_EQ(clone->state("run")->speed, 1.f);
    EXPECT_EQ(clone->stateCount(), 5);
}

}  // namespace

// A hurt clip cuts through a half-done fade and an attack on another layer.
TEST_F(ClipPlayerTest, PlayingInterruptsARunningFade) {
    // Two steps into the fade "idle" is at half weight and due to stop. Play has to end "run" at
    // once, bring "idle" back to 1 and forget the pending stop; four more steps outlast the 0.2
    // seconds the fade had left.
    player->CrossFade("run", 0.4f);
    Step(2);
    ASSERT_TRUE(player->state("run")->fading());
    ASSERT_TRUE(player->Play("idle"));
    EXPECT_FALSE(player->IsPlaying("run"));
    Step(4);
    EXPECT_TRUE(player->IsPlaying("idle"));
    EXPECT_EQ(player->state("idle")->weight, 1.f) << "no fade left over on the clip that was fading out";

    // Sets up both sides of a fade on layer 0 and a clip on layer 15, so StopAll has three clips
    // to end with one call.
    player->CrossFade("run", 0.4f);
    player->Play("bite");
    Step();
    ASSERT_TRUE(player->Play("hurt", PlayMode::StopAll));
    EXPECT_FALSE(player->IsPlaying("bite"));
    EXPECT_FALSE(player->IsPlaying("run"));
    EXPECT_FALSE(player->IsPlaying("idle"));
    EXPECT_EQ(player->DrivingClip("Spine/Chest"), "hurt");
}

// A long clip list: the clips past the 64th play, advance and stop like the first ones, and
// the playing ones are visited in the order of the list.
TEST(ClipPlayerContent, ClipsPastTheSixtyFourthPlayLikeTheFirst) {
    // Each clip has the layer of its own index, so starting one does not stop another. "c66" is
    // the only one that ends by itself: its 0.25 seconds are not over after two steps but are
    // after the third.
    json clips = json::array();
    for (int i = 0; i < 70; ++i)
        clips.push_back({{"name", "c" + std::to_string(i)},
                         {"length", i == 66 ? 0.25 : 1.0},
                         {"layer", i},
                         {"wrapMode", i == 66 ? "Once" : "Loop"}});
    wktest::World world;
    ASSERT_TRUE(world.Load(Model(clips)));
    auto* player = world.Get<ClipPlayer>("Model");
    ASSERT_TRUE(player);
    player->Stop();
    // Started out of list order on purpose, so that the visiting order checked below cannot be
    // mere starting order.
    for (const char* c : {"c69", "c0", "c66", "c63"}) ASSERT_TRUE(player->Play(c)) << c;
    world.Step(2, 0.1);
    for (const char* c : {"c0", "c63", "c69"}) {
        EXPECT_TRUE(player->IsPlaying(c)) << c;
        EXPECT_NEAR(player->state(c)->time, 0.2f, 1e-4) << c;
    }
    std::vector<std::string> order;
    player->ForEachPlaying([&](const engine::AnimationState& s) { order.push_back(s.name()); });
    EXPECT_EQ(order, (std::vector<std::string>{"c0", "c63", "c66", "c69"}));
    world.Step(1, 0.1);
    EXPECT_FALSE(player->IsPlaying("c66")) << "a clip played once stops at its end";

    // With "c66" ended and these two stopped, "c69" is the only clip left playing.
    for (const char* c : {"c0", "c63"}) player->Stop(c);
    EXPECT_TRUE(player->isPlaying()) << "only a clip past the 64th plays";
    player->Stop("c69");
    EXPECT_FALSE(player->isPlaying());
}
