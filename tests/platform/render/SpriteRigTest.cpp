/*
 * Drives a small animated figure through its animator and checks what the rig does to the parts
 * below it. The loader builds a controller with two states switched by one Bool. The test sets the
 * Bool, jumps to chosen points of the playing clip, steps the world and compares the part's
 * transform and the other sprite's visibility.
 */
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "platform/anim/Animator.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/render/SpriteRenderer.h"
#include "platform/render/SpriteRig.h"
#include "support/World.h"

using nlohmann::json;

namespace {

// A figure with one part that hops in "Hop" and is still in "Rest"; its "Smile" shows only while hopping.
bool LoadFigure(wktest::World& w) {
    const json controller = {
        {"parameters", {{{"name", "hop"}, {"type", "Bool"}}}},
        {"states",
         {{{"name", "Rest"}, {"clip", "Rest"}, {"length", 1.0}, {"loop", true}},
          {{"name", "Hop"}, {"clip", "Hop"}, {"length", 1.0}, {"loop", true}}}},
        {"transitions",
         {{{"from", "Rest"}, {"to", "Hop"}, {"conditions", {{{"parameter", "hop"}, {"mode", "If"}}}}},
          {{"from", "Hop"}, {"to", "Rest"}, {"conditions", {{{"parameter", "hop"}, {"mode", "IfNot"}}}}}}}};
    // Both motions drive the same part, so their results must combine: the first moves and turns
    // it, the second stretches it in y. Rest has no entry here, so the part should keep its own
    // pose there.
    const json rig = {{"type", "SpriteRig"},
                      {"clips",
                       {{{"clip", "Hop"},
                         {"show", {"Smile"}},
                         {"motions",
                          {{{"part", "Part"}, {"move", {0, 1}}, {"turn", 90}},
                           {{"part", "Part"}, {"grow", {0, 0.5}}, {"wave", "Bounce"}, {"phase", 0.5}}}}}}}};
    const json sprite = {{"type", "SpriteRenderer"}};
    return w.Load({{"objects",
                    {{{"name", "Figure"},
                      {"components", {{{"type", "Animator"}, {"controller", controller}}, rig}},
                      {"children",
                       {{{"name", "Part"}, {"position", {2, 3, 0}}, {"components", {sprite}}},
                        {{"name", "Smile"}, {"components", {sprite}}}}}}}}});
}

}  // namespace

TEST(SpriteRig, PartsFollowThePlayingClipAndRestOutsideIt) {
    wktest::World w(1, false);
    ASSERT_TRUE(LoadFigure(w));
    w.Step();
    auto* anim = w.Get<engine::Animator>("Figure");
    engine::Transform* part = w.Find("Figure/Part")->transform();
    auto* smile = w.Get<engine::SpriteRenderer>("Figure/Smile");
    EXPECT_FALSE(smile->enabled());

    anim->SetBool("hop", true);
    w.Step();
    ASSERT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Hop"));
    // A quarter into the clip: the sine at its top, the bounce (half a wave later) too.
    anim->Play("Hop", 0.25f);
    // The step lets the rig pose the part at the point Play has set, and is tiny so the clip
    // hardly moves on from it.
    w.Step(1, 1e-6);
    EXPECT_NEAR(part->localPosition().x, 2.f, 1e-3f);
    // The motion adds to the loaded position: 3 + 1 = 4 here, and 3 - 1 = 2 at the bottom of the
    // wave.
    EXPECT_NEAR(part->localPosition().y, 4.f, 1e-3f);
    EXPECT_NEAR(part->localEulerAngles().z, 90.f, 0.1f);
    EXPECT_NEAR(part->localScale().y, 1.5f, 1e-3f);
    EXPECT_NEAR(part->localScale().x, 1.f, 1e-6f);
    EXPECT_TRUE(smile->enabled());
    // Three quarters in: the sine at its bottom, the bounce at its top again (it never dips).
    anim->Play("Hop", 0.75f);
    w.Step(1, 1e-6);
    EXPECT_NEAR(part->localPosition().y, 2.f, 1e-3f);
    EXPECT_NEAR(part->localScale().y, 1.5f, 1e-3f);

    anim->SetBool("hop", false);
    w.Step();
    ASSERT_TRUE(anim->GetCurrentAnimatorStateInfo().IsName("Rest"));
    // Compared exactly: leaving the clip must bring back the loaded position, with no rounding
    // left over.
    EXPECT_EQ(part->localPosition(), glm::vec3(2, 3, 0));
    EXPECT_NEAR(part->localScale().y, 1.f, 1e-6f);
    EXPECT_FALSE(smile->enabled());
}
