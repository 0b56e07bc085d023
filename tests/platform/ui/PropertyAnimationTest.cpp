/*
 * Plays keyframed clips on a UI panel and checks the values they leave on its rect, image and
 * transform, and the calls their events make on a Receiver. A rig loads the panel's scene and
 * looks up its components; a test then starts a clip, by name or by enabling the object, and runs
 * frames. The last test feeds malformed tracks to the scene loader instead and looks for the fault
 * in the error text. The time scale is global, so the test that stops it sets it back.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "UiFixture.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Image.h"
#include "platform/ui/PropertyAnimation.h"
#include "platform/ui/RectTransform.h"

using nlohmann::json;
using uitest::kDt;

namespace {

// A panel "P" with a slide (game time, calling R.SetLevel at 0 and 0.5) and a fade (real time).
json Panel(bool active = true) {
    // The raw string is cut in two so that the active flag can be spliced in as a bare JSON true
    // or false.
    return json::parse(R"({"objects": [
      {"name": "R", "components": [{"type": "Receiver"}]},
      {"name": "Canvas", "components": [{"type": "Canvas"}], "children": [
        {"name": "P", "active": )" +
                       std::string(active ? "true" : "false") + R"(,
         "components": [
          {"type": "RectTransform", "anchoredPosition": [0, 0], "sizeDelta": [100, 100]},
          {"type": "Image", "color": [1, 1, 1, 1]},
          {"type": "PropertyAnimation", "playOnEnable": "", "clips": [
            {"name": "Slide", "tracks": [
               {"property": "AnchoredPosition", "keys": [{"time": 0, "value": [0, -300]}, {"time": 0.3, "value": [0, 0.1]},
                                                          {"time": 1, "value": [120, 0.3]}]},
               {"property": "Scale", "keys": [{"time": 0, "value": 0.5}, {"time": 1, "value": 1}]},
               {"property": "Rotation", "keys": [{"time": 0, "value": 90}, {"time": 1, "value": 0}]}],
             "events": [{"time": 0, "call": {"target": {"ref": "R"}, "op": "SetLevel", "arg": 1}},
                        {"time": 0.5, "call": {"target": {"ref": "R"}, "op": "SetLevel", "arg": 2}}]},
            {"name": "Fade", "unscaledTime": true, "tracks": [
               {"property": "Color", "keys": [{"time": 0, "value": [1, 0, 0, 0]}, {"time": 0.4, "value": [0, 0, 1, 0.7]}]}]},
            {"name": "Blink", "loop": true, "tracks": [
               {"property": "Alpha", "keys": [{"time": 0, "value": 0}, {"time": 0.2, "value": 1}]}],
             "events": [{"time": 0.1, "call": {"target": {"ref": "R"}, "op": "Count"}}]}]}]}]}]})");
}

// Loads the panel and keeps pointers to the parts the tests read. The load is checked with EXPECT
// because gtest's ASSERT macros return from the function, which a constructor does not allow; a
// test that needs the pointers has to assert them itself.
struct Rig {
    wktest::World w;
    engine::PropertyAnimation* anim = nullptr;
    engine::RectTransform* rect = nullptr;
    engine::Image* image = nullptr;
    uitest::Receiver* r = nullptr;
    explicit Rig(bool active = true) {
        EXPECT_TRUE(w.Load(Panel(active)));
        anim = w.Get<engine::PropertyAnimation>("Canvas/P");
        rect = w.Get<engine::RectTransform>("Canvas/P");
        image = w.Get<engine::Image>("Canvas/P");
        r = w.Get<uitest::Receiver>("R");
    }
};

}  // namespace

TEST(PropertyAnimation, InterpolatesBetweenKeysAndEndsExactlyOnTheLast) {
    Rig g;
    ASSERT_TRUE(g.anim && g.rect && g.r);
    ASSERT_TRUE(g.anim->Play("Slide"));
    // The first keys apply at once and the event at 0 fires on the start.
    EXPECT_EQ(g.rect->anchoredPosition, glm::vec2(0, -300));
    EXPECT_EQ(g.r->levels, std::vector<int>{1});
    g.w.Step(9);  // 0.15 s: half way to the second key
    // Half way from -300 to 0.1 is -149.95, inside the tolerance. Scale has only keys at 0 and 1,
    // so at 0.15 s it is 0.5 + 0.5 * 0.15 = 0.575: each track finds its own pair of keys.
    EXPECT_NEAR(g.rect->anchoredPosition.y, -150, 0.5);
    EXPECT_NEAR(g.anim->transform()->localScale().x, 0.575f, 1e-3);
    // Brings the clip to 0.55 s, just past the event at 0.5. The next run takes it to 1.15 s, past
    // the last keys at 1.
    g.w.Run(0.4);
    EXPECT_EQ(g.r->levels, (std::vector<int>{1, 2}));
    g.w.Run(0.6);
    EXPECT_FALSE(g.anim->IsPlaying());
    // Not 119.99...: the values of the last keys themselves.
    EXPECT_EQ(g.rect->anchoredPosition, glm::vec2(120, 0.3f));
    EXPECT_EQ(g.anim->transform()->localScale(), glm::vec3(1));
    EXPECT_NEAR(g.anim->transform()->localEulerAngles().z, 0, 1e-4);
    g.w.Run(0.5);
    EXPECT_EQ(g.r->levels, (std::vector<int>{1, 2})) << "events fire once";
}

TEST(PropertyAnimation, GameTimeClipsStandStillAtTimeScaleZeroUnscaledOnesPlay) {
    Rig g;
    engine::Time::timeScale = 0.f;
    g.anim->Play("Slide");
    g.w.Run(1.5);
    EXPECT_TRUE(g.anim->IsPlaying("Slide"));
    // Play applied the first keys, and with no game time passing nothing has moved since.
    EXPECT_EQ(g.rect->anchoredPosition, glm::vec2(0, -300));
    // Starting Fade replaces Slide rather than running beside it: Slide would still be waiting at
    // time scale 0, and IsPlaying() below could not turn false.
    g.anim->Play("Fade");
    g.w.Run(0.2);
    // Half of the 0.4 s fade gives half of 0.7. One frame changes alpha by about 0.03, so the
    // tolerance leaves less than a frame of slack.
    EXPECT_NEAR(g.image->color.a, 0.35f, 0.02f);
    g.w.Run(0.3);
    EXPECT_FALSE(g.anim->IsPlaying());
    EXPECT_EQ(g.image->color, glm::vec4(0, 0, 1, 0.7f));
    engine::Time::timeScale = 1.f;
}

TEST(PropertyAnimation, PlaysOnEnableFromTheStartAndHoldsWhileInactive) {
    // Loaded inactive, so that playOnEnable can be set before the object is enabled for the first
    // time.
    Rig g(false);
    g.anim->playOnEnable = "Slide";
    g.anim->gameObject()->SetActive(true);
    EXPECT_TRUE(g.anim->IsPlaying("Slide"));
    g.w.Run(0.5);
    // At about 0.5 s the slide is between its keys at 0.3 and 1, so x is near 120 * 0.2 / 0.7 =
    // 34: a value that neither a reset nor a finished clip would leave.
    const float held = g.rect->anchoredPosition.x;
    g.anim->gameObject()->SetActive(false);
    g.w.Run(1);
    EXPECT_EQ(g.rect->anchoredPosition.x, held);
    g.anim->gameObject()->SetActive(true);  // opened again: from the beginning
    EXPECT_EQ(g.rect->anchoredPosition, glm::vec2(0, -300));
    // An unknown name is refused and leaves the running clip alone.
    EXPECT_FALSE(g.anim->Play("Nope"));
    EXPECT_TRUE(g.anim->IsPlaying("Slide"));
}

TEST(PropertyAnimation, LoopingClipsWrapAndFireTheirEventsEachPass) {
    Rig g;
    g.anim->Play("Blink");
    g.w.Run(1.0 + kDt / 2);  // five passes of 0.2 s
    EXPECT_TRUE(g.anim->IsPlaying("Blink"));
    // The event sits at 0.1 in each pass, so it fires at 0.1, 0.3, 0.5, 0.7 and 0.9 s; the sixth
    // would come at 1.1.
    EXPECT_EQ(g.r->clicks, 5);
    EXPECT_GE(g.anim->time(), 0.f);
    EXPECT_LT(g.anim->time(), 0.2f);
}

TEST(PropertyAnimation, BrokenTracksStopTheLoadWithTheirPath) {
    // Puts the track on an object with no other component, so even well-formed Alpha and
    // AnchoredPosition tracks fail here for want of a target.
    const auto scene = [](const std::string& track) {
        return json::parse(
            R"({"objects": [{"name": "A", "components": [{"type": "PropertyAnimation", "clips": [
            {"name": "C", "tracks": [)" +
            track + "]}]}]}]}");
    };
    // Each track is paired with a piece of the error it must give. The three-number key and the
    // negative time also sit on an object without a target, yet the error has to name the fault in
    // the key.
    const std::pair<const char*, const char*> cases[] = {
        {R"({"property": "Scale", "keys": [{"time": 1, "value": 1}, {"time": 0.5, "value": 2}]})",
         "clips/0/tracks/0: key 1 comes before the key ahead of it"},
        {R"({"property": "AnchoredPosition", "keys": [{"time": 0, "value": [1, 2, 3]}]})",
         "key 0 has 3 numbers; \"AnchoredPosition\" takes 2"},
        {R"({"property": "Scale", "keys": []})", "a track needs at least one key"},
        {R"({"property": "Alpha", "keys": [{"time": -1, "value": 0}]})", "a key's time must be 0 or more"},
        {R"({"property": "Alpha", "keys": [{"time": 0, "value": 0}]})",
         "\"A\" has no image or text to colour"},
        {R"({"property": "AnchoredPosition", "keys": [{"time": 0, "value": [0, 0]}]})",
         "\"A\" has no RectTransform"},
        {R"({"property": "Wobble", "keys": [{"time": 0, "value": 0}]})", "Wobble"},
    };
    for (const auto& [track, message] : cases) {
        // A fresh world for each case, so that finding no "A" afterwards speaks for this load
        // alone.
        wktest::World w;
        std::string err;
        EXPECT_FALSE(engine::content::LoadSceneJson(scene(track), "inline scene", &err)) << track;
        EXPECT_NE(err.find(message), std::string::npos) << err;
        EXPECT_EQ(engine::Scene::Active().Find("A"), nullptr) << "a broken scene never half-loads";
    }
}
