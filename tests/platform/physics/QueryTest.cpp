/*
 * Checks the 3D queries: rays, lines, sphere casts and overlaps, and that they see colliders where
 * their transforms put them. Each test places a few simple shapes whose touching distances can be
 * worked out by hand, runs a query and compares the names, distances or order of what comes back.
 * The last two tests turn to the shapes themselves, changing transforms and settings and then
 * reading both the collider's bounds and the world's answer.
 */
#include <algorithm>
#include <functional>

#include "PhysicsFixture.h"

using namespace engine;

namespace {

class Queries : public wktest::PhysicsTest {};

TEST_F(Queries, RaycastReturnsTheNearestHitAndSkipsTriggersUnlessAsked) {
    Sphere("Far", {0, 0, 10}, 0.5f);
    Box("Crate", {0, 0, 7}, {1, 1, 1});
    auto* zone = Sphere("Zone", {0, 0, 5}, 0.5f, true);
    Sphere("Behind", {0, 0, -5}, 0.5f);
    Ray ray{{0, 0, 0}, {0, 0, 2}};  // direction need not be unit length

    auto hit = Physics::Raycast(ray);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->gameObject()->name, "Crate");
    // The crate's near face is at 7 - 0.5 = 6.5. Distances are in world units, not in multiples of
    // the direction, which would give 3.25 for this one of length 2.
    EXPECT_FLOAT_EQ(hit->distance, 6.5f);
    EXPECT_EQ(hit->point, glm::vec3(0, 0, 6.5f));
    EXPECT_EQ(hit->normal, glm::vec3(0, 0, -1));
    EXPECT_EQ(hit->transform(), hit->collider->transform());

    hit = Physics::Raycast(ray, Physics::kInfinity, Physics::kDefaultRaycastLayers,
                           QueryTriggerInteraction::Collide);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->collider, zone);
    EXPECT_FLOAT_EQ(hit->distance, 4.5f);

    auto all =
        Physics::RaycastAll(ray, Physics::kInfinity, Physics::kAllLayers, QueryTriggerInteraction::Collide);
    std::vector<std::string> names;
    for (const auto& h : all) names.push_back(h.gameObject()->name);
    // Nearest first: 4.5, 6.5 and 9.5. The sphere behind the origin is not on the ray.
    EXPECT_EQ(names, (std::vector<std::string>{"Zone", "Crate", "Far"}));

    // The crate begins at 6.5, just out of reach, and the zone at 4.5 is a trigger, which this
    // call skips.
    EXPECT_FALSE(Physics::Raycast(ray, 6.f)) << "max distance";
    // Layers: the crate on "Ignore Raycast" is skipped by the default mask, and by a mask without it.
    Scene::Active().Find("Crate")->layer = Physics::kIgnoreRaycastLayer;
    Physics::SyncTransforms();
    EXPECT_EQ(Physics::Raycast(ray)->gameObject()->name, "Far");
    EXPECT_EQ(Physics::Raycast(ray, Physics::kInfinity, Physics::kAllLayers)->gameObject()->name, "Crate");
    EXPECT_FALSE(Physics::Raycast(ray, Physics::kInfinity, 1 << 5));
}

TEST_F(Queries, ARayStartingInsideAColliderDoesNotHitIt) {
    Sphere("Body", {0, 0, 0}, 1.f);
    Box("Shell", {0, 0, 0}, {3, 3, 3});
    Sphere("Target", {0, 0, 5}, 0.5f);
    RaycastHit hit;
    // The origin is inside both the body and the shell, which reaches to 1.5. Neither may count,
    // not even where the ray leaves it.
    ASSERT_TRUE(Physics::Raycast({0, 0, 0}, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name, "Target");
    EXPECT_FALSE(Physics::Raycast({0, 0, 0}, {0, 0, 0}, hit)) << "no direction, no hit";
}

TEST_F(Queries, GroundRayAndSampleHeightAgreeOnTheTerrain) {
    TerrainCollider* t = Terrain({-100, 5, -100}, Hills(10.f));
    for (glm::vec2 xz : {glm::vec2{0, 0}, glm::vec2{37.3f, -12.9f}, glm::vec2{-99.f, 99.f}}) {
        RaycastHit hit;
        ASSERT_TRUE(Physics::Raycast({xz.x, 50, xz.y}, {0, -1, 0}, hit, 1000.f));
        EXPECT_EQ(hit.collider, t);
        EXPECT_NEAR(hit.point.y, 5.f + t->SampleHeight(xz.x, xz.y), 1e-3f)
            << "height is measured from the base";
        EXPECT_GT(hit.normal.y, 0.f);
        // From below, the surface is not seen (a spawn point under the ground stays put).
        EXPECT_FALSE(Physics::Raycast({xz.x, -50, xz.y}, {0, 1, 0}, hit, 1000.f));
    }
    // A slanting ray across many cells finds the first rise in its way.
    RaycastHit hit;
    // The ray drops 0.15 for each unit of x, so from y = 30 it would need about 167 units to get
    // down to the base at y = 5. It therefore passes over a long diagonal of cells before it meets
    // a hill.
    ASSERT_TRUE(Physics::Raycast({-90, 30, -90}, glm::normalize(glm::vec3(1, -0.15f, 1)), hit));
    EXPECT_NEAR(hit.point.y, 5.f + t->SampleHeight(hit.point.x, hit.point.z), 1e-2f);
    EXPECT_EQ(TerrainCollider::activeTerrain(), t);
}

TEST_F(Queries, LinecastFindsAWallBetweenTwoPointsOnly) {
    Box("Wall", {0, 1, 3}, {4, 2, 0.5f});
    RaycastHit hit;
    ASSERT_TRUE(Physics::Linecast({0, 1, 0}, {0, 1, 6}, hit));
    EXPECT_EQ(hit.gameObject()->name, "Wall");
    EXPECT_FLOAT_EQ(hit.distance, 2.75f);
    // The wall's near face is at z = 2.75, so a line that ends at 2.5 stops short of it.
    EXPECT_FALSE(Physics::Linecast({0, 1, 0}, {0, 1, 2.5f}));
}

TEST_F(Queries, SphereCastStopsWhereTheSphereFirstTouches) {
    Box("Wall", {0, 0, 5}, {4, 4, 1});
    Sphere("Ball", {3, 0, 2}, 0.5f);
    RaycastHit hit;
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 1.f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name, "Wall");
    // The distance is how far the centre travels: the face is at 4.5 and the sphere reaches 1
    // ahead. The hit point lies on the wall, not at the centre.
    EXPECT_NEAR(hit.distance, 3.5f, 1e-3f);
    EXPECT_NEAR(hit.point.z, 4.5f, 1e-3f);
    // The ball's edge is 2.5 to the side, so a radius of 1 passes it and 2.6 does not. This sphere
    // meets the ball after about 1.22 units, before the wall at 4.5 - 2.6 = 1.9.
    ASSERT_TRUE(Physics::SphereCast({0, 0, 0}, 2.6f, {0, 0, 1}, hit));
    EXPECT_EQ(hit.gameObject()->name, "Ball");
}

TEST_F(Queries, OverlapSphereListsCollidersInTheOrderTheyEnteredTheWorld) {
    // Creation order on purpose unrelated to position and to distance from the centre.
    std::vector<glm::vec3> spots = {{3, 0, 0}, {-1, 0, 0}, {0, 0, 2}, {0, 0, -3.4f}, {0.5f, 0, 0}};
    auto run = [&] {
        for (std::size_t i = 0; i < spots.size(); ++i) Sphere("C" + std::to_string(i), spots[i], 0.5f);
        Sphere("Zone", {0, 0, 0}, 5.f, true);
        std::vector<std::string> names;
        for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 3.f)) names.push_back(c->gameObject()->name);
        return names;
    };
    const std::vector<std::string> first = run();
    EXPECT_EQ(first, (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4"}))
        << "touching counts, triggers do not";
    // Empties the world first. Otherwise the second run would add a second set of spheres to the
    // first and find both.
    engine::Engine::Reset();
    EXPECT_EQ(run(), first) << "the same on the next run";

    // Moving does not reorder; a disabled collider keeps its place; a new one comes last.
    Scene::Active().Find("C0")->transform()->SetPosition({0, 0, 0.1f});
    Scene::Active().Find("C4")->transform()->SetPosition({-2, 0, 0});
    // C1 is off while Late is created and comes back afterwards, so a collider that lost its place
    // on being disabled would turn up last.
    Scene::Active().Find("C1")->GetComponent<Collider>()->SetEnabled(false);
    Sphere("Late", {0, 0, 0}, 0.5f);
    Scene::Active().Find("C1")->GetComponent<Collider>()->SetEnabled(true);
    StepPhysics();
    std::vector<std::string> names;
    for (Collider* c : Physics::OverlapSphere({0, 0, 0}, 3.f)) names.push_back(c->gameObject()->name);
    EXPECT_EQ(names, (std::vector<std::string>{"C0", "C1", "C2", "C3", "C4", "Late"}));
}

TEST_F(Queries, OverlapSphereFindsFarAwayAndHugeColliders) {
    // The grid grows to take in far colliders; huge ones live outside the cells.
    Sphere("Near", {0, 0, 0}, 0.5f);
    Sphere("FarEast", {6000, 0, 0}, 0.5f);
    Box("Plateau", {0, -1, 0}, {3000, 1, 3000});
    Sphere("FarSouth", {-3000, 0, -7000}, 0.5f);
    auto names = [](const glm::vec3& at) {
        std::vector<std::string> v;
        for (Collider* c : Physics::OverlapSphere(at, 1.f)) v.push_back(c->gameObject()->name);
        return v;
    };
    EXPECT_EQ(names({6000, 0, 0}), (std::vector<std::string>{"FarEast"}));
    EXPECT_EQ(names({-3000, 0, -7000}), (std::vector<std::string>{"FarSouth"}));
    EXPECT_EQ(names({0, 0, 0}), (std::vector<std::string>{"Near", "Plateau"}));
    // The plateau reaches 1500 each way from its centre and its top is at y = -0.5, so this point
    // far from the middle still touches it.
    EXPECT_TRUE(Physics::CheckSphere({1200, -0.5f, 1200}, 0.1f));
    EXPECT_TRUE(Physics::OverlapSphere({0, 0, 0}, -1.f).empty());
}

TEST_F(Queries, ShapesFollowPositionRotationAndScale) {
    SceneObject* o = Make("Log", {10, 0, 0});
    auto* cap = o->AddComponent<CapsuleCollider>();
    cap->direction = 2;  // along z
    cap->height = 4.f;
    cap->radius = 0.5f;
    o->transform()->SetEulerAngles({0, 90, 0});  // now along x
    o->transform()->SetLocalScale({2, 2, 2});
    Physics::SyncTransforms();
    // The height includes the round ends: 4 scaled by 2 gives 8, or 4 to each side, so 3.5 is
    // inside. The same distance along z is outside, which shows that the rotation was applied.
    EXPECT_TRUE(Physics::CheckSphere({10 + 3.5f, 0, 0}, 0.1f)) << "length 8 along x";
    EXPECT_FALSE(Physics::CheckSphere({10, 0, 3.5f}, 0.1f));
    EXPECT_TRUE(Physics::CheckSphere({10, 0.9f, 0}, 0.1f)) << "radius 1";
    Bounds b = cap->bounds();
    EXPECT_NEAR(b.extents.x, 4.f, 1e-4f);
    EXPECT_NEAR(b.extents.y, 1.f, 1e-4f);
}

// Colliders that stand still keep their shapes between steps and cost nothing there; any
// change to what a shape is built from (its own settings, said with SettingsChanged, or any
// transform above it, however deep) must still reach the world at the next step.
TEST_F(Queries, ShapesFollowEveryChangeOfWhatTheyAreBuiltFrom) {
    SceneObject* root = Make("Forest", {0, 0, 0});
    SceneObject* tree = Make("Tree", {0, 0, 0}, root->transform());
    SceneObject* trunk = Make("Trunk", {0, 0, 0}, tree->transform());
    auto* cap = trunk->AddComponent<CapsuleCollider>();
    cap->radius = 0.5f;
    cap->height = 2.f;
    Physics::SyncTransforms();
    // The cases run in order on the same three objects and build on each other, so each expected
    // centre and extents include the changes before it. Inserting or reordering a case means
    // working out the later ones again. For example, once the forest is scaled by 2, the tree's
    // local z of 3 becomes 6.
    struct Case {
        const char* what;
        std::function<void()> change;
        glm::vec3 centre, extents;
    };
    const Case cases[] = {
        {"nothing changed", [] {}, {0, 0, 0}, {0.5f, 1, 0.5f}},
        {"the forest moved",
         [&] {
             root->transform()->SetLocalPosition({5, 0, 0});
         },
         {5, 0, 0},
         {0.5f, 1, 0.5f}},
        {"the tree moved",
         [&] {
             tree->transform()->SetLocalPosition({0, 0, 3});
         },
         {5, 0, 3},
         {0.5f, 1, 0.5f}},
        {"the forest grew", [&] { root->transform()->SetLocalScale(glm::vec3(2.f)); }, {5, 0, 6}, {1, 2, 1}},
        {"the trunk fell over",
         [&] {
             // The capsule's half height of 2 turns from y to x, and its radius of 1 is left on
             // the other two axes.
             trunk->transform()->SetLocalRotation(glm::angleAxis(glm::radians(90.f), glm::vec3(0, 0, 1)));
         },
         {5, 0, 6},
         {2, 1, 1}},
        {"a thicker trunk",
         [&] {
             cap->radius = 1.f;
             // A plain field was written, so the collider has to be told. Radius 1 and height 2 at
             // scale 2 make a sphere of radius 2.
             cap->SettingsChanged();
         },
         {5, 0, 6},
         {2, 2, 2}},
        {"the tree moved to another forest",
         [&] {
             SceneObject* other = Make("OtherForest", {0, 0, -10});
             // Passing false keeps the local position, so z is -10 + 3 = -7. The new parent has no
             // scale of 2, and the extents drop to 1.
             tree->transform()->SetParent(other->transform(), false);
             // Moving the former parent must no longer reach the trunk.
             root->transform()->SetLocalPosition({50, 0, 0});  // no longer above the trunk
         },
         {0, 0, -7},
         {1, 1, 1}},
        {"and back",
         [&] {
             tree->transform()->SetParent(root->transform(), false);
             root->transform()->SetLocalPosition({5, 0, 0});
         },
         {5, 0, 6},
         {2, 2, 2}},
        {"disabled, moved, enabled",
         [&] {
             cap->SetEnabled(false);
             // Syncing while the collider is off lets the world take note of that before the tree
             // moves and the collider returns.
             Physics::SyncTransforms();
             tree->transform()->SetLocalPosition({0, 0, 0});
             cap->SetEnabled(true);
         },
         {5, 0, 0},
         {2, 2, 2}},
        {"disabled and enabled where it was",
         [&] {
             // No transform changes here, so the collider must get back into the world although
             // its shape is the same as before.
             cap->SetEnabled(false);
             Physics::SyncTransforms();
             cap->SetEnabled(true);
         },
         {5, 0, 0},
         {2, 2, 2}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.change();
        Physics::Simulate(Time::fixedDeltaTime);
        const Bounds b = cap->bounds();
        EXPECT_NEAR(glm::length(b.center - c.centre), 0.f, 1e-4f);
        EXPECT_NEAR(glm::length(b.extents - c.extents), 0.f, 1e-4f);
        // Bounds come from the collider itself. This asks the world as well, which could still
        // hold the collider at its old place.
        EXPECT_TRUE(Physics::CheckSphere(c.centre, 0.1f)) << "the world finds it where it is";
    }
}

}  // namespace
