// What an animal's body shows, read from its clip player, its animator or its motion,
// through the engine's real frame loop.
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/AnimalModel.h"
#include "support/World.h"

namespace {
using engine::AnimalAction;

TEST(AnimalActionTest, ClipAndStateNamesMapToActions) {
    struct Case {
        const char* name;
        AnimalAction action;
    };
    // The names come in mixed case with digits and suffixes, so an exact lookup would not pass.
    // "run_attack" holds two action words and must give Attack, so the attack words have to win
    // over the run ones. "Roar" matches no action and falls back to Auto.
    const Case cases[] = {
        {"Idle", AnimalAction::Idle},         {"walk_slow", AnimalAction::Walk},
        {"Swim", AnimalAction::Swim},         {"Run", AnimalAction::Run},
        {"Gallop", AnimalAction::Run},        {"Eat", AnimalAction::Eat},
        {"Drink", AnimalAction::Eat},         {"Attack2", AnimalAction::Attack},
        {"Bite", AnimalAction::Attack},       {"Combo1", AnimalAction::Attack},
        {"run_attack", AnimalAction::Attack}, {"Hit", AnimalAction::Hurt},
        {"Hurt", AnimalAction::Hurt},         {"Death01", AnimalAction::Death},
        {"die", AnimalAction::Death},         {"Stunned", AnimalAction::Stunned},
        {"Webbed", AnimalAction::Webbed},     {"Frozen", AnimalAction::Frozen},
        {"Roar", AnimalAction::Auto},         {"", AnimalAction::Auto},
    };
    for (const Case& c : cases) EXPECT_EQ(engine::ActionFromName(c.name), c.action) << c.name;
}

class AnimalModelTest : public ::testing::Test {
  protected:
    // Each element of extra is appended as one more component after the AnimalModel, and an empty
    // extra leaves the animal with its model alone. A failed load only records a failure and goes
    // on, so callers check the returned pointer before they use it.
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
    // One second outlasts the 0.6 second bite, which has no wrapMode, while the walk below it
    // loops and is there to return to.
    world.Run(1.0);
    EXPECT_EQ(model->shownAction(), AnimalAction::Walk) << "back to walking once the bite ends";
}

TEST_F(AnimalModelTest, WithoutAnimationItShowsHowFastItMoves) {
    auto* model = Spawn({});
    ASSERT_NE(model, nullptr);
    engine::Transform* t = model->transform();
    auto moveFor = [&](float speed, double seconds) { world.MoveFor(t, speed, seconds); };
    world.Step(5);
    EXPECT_EQ(model->shownAction(), AnimalAction::Idle);
    // Spawn sets runSpeed to 3, so 1.2 is well under it and reads as a walk, while the 5 used next
    // is over it and reads as a run.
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
    // Copied by value before the action changes, so the two poses can be compared after the body
    // has moved.
    const glm::mat4 standing = model->Pose().front().matrix;  // the torso comes first
    model->action = AnimalAction::Death;
    world.Run(1.0);
    const glm::mat4 lying = model->Pose().front().matrix;
    // GLM matrices are stored by column: column 1 is the torso's own up axis in the posed space
    // and column 3 its position. Normalizing takes the part's scale out, so y alone gives the
    // tilt: above 0.95 is within about 18 degrees of upright, and below 0.2 within about 12
    // degrees of flat.
    const glm::vec3 upStanding = glm::normalize(glm::vec3(standing[1])),
                    upLying = glm::normalize(glm::vec3(lying[1]));
    EXPECT_GT(upStanding.y, 0.95f);
    EXPECT_LT(std::abs(upLying.y), 0.2f) << "the torso's up axis lies flat";
    EXPECT_LT(lying[3].y, standing[3].y * 0.7f) << "and it sinks to the ground";
}

}  // namespace
