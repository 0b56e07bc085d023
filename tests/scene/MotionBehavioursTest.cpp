/*
 * Runs small scene behaviours through the frame loop: things that spin, bob, shake or orbit, the
 * minimap, the cursor lock and scene singletons. The tests build their objects with One(), load
 * them into a wktest::World, step frames and read the result back by object path. Time::timeScale
 * is shared by the whole engine, and both the full map and the first test stop it. Key presses are
 * therefore scripted against unscaled time, which goes on while the level stands still.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <glm/gtc/quaternion.hpp>

#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/input/ScriptedInput.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Minimap.h"
#include "scene/SceneSingleton.h"
#include "scene/ShakeObject.h"
#include "scene/UpDownObjectC.h"
#include "support/World.h"

namespace {
nlohmann::json One(const std::string& name, nlohmann::json components,
                   nlohmann::json extra = nlohmann::json::object()) {
    nlohmann::json o = {{"name", name}, {"components", std::move(components)}};
    // Extras are written last and at the top level of the object, beside "components", so an extra
    // with the same key replaces what is there.
    for (auto& [k, v] : extra.items()) o[k] = v;
    return o;
}
glm::vec3 Pos(wktest::World& w, const std::string& path) {
    return w.Find(path)->transform()->position();
}
float Yaw(wktest::World& w, const std::string& path) {
    return w.Find(path)->transform()->localEulerAngles().y;
}
}  // namespace

TEST(MotionBehaviours, NothingMovesAtTimeScaleZero) {
    wktest::World w;
    ASSERT_TRUE(w.Load(
        {{"objects",
          {One("Spin", {{{"type", "RotateObjectC"}}}), One("Bob", {{{"type", "UpDownObjectC"}}}),
           One("Turntable", {{{"type", "RotateObjectWithSwipe"}}}),
           One("Water", {{{"type", "MeshRenderer"}}, {{"type", "Scroll_Uv"}}}),
           One("Spark", {{{"type", "SelfDestruct"}, {"selfdestruct_in", 0.5}}}),
           One("Cam", {{{"type", "Camera"}}}, {{"position", {0, 2, -10}}}),
           One("Orbit", {{{"type", "RotateCameraAround"}, {"cam", {{"ref", "Cam"}}}, {"speed", 90}}})}}}));
    // Stopped before the first frame, so the values checked below are the ones the scene was
    // loaded with. Frames still run for two seconds, four times what Spark would need to remove
    // itself.
    engine::Time::timeScale = 0.f;
    w.Run(2.0);
    EXPECT_NEAR(Yaw(w, "Spin"), 0.f, 1e-3f);
    EXPECT_NEAR(Pos(w, "Bob").y, 0.f, 1e-3f);
    EXPECT_NEAR(Yaw(w, "Turntable"), 0.f, 1e-3f);
    EXPECT_EQ(w.Get<engine::MeshRenderer>("Water")->material.mainTextureOffset, glm::vec2(0.f));
    EXPECT_NE(w.Find("Spark"), nullptr);
    EXPECT_NEAR(glm::distance(Pos(w, "Cam"), glm::vec3(0, 2, -10)), 0.f, 1e-3f);

    engine::Time::timeScale = 1.f;
    w.Run(1.0);
    // A quarter turn about the orbit's centre, looking at it.
    EXPECT_NEAR(Pos(w, "Cam").x, -10.f, 0.3f);
    EXPECT_NEAR(Pos(w, "Cam").z, 0.f, 0.3f);
    EXPECT_NEAR(Yaw(w, "Spin"), 5.f, 0.2f);                // 5 degrees per second
    // One second holds 50 physics steps, so the turn is 12.5 degrees. It goes by steps and not by
    // degrees per second as for Spin.
    EXPECT_NEAR(Yaw(w, "Turntable"), 0.25f * 50.f, 0.6f);  // a quarter degree per physics step
    const glm::vec2 uv = w.Get<engine::MeshRenderer>("Water")->material.mainTextureOffset;
    // The offset is the game time times 0.5 and not a sum of frame steps, so it matches Time::time
    // closely, however the frames fell.
    EXPECT_NEAR(uv.x, engine::Time::time * 0.5f, 1e-3f);
    EXPECT_EQ(w.Find("Spark"), nullptr);
}

TEST(MotionBehaviours, UpDownSwingsAndJittersInPlaceWithoutADuration) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects",
                         {One("Swing", {{{"type", "UpDownObjectC"}}}),
                          One("Jitter", {{{"type", "UpDownObjectC"}, {"duration", 0}}})}}}));
    w.Run(1.0);
    EXPECT_NEAR(Pos(w, "Swing").y, 5.f, 0.2f);
    w.Run(1.0);
    EXPECT_NEAR(Pos(w, "Swing").y, 0.f, 0.5f) << "back down, give or take the frames of the reversals";
    // With a duration of 0 there is no time to travel either way, so after two seconds it must
    // still be near its start and not have drifted off.
    EXPECT_LT(std::abs(Pos(w, "Jitter").y), 0.2f);
}

TEST(MotionBehaviours, AShakeFadesOutAndKeepsItsLastRotation) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {One("Sign", {{{"type", "ShakeObject"}}})}}}));
    w.Step();
    auto* s = w.Get<game::ShakeObject>("Sign");
    s->Shake();
    w.Step(10);
    const glm::quat shaken = w.Find("Sign")->transform()->rotation();
    EXPECT_GT(std::abs(shaken.x) + std::abs(shaken.y) + std::abs(shaken.z), 0.f);
    // Together with the ten frames above this makes 155, a little past the 150 that the intensity
    // needs to run out.
    w.Step(145);
    EXPECT_LE(s->temp_shake_intensity, 0.f) << "0.3 / 0.002 = 150 frames";
    const glm::quat last = w.Find("Sign")->transform()->rotation();
    w.Step(10);
    // Compared exactly: once the shake is over nothing may write the rotation, not even to set it
    // back upright.
    EXPECT_EQ(w.Find("Sign")->transform()->rotation(), last);
}

TEST(MotionBehaviours, MinimapCameraTogglesWithM) {
    wktest::World w;
    ASSERT_TRUE(
        w.Load({{"objects",
                 {One("MapCam", {{{"type", "Camera"}}}),
                  One("Toggle", {{{"type", "MinimapOnOffC"}, {"minimapCam", {{"ref", "MapCam"}}}}})}}}));
    w.Step();
    engine::ScriptedInput::KeyDown(engine::KeyCode::M, engine::Time::unscaledTime);
    engine::ScriptedInput::KeyUp(engine::KeyCode::M, engine::Time::unscaledTime + 0.05f);
    w.Step(6);
    EXPECT_FALSE(w.Find("MapCam")->activeSelf());
    // This time the key is still down when the camera is checked, so the toggle happens on the
    // press and doesn't wait for the release.
    engine::ScriptedInput::KeyDown(engine::KeyCode::M, engine::Time::unscaledTime);
    w.Step(2);
    EXPECT_TRUE(w.Find("MapCam")->activeSelf());
}

TEST(MotionBehaviours, CursorLockAndObjectsThatSurviveSceneLoads) {
    wktest::World w;
    ASSERT_TRUE(
        w.Load({{"objects",
                 {One("Lock", {{{"type", "LockMouseC"}}}), One("Keeper", {{{"type", "DontDestroyOnloadC"}}}),
                  One("Buttons", {{{"type", "test"}}})}}}));
    w.Step();
    EXPECT_EQ(engine::Cursor::lockState, engine::CursorLockMode::Locked);
    EXPECT_FALSE(engine::Cursor::visible);
    // The scene change drops Lock, while Keeper has to come through it.
    w.Find("Buttons")->SendMessage("Scene1");  // build index 1: the loading screen
    w.Step();
    EXPECT_EQ(engine::SceneManager::ActiveSceneName(), "Loading");
    EXPECT_NE(w.Find("Keeper"), nullptr);
    EXPECT_EQ(w.Find("Lock"), nullptr);
}

namespace {
// The class passes itself to the base, so Instance() returns a Jukebox and no other singleton
// shares its slot. ENGINE_COMPONENT below makes the name usable as a "type" in scene json.
class Jukebox : public game::MireworksLibrary::Utilities::SceneSingletonPersistent<Jukebox> {
  public:
    static void Reflect(engine::TypeInfo<Jukebox>&) {}
};
ENGINE_COMPONENT(Jukebox);
// No scene here contains a Board, so the first Instance() has to create one.
class Board : public game::MireworksLibrary::Utilities::SceneSingleton<Board> {
  public:
    static void Reflect(engine::TypeInfo<Board>&) {}
};
ENGINE_COMPONENT(Board);
}  // namespace

TEST(Singletons, ASecondPersistentOneRemovesItselfAndTheFirstStays) {
    wktest::World w;
    ASSERT_TRUE(w.Load({{"objects", {One("First", {{{"type", "Jukebox"}}})}}}));
    w.Step();
    Jukebox* first = Jukebox::Instance();
    EXPECT_EQ(first, w.Get<Jukebox>("First"));
    ASSERT_TRUE(w.Load({{"objects", {One("Second", {{{"type", "Jukebox"}}})}}}));
    w.Step();
    // The whole second object goes, not just its component, and it must not have replaced the
    // first as the instance.
    EXPECT_EQ(w.Find("Second"), nullptr);
    EXPECT_EQ(Jukebox::Instance(), first);

    // Without one in the scene, asking makes one.
    Board* made = Board::Instance();
    ASSERT_NE(made, nullptr);
    EXPECT_EQ(Board::Instance(), made);
}

// The full map over a 200 x 200 terrain: M opens it (the level stands still), the stick pans it
// no further than the terrain's edge, zoom stays within its range, and Escape or M closes it and
// gives the level its time back.
TEST(MotionBehaviours, FullMapOpensPansZoomsAndClosesWithoutPausing) {
    wktest::World w;
    ASSERT_TRUE(w.Load(
        {{"objects",
          {One("Terrain",
               {{{"type", "TerrainCollider"}, {"terrain", {{"size", {200, 4, 200}}, {"resolution", 17}}}}},
               {{"position", {-100, 0, -100}}}),
           One("Player", nlohmann::json::array(), {{"position", {30, 0, -20}}}),
           One("MapPanel",
               {{{"type", "Minimap"}, {"target", {{"ref", "Player"}}}}, {{"type", "MinimapOnOffC"}}}),
           One("Keys", {{{"type", "EscapePause"}}})}}}));
    auto* map = w.Get<engine::Minimap>("MapPanel");
    ASSERT_TRUE(map);
    // Six frames are enough to take in the press and the release 0.05 seconds later. Unscaled time
    // is needed because an open map holds the scaled clock at 0.
    auto tap = [&](engine::KeyCode k) {
        engine::ScriptedInput::KeyDown(k, engine::Time::unscaledTime);
        engine::ScriptedInput::KeyUp(k, engine::Time::unscaledTime + 0.05f);
        w.Step(6);
    };
    tap(engine::KeyCode::M);
    ASSERT_TRUE(map->fullOpen);
    EXPECT_EQ(engine::Time::timeScale, 0.f);
    EXPECT_EQ(map->fullCentre, glm::vec2(30.f, -20.f));  // where the player stands

    engine::Input::SetAxisSource(7002, "Horizontal", 1.f);
    w.Step(300);  // five seconds of panning east: stops at the edge
    engine::Input::ClearAxisSource(7002, "Horizontal");
    // The terrain starts at -100 and is 200 wide, so its east edge is at 100. The centre had 70
    // units to go from 30 and stops there while the stick is still held.
    EXPECT_FLOAT_EQ(map->fullCentre.x, 100.f);
    map->ZoomFull(100.f);
    EXPECT_FLOAT_EQ(map->fullZoom, engine::Minimap::kMaxZoom);
    map->ZoomFull(0.001f);
    EXPECT_FLOAT_EQ(map->fullZoom, 1.f);
    glm::vec2 lo, hi;
    ASSERT_TRUE(map->FullBounds(2.f, lo, hi));  // a wide screen shows the terrain's height
    // At zoom 1 the view is as high as the terrain, 200, and the screen shape of 2 makes it 400
    // wide, so it reaches past the terrain at both sides.
    EXPECT_FLOAT_EQ(hi.y - lo.y, 200.f);
    EXPECT_FLOAT_EQ(hi.x - lo.x, 400.f);

    tap(engine::KeyCode::Escape);
    EXPECT_FALSE(map->fullOpen);
    // EscapePause is in the scene too, so one Escape must close the map without also pausing the
    // level.
    EXPECT_EQ(engine::Time::timeScale, 1.f);
    tap(engine::KeyCode::M);
    tap(engine::KeyCode::M);
    EXPECT_FALSE(map->fullOpen);
    EXPECT_EQ(engine::Time::timeScale, 1.f);
}
