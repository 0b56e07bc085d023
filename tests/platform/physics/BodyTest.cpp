/*
 * Drops, holds and pushes rigid bodies against terrain and boxes, then checks where they end up
 * and which contacts were reported. Bodies are built by Carcass or by hand, stepped in fixed steps
 * of 0.02 s, and their ContactProbe components write to a shared log. TakeContacts hands that log
 * over, and its order is part of what is tested.
 */
#include "PhysicsFixture.h"
#include "platform/core/Reflect.h"

using namespace engine;
using wktest::ContactProbe;
using wktest::TakeContacts;
using Log = std::vector<std::string>;

namespace {

class Bodies : public wktest::PhysicsTest {
  protected:
    // The box is 0.5 high, so a body at rest has its centre 0.25 above what it lies on.
    Rigidbody* Carcass(const glm::vec3& pos) {
        SceneObject* o = Make("DeathBody", pos);
        o->AddComponent<BoxCollider>()->size = {1.5f, 0.5f, 1.f};
        auto* rb = o->AddComponent<Rigidbody>();
        o->AddComponent<ContactProbe>();
        return rb;
    }
};

TEST_F(Bodies, ADroppedCarcassLandsOnTheTerrainAndStays) {
    TerrainCollider* t = Terrain({-100, 0, -100}, Hills(6.f));
    Sphere("Mist", {20, 4, 20}, 3.f, true);  // a trigger in the way holds nothing up
    Rigidbody* rb = Carcass({20, 15, 20});
    StepPhysics(150);
    Log log = TakeContacts();
    EXPECT_EQ(std::count(log.begin(), log.end(), "DeathBody.Collision(Terrain)"), 1)
        << "one enter, then resting";
    EXPECT_NEAR(glm::length(rb->velocity), 0.f, 0.05f);
    EXPECT_TRUE(rb->isGrounded());
    glm::vec3 c = rb->transform()->position();
    // Measures the gap under the four bottom corners. On a slope some hang in the air, so none may
    // sink but just the lowest has to touch.
    float lowest = 1e9f;
    for (float dx : {-0.75f, 0.75f})
        for (float dz : {-0.5f, 0.5f}) {
            float gap = c.y - 0.25f - t->SampleHeight(c.x + dx, c.z + dz);
            EXPECT_GT(gap, -0.03f) << "no corner sinks in";
            lowest = std::min(lowest, gap);
        }
    EXPECT_LT(lowest, 0.03f) << "resting on the ground, not above it";
    const glm::vec3 rest = c;
    StepPhysics(100);
    EXPECT_NEAR(glm::distance(rb->transform()->position(), rest), 0.f, 0.02f) << "does not creep downhill";
}

TEST_F(Bodies, GravityAndKinematicDecideWhetherABodyFalls) {
    Terrain({-50, 0, -50}, Flat());
    Rigidbody* hanging = Carcass({0, 5, 0});
    hanging->useGravity = false;  // an edible carcass
    Rigidbody* held = Carcass({3, 5, 0});
    held->isKinematic = true;
    StepPhysics(50);
    EXPECT_FLOAT_EQ(hanging->transform()->position().y, 5.f);
    EXPECT_FLOAT_EQ(held->transform()->position().y, 5.f);
    // Collected instead of eaten: the body drops.
    held->isKinematic = false;
    StepPhysics(100);
    // The ground is at 0, so the centre comes to rest at half the box height. The body was held
    // until now and falls once released.
    EXPECT_NEAR(held->transform()->position().y, 0.25f, 0.02f);
}

TEST_F(Bodies, CollisionTellsBothSidesTheOtherObjectsNameAndLayer) {
    auto* rock = Box("Rock", {0, 0, 0}, {4, 1, 4});
    rock->gameObject()->layer = 3;
    rock->gameObject()->AddComponent<ContactProbe>();
    struct Wanderer : Behaviour {
        std::vector<std::pair<std::string, int>> seen;
        void OnCollisionEnter(const Collision& c) override {
            seen.push_back({c.gameObject->name, c.gameObject->layer});
        }
    };
    Rigidbody* rb = Carcass({0, 3, 0});
    auto* w = rb->gameObject()->AddComponent<Wanderer>();
    StepPhysics(100);
    // The rock has no body of its own but is told as well, and before the falling one.
    EXPECT_EQ(TakeContacts(), (Log{"Rock.Collision(DeathBody)", "DeathBody.Collision(Rock)"}));
    ASSERT_EQ(w->seen.size(), 1u);
    EXPECT_EQ(w->seen[0], (std::pair<std::string, int>{"Rock", 3}));
    // The rock's top is at 0.5 and the carcass adds its half height of 0.25.
    EXPECT_NEAR(rb->transform()->position().y, 0.75f, 0.02f) << "rests on top of the rock";
}

TEST_F(Bodies, AKinematicBodyMovedIntoAWallReportsTheCollision) {
    Box("Fence", {0, 0, 3}, {4, 2, 0.2f});
    SceneObject* o = Make("Goat", {0, 0, 0});
    o->AddComponent<SphereCollider>()->radius = 0.5f;
    auto* rb = o->AddComponent<Rigidbody>();
    rb->isKinematic = true;
    o->AddComponent<ContactProbe>();
    // The goat advances 0.15 a step to z = 2.85. The fence's near face is at 2.9, so a radius of
    // 0.5 overlaps it once z passes 2.4. Contact does not stop a kinematic body, and staying
    // inside gives no second report.
    for (int i = 0; i < 20; ++i) {
        rb->MovePosition({0, 0, 0.15f * static_cast<float>(i)});
        StepPhysics();
    }
    EXPECT_EQ(TakeContacts(), (Log{"Goat.Collision(Fence)"}));
    // 0.15 per 0.02 s step is 7.5 per second.
    EXPECT_NEAR(rb->velocity.z, 0.15f / 0.02f, 1e-3f) << "a kinematic body reports its motion";
}

}  // namespace
