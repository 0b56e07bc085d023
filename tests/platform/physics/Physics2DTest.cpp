/*
 * Checks 2D contacts and point picking on small hand-placed scenes. Flat2D builds boxes that each
 * carry a ContactProbe, so the contact log shows both sides of a meeting and the order in which
 * they were told. Contact tests move an item through its transform, step the physics and drain the
 * log. Picking tests ask for the colliders under a point, sorted by draw order, then depth, then
 * age.
 */
#include <map>

#include "PhysicsFixture.h"

using namespace engine;
using wktest::ContactProbe;
using wktest::TakeContacts;
using Log = std::vector<std::string>;

namespace {

class Flat2D : public wktest::PhysicsTest {
  protected:
    // The draw order source outlives a test, and the one set below refers to a local map. Clearing
    // it keeps later picks from calling into a map that is gone.
    void TearDown() override { Physics2D::SetDrawOrderSource(nullptr); }
    BoxCollider2D* Box2D(const std::string& name, const glm::vec3& pos, const glm::vec2& size,
                         bool trigger = false) {
        SceneObject* o = Make(name, pos);
        auto* c = o->AddComponent<BoxCollider2D>();
        c->size = size;
        c->isTrigger = trigger;
        o->AddComponent<ContactProbe>();
        return c;
    }
    // A care item as the drag script sets it up: kinematic, no gravity.
    BoxCollider2D* Item(const std::string& name, const glm::vec3& pos) {
        BoxCollider2D* c = Box2D(name, pos, {0.5f, 0.5f});
        auto* rb = c->gameObject()->AddComponent<Rigidbody2D>();
        rb->SetKinematic(true);
        rb->gravityScale = 0.f;
        rb->freezeRotation = true;
        return c;
    }
};

TEST_F(Flat2D, ItemDraggedOntoAnAreaEntersOnceAndLeaves) {
    Box2D("Mouth", {3, 0, 0}, {1, 1}, true)->gameObject()->tag = "ForFood";
    Box2D("Hands", {-3, 0, 0}, {1, 1});  // solid
    BoxCollider2D* bone = Item("Bone", {0, 0, 0});
    StepPhysics(2);
    EXPECT_TRUE(TakeContacts().empty());
    // The mouth begins at x = 2.5 and the bone reaches 0.25 ahead of its centre. At i = 7 its edge
    // is at 2.35, at i = 8 at 2.65, so it enters there and stays inside for two more steps without
    // a second Enter.
    for (int i = 1; i <= 10; ++i) {
        bone->transform()->SetLocalPosition({0.3f * static_cast<float>(i),
                                             bone->transform()->localPosition().y,
                                             bone->transform()->localPosition().z});  // dragged each frame
        StepPhysics();
    }
    EXPECT_EQ(TakeContacts(), (Log{"Mouth.Enter2D(Bone)", "Bone.Enter2D(Mouth)"}));
    bone->transform()->SetLocalPosition(
        {-2.8f, bone->transform()->localPosition().y, bone->transform()->localPosition().z});
    StepPhysics(3);
    // The exits come before the new collision. Three steps were run, yet each event is told once
    // per side.
    EXPECT_EQ(TakeContacts(), (Log{"Mouth.Exit2D(Bone)", "Bone.Exit2D(Mouth)", "Hands.Collision2D(Bone)",
                                   "Bone.Collision2D(Hands)"}));
    // Two areas without bodies never report anything.
    Box2D("Bowl", {3, 0.2f, 0}, {1, 1}, true);
    StepPhysics(2);
    EXPECT_TRUE(TakeContacts().empty());
    // Back on the mouth, then taken away with the item switched off.
    bone->transform()->SetLocalPosition(
        {2.8f, bone->transform()->localPosition().y, bone->transform()->localPosition().z});
    StepPhysics();
    // Mouth and bowl overlap here, so the bone has entered both. Those events are dropped to leave
    // just the exits.
    TakeContacts();
    bone->gameObject()->SetActive(false);
    EXPECT_EQ(TakeContacts(), (Log{"Mouth.Exit2D(Bone)", "Bowl.Exit2D(Bone)"}))
        << "at once, to the side that stays";
}

TEST_F(Flat2D, APointPicksTheVolumeDrawnInFront) {
    // Three overlapping sprites; the fourth is far away, the fifth is on "Ignore Raycast".
    Box2D("Cake", {0, 0, 0}, {2, 2});
    Box2D("Milk", {0.5f, 0, -1}, {2, 2});   // nearer the viewer
    Box2D("Toy", {0.2f, 0.2f, 0}, {2, 2});  // same depth as the cake, created later
    Box2D("Soap", {10, 0, 0}, {1, 1});
    // Covers the tested points and lies nearest of all, so it would come first if the default mask
    // did not skip its layer. The last check, with all layers, counts it.
    Box2D("Shadow", {0, 0, -5}, {4, 4})->gameObject()->layer = 2;
    auto names = [](const glm::vec2& p) {
        std::vector<std::string> v;
        for (Collider2D* c : Physics2D::OverlapPointAll(p)) v.push_back(c->gameObject()->name);
        return v;
    };
    EXPECT_EQ(names({0.1f, 0.1f}), (Log{"Milk", "Toy", "Cake"})) << "nearest first, then the later one";
    std::map<std::string, int> order{{"Cake", 2}};
    // The map is captured by reference, so changing an entry later affects the next pick without
    // setting the source again. Names not in the map get 0.
    Physics2D::SetDrawOrderSource([&order](const SceneObject& o) {
        auto it = order.find(o.name);
        return it == order.end() ? 0 : it->second;
    });
    EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0.1f})->gameObject()->name, "Cake") << "draw order wins";
    EXPECT_EQ(Physics2D::OverlapPoint({-0.9f, -0.9f})->gameObject()->name, "Cake")
        << "only the cake is there";
    // Picking sees where things are now, without waiting for a step.
    Scene::Active().Find("Soap")->transform()->SetPosition({0, 0, -3});
    EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0.1f})->gameObject()->name, "Cake");
    order["Cake"] = 0;
    // With draw orders equal again, depth decides, and the soap at z = -3 is in front of the milk
    // at -1.
    EXPECT_EQ(Physics2D::OverlapPoint({0.1f, 0.1f})->gameObject()->name, "Soap");
    EXPECT_EQ(Physics2D::OverlapPoint({5, 5}), nullptr);
    EXPECT_EQ(Physics2D::OverlapPointAll({0.1f, 0.1f}, Physics2D::kAllLayers).size(), 5u);
}

TEST_F(Flat2D, RotatedBoxesAndScaledCirclesContainTheRightPoints) {
    BoxCollider2D* plank = Box2D("Plank", {0, 0, 0}, {4, 0.5f});
    plank->transform()->SetEulerAngles({0, 0, 90});  // now tall
    SceneObject* ball = Make("Ball", {5, 0, 0});
    auto* circle = ball->AddComponent<CircleCollider2D>();
    circle->radius = 0.5f;
    circle->offset = {0, 1};
    // Stretching x alone still doubles the radius in every direction, while the offset follows the
    // y scale of 1. The circle is centred at (5, 1) with radius 1 and spans y from 0 to 2.
    ball->transform()->SetLocalScale({2, 1, 1});
    EXPECT_TRUE(plank->OverlapPoint({0, 1.9f}));
    EXPECT_FALSE(plank->OverlapPoint({1.9f, 0}));
    EXPECT_TRUE(circle->OverlapPoint({5, 1.9f})) << "radius scaled by 2, offset 1 up";
    EXPECT_FALSE(circle->OverlapPoint({5, -0.1f}));
}

}  // namespace
