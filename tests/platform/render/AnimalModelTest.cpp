// What an animal's body shows, read from its clip player, its animator or its motion,
// through the engine's real frame loop.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/AnimalModel.h"
#include "platform/render/Wander.h"
#include "support/World.h"

namespace {
using engine::AnimalAction;

TEST(AnimalActionTest, ClipAndStateNamesMapToActions) {
    struct Case {
        const char* name;
        AnimalAction action;
    };
    const Case cases[] = {
        {"Idle", AnimalAction::Idle},
        {"walk_slow", AnimalAction::Walk},
        {"Swim", AnimalAction::Walk},
        {"Run", AnimalAction::Run},
        {"Gallop", AnimalAction::Run},
        {"Eat", AnimalAction::Eat},
        {"Drink", AnimalAction::Eat},
        {"Attack2", AnimalAction::Attack},
        {"Bite", AnimalAction::Attack},
        {"Combo1", AnimalAction::Attack},
        {"run_attack", AnimalAction::Attack},
        {"Hit", AnimalAction::Hurt},
        {"Hurt", AnimalAction::Hurt},
        {"Death01", AnimalAction::Death},
        {"die", AnimalAction::Death},
        {"Roar", AnimalAction::Auto},
        {"", AnimalAction::Auto},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ActionFromName(c.name), c.action) << c.name;
}

class AnimalModelTest : public ::testing::Test {
  protected:
    engine::AnimalModel* Spawn(const nlohmann::json& extra) {
        nlohmann::json animal = {
            {"name", "Wolf"},
            {"components", nlohmann::json::array({{{"type", "AnimalModel"}, {"runSpeed", 3}}})}};
        for (const auto& c : extra) animal["components"].push_back(c);
        EXPECT_TRUE(world.Load({{"objects", {animal}}}));
        return world.Get<engine::AnimalModel>("Wolf");
    }
    wktest::World world;
};

TEST_F(AnimalModelTest, ShowsTheStrongestClipOnTheHighestLayer) {
    auto* model = Spawn({{{"type", "ClipPlayer"},
                          {"clip", "Walk"},
                          {"clips",
                           {{{"name", "Walk"}, {"length", 1.0}, {"wrapMode", "Loop"}},
                            {{"name", "Bite"}, {"length", 0.6}, {"layer", 15}}}}}});
    ASSERT_NE(model, nullptr);
    world.Step(3);
    EXPECT_EQ(model->shownAction(), AnimalAction::Walk);
    auto* clips = world.Get<engine::ClipPlayer>("Wolf");
    clips->Play("Bite");
    world.Step(2);
    EXPECT_EQ(model->shownAction(), AnimalAction::Attack) << "the bite on the combo layer wins over the walk";
    world.Run(1.0);
    EXPECT_EQ(model->shownAction(), AnimalAction::Walk) << "back to walking once the bite ends";
}

TEST_F(AnimalModelTest, WithoutAnimationItShowsHowFastItMoves) {
    auto* model = Spawn({});
    ASSERT_NE(model, nullptr);
    engine::Transform* t = model->transform();
    auto moveFor = [&](float speed, double seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            t->Translate({0.f, 0.f, speed / 60.f}, engine::Space::World);
            world.Step();
        }
    };
    world.Step(5);
    EXPECT_EQ(model->shownAction(), AnimalAction::Idle);
    moveFor(1.2f, 1.0);
    EXPECT_EQ(model->shownAction(), AnimalAction::Walk);
    moveFor(5.f, 1.0);
    EXPECT_EQ(model->shownAction(), AnimalAction::Run);
    moveFor(0.f, 1.5);
    EXPECT_EQ(model->shownAction(), AnimalAction::Idle);
}

TEST_F(AnimalModelTest, DeathLaysTheBodyOnItsSide) {
    auto* model = Spawn({});
    ASSERT_NE(model, nullptr);
    world.Step(2);
    const glm::mat4 standing = model->Pose().front().matrix;  // the torso comes first
    model->action = AnimalAction::Death;
    world.Run(1.0);
    const glm::mat4 lying = model->Pose().front().matrix;
    const glm::vec3 upStanding = glm::normalize(glm::vec3(standing[1])),
                    upLying = glm::normalize(glm::vec3(lying[1]));
    EXPECT_GT(upStanding.y, 0.95f);
    EXPECT_LT(std::abs(upLying.y), 0.2f) << "the torso's up axis lies flat";
    EXPECT_LT(lying[3].y, standing[3].y * 0.7f) << "and it sinks to the ground";
}

TEST_F(AnimalModelTest, WandererStaysOnTheGroundNearHomeAndOutOfTheWater) {
    ASSERT_TRUE(world.Load(
        {{"objects",
          {{{"name", "Ground"},
            {"components",
             {{{"type", "TerrainCollider"},
               {"terrain", {{"size", {60, 8, 60}}, {"resolution", 33}, {"seed", 4}, {"octaves", 3}}}}}}}}}}));
    auto* terrain = world.Get<engine::TerrainCollider>("Ground");
    ASSERT_NE(terrain, nullptr);
    // Ground a little below home counts as the lake shore it must not walk into.
    const float shore = terrain->SampleHeight(30.f, 30.f) - 0.3f;
    ASSERT_TRUE(world.Load({{"objects",
                             {{{"name", "Deer"},
                               {"position", {30, 0, 30}},
                               {"components",
                                {{{"type", "AnimalModel"}},
                                 {{"type", "Wander"},
                                  {"radius", 8},
                                  {"minPause", 0.2},
                                  {"maxPause", 0.5},
                                  {"minGroundHeight", shore}}}}}}}}));
    auto* deer = world.Get<engine::AnimalModel>("Deer");
    ASSERT_NE(deer, nullptr);
    bool moved = false;
    for (int s = 0; s < 20; ++s) {
        world.Run(0.5);
        const glm::vec3 p = deer->transform()->position();
        const float ground = terrain->SampleHeight(p.x, p.z);
        EXPECT_NEAR(p.y, ground, 0.01f) << "feet on the ground at " << s;
        EXPECT_GE(ground, shore - 0.05f) << "out of the water at " << s;
        EXPECT_LE(glm::length(glm::vec2(p.x - 30.f, p.z - 30.f)), 8.5f);
        if (glm::length(glm::vec2(p.x - 30.f, p.z - 30.f)) > 0.5f) moved = true;
    }
    EXPECT_TRUE(moved);
}

}  // namespace
