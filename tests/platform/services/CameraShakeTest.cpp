/*
 * Checks that a camera shake is visible in the drawn pose yet hidden from the game's own code. A
 * watcher on the same object records the position it reads in both update phases, while the tests
 * read the pose between frames. They also cover paused time, disabling midway and the game's
 * random numbers.
 */
#include "platform/services/CameraShake.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "support/World.h"

using engine::CameraShake;
using nlohmann::json;

// A follow camera's view of its own position: what it reads in Update and LateUpdate.
class CameraWatcher : public engine::Behaviour {
  public:
    std::vector<glm::vec3> seen;
    void Update() override { seen.push_back(transform()->localPosition()); }
    void LateUpdate() override { seen.push_back(transform()->localPosition()); }
    static void Reflect(engine::TypeInfo<CameraWatcher>&) {}
};
ENGINE_COMPONENT(CameraWatcher);

namespace {

class CameraShakeTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(world.Load(json::parse(R"({"objects": [
          {"name": "Maincam", "position": [1, 2, 3],
           "components": [{"type": "CameraShake", "duration": 0.3, "magnitude": 0.2}, {"type": "CameraWatcher"}]}
        ]})")));
        shake = world.Get<CameraShake>("Maincam");
        cam = world.Find("Maincam")->transform();
    }
    wktest::World world;
    CameraShake* shake = nullptr;
    engine::Transform* cam = nullptr;
    const glm::vec3 home{1, 2, 3};
};

TEST_F(CameraShakeTest, ShakesWhileDrawnAndSettlesBackExactly) {
    world.Find("Maincam")->SendMessage("Shake");
    world.Step(1, 0.1);
    const glm::vec3 drawn = cam->localPosition();  // between frames the shaken pose is what is drawn
    EXPECT_GT(glm::length(drawn - home), 0.f);
    EXPECT_LE(glm::length(drawn - home), 0.2f * 1.8f);
    // With the first step this makes 0.4 s, past the 0.3 s duration. The comparison with home is
    // exact, so the offset must leave no rounding behind.
    world.Step(3, 0.1);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(cam->localPosition(), home);
    for (const glm::vec3& p : world.Get<CameraWatcher>("Maincam")->seen) EXPECT_EQ(p, home);
}

TEST_F(CameraShakeTest, EndsEvenWhenTheGameIsPaused) {
    engine::Time::timeScale = 0.f;
    shake->Shake();
    // Four steps of 0.1 s outlast the 0.3 s shake only if it counts unscaled time, as scaled time
    // stands still here.
    world.Step(4, 0.1);
    EXPECT_FALSE(shake->shaking());
    EXPECT_EQ(cam->localPosition(), home);
}

TEST_F(CameraShakeTest, DisablingRestoresTheCamera) {
    shake->Shake();
    world.Step(1, 0.1);
    shake->SetEnabled(false);
    // Checked before the next step: disabling itself has to put the camera back in the middle of a
    // shake.
    EXPECT_EQ(cam->localPosition(), home);
    world.Step(1, 0.1);
    EXPECT_EQ(cam->localPosition(), home);
}

TEST_F(CameraShakeTest, ShakingLeavesTheGamesRandomDrawsAlone) {
    engine::Random::InitState(7);
    shake->Shake();
    world.Step(2, 0.1);
    const auto shaken = engine::Random::NextU64();
    engine::Random::InitState(7);
    world.Step(2, 0.1);
    EXPECT_EQ(engine::Random::NextU64(), shaken);
}

}  // namespace
