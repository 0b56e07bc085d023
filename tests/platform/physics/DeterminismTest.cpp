/*
 * Plays a crowded scene twice from the same seed and requires both runs to leave the same text
 * trace, then checks that overlap results keep registration order. BusyScene builds the content as
 * JSON, and Drifter gives its bugs and wolves steady motion. PlayBusyScene steps a world and
 * writes sampled positions, overlap lists and finally the contact log into one string, so a change
 * in the order of results shows up as well as a change in motion.
 */
#include <algorithm>
#include <nlohmann/json.hpp>
#include <sstream>

#include "PhysicsFixture.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"

using namespace engine;
using nlohmann::json;

namespace {

// Moves its kinematic body along a line, and its controller if it has one.
class Drifter : public Behaviour {
  public:
    glm::vec3 speed{0.f};
    void FixedUpdate() override {
        // A controller takes precedence: an object that also had a Rigidbody would be moved
        // through the controller alone.
        if (auto* cc = GetComponent<CharacterController>()) {
            cc->SimpleMove(speed);
        } else if (auto* rb = GetComponent<Rigidbody>()) {
            rb->MovePosition(transform()->position() + speed * Time::deltaTime);
        }
    }
    // Makes speed settable by name, which the scene below relies on when it gives each Drifter its
    // own speed in JSON.
    static void Reflect(TypeInfo<Drifter>& t) { t.field("speed", &Drifter::speed); }
};

// A busy little world from content: enough colliders that the world re-lays its slots
// out while things move, plus bodies, controllers, triggers and a falling carcass.
json BusyScene(unsigned seed) {
    // The random positions and speeds below come from one sequence, so adding, removing or moving
    // a draw changes the ones after it.
    Random::InitState(seed);
    json objects = json::array();
    objects.push_back(
        {{"name", "Terrain"},
         {"position", {-60, 0, -60}},
         {"components",
          {{{"type", "TerrainCollider"},
            {"terrain", {{"size", {120, 4, 120}}, {"resolution", 61}, {"seed", 4}, {"octaves", 2}}}}}}});
    for (int i = 0; i < 300; ++i) {
        float x = Random::Range(-50.f, 50.f), z = Random::Range(-50.f, 50.f);
        objects.push_back({{"name", "Rock" + std::to_string(i)},
                           {"position", {x, 2, z}},
                           {"components", {{{"type", i % 2 ? "SphereCollider" : "BoxCollider"}}}}});
    }
    for (int i = 0; i < 12; ++i) {
        objects.push_back({{"name", "Zone" + std::to_string(i)},
                           {"position", {Random::Range(-40.f, 40.f), 2, Random::Range(-40.f, 40.f)}},
                           {"components",
                            {{{"type", "SphereCollider"}, {"radius", 6}, {"isTrigger", true}},
                             {{"type", "ContactProbe"}}}}});
    }
    for (int i = 0; i < 40; ++i) {
        glm::vec3 v(Random::Range(-6.f, 6.f), 0, Random::Range(-6.f, 6.f));
        objects.push_back({{"name", "Bug" + std::to_string(i)},
                           {"position", {Random::Range(-40.f, 40.f), 3, Random::Range(-40.f, 40.f)}},
                           {"components",
                            {{{"type", "Rigidbody"}, {"isKinematic", true}},
                             {{"type", "SphereCollider"}, {"radius", 0.4}},
                             {{"type", "Drifter"}, {"speed", {v.x, v.y, v.z}}},
                             {{"type", "ContactProbe"}}}}});
    }
    for (int i = 0; i < 6; ++i) {
        objects.push_back({{"name", "Wolf" + std::to_string(i)},
                           {"position", {Random::Range(-30.f, 30.f), 8, Random::Range(-30.f, 30.f)}},
                           {"components",
                            {{{"type", "CharacterController"}, {"slopeLimit", 60}},
                             {{"type", "Drifter"}, {"speed", {3, 0, 2}}},
                             {{"type", "ContactProbe"}}}}});
    }
    // The dynamic body of the scene. Its fall from y = 20 gives the collision with the terrain
    // that the trace is searched for.
    objects.push_back({{"name", "DeathBody"},
                       {"position", {1, 20, 1}},
                       {"components",
                        {{{"type", "BoxCollider"}, {"size", {1.5, 0.5, 1}}},
                         {{"type", "Rigidbody"}},
                         {{"type", "ContactProbe"}}}}});
    return {{"objects", objects}};
}

std::string PlayBusyScene(wktest::World& world) {
    wktest::ContactLog().clear();  // the last world's teardown told its exits
    // EXPECT and not ASSERT, because GoogleTest's ASSERT macros return without a value and cannot
    // be used in a function that returns a string.
    EXPECT_TRUE(world.Load(BusyScene(11)));
    std::ostringstream trace;
    for (int frame = 0; frame < 150; ++frame) {
        world.Step(1, 0.02);
        if (frame % 10 != 0) continue;
        // rfind at position 0 is a prefix test, so the six wolves are sampled, while the exact
        // comparison takes Bug3 and leaves out Bug30 to Bug39. With every tenth of 150 frames,
        // that makes 15 samples.
        for (const auto& o : Scene::Active().objects())
            if (o->name.rfind("Wolf", 0) == 0 || o->name == "DeathBody" || o->name == "Bug3") {
                glm::vec3 p = o->transform()->position();
                trace << o->name << ' ' << p.x << ' ' << p.y << ' ' << p.z << '\n';
            }
        std::vector<Collider*> near =
            Physics::OverlapSphere({0, 2, 0}, 25.f, Physics::kAllLayers, QueryTriggerInteraction::Collide);
        for (Collider* c : near) trace << c->gameObject()->name << ',';
        trace << '\n';
    }
    for (const std::string& line : wktest::TakeContacts()) trace << line << '\n';
    return trace.str();
}

TEST(PhysicsDeterminism, TheSameSceneAndInputsGiveTheSameRun) {
    std::string first, second;
    {
        // The inner scope ends this world before the second one is built, so the two do not
        // overlap.
        wktest::World world;
        first = PlayBusyScene(world);
    }
    {
        wktest::World world;
        second = PlayBusyScene(world);
    }
    // Two empty runs would be equal as well. These three checks make sure that something moved,
    // entered a zone and hit the ground.
    EXPECT_GT(first.size(), 2000u);
    EXPECT_NE(first.find("Enter"), std::string::npos);
    EXPECT_NE(first.find("DeathBody.Collision(Terrain)"), std::string::npos);
    // Point at the first difference rather than printing two long traces.
    auto at = std::mismatch(first.begin(), first.end(), second.begin(), second.end()).first - first.begin();
    EXPECT_EQ(first.size(), second.size());
    // Shows 300 characters around the first difference: for one at 1000, those from 800 to 1099.
    // Near the start, the excerpt begins at 0, as the unsigned-looking subtraction would otherwise
    // go below it.
    EXPECT_TRUE(first == second) << "first difference at " << at << ": ..."
                                 << first.substr(at > 200 ? at - 200 : 0, 300) << "\n--- vs ---\n"
                                 << second.substr(at > 200 ? at - 200 : 0, 300);
}

TEST(PhysicsDeterminism, OverlapOrderIsRegistrationOrderAfterTheWorldReshuffles) {
    wktest::World world;
    ASSERT_TRUE(world.Load(BusyScene(5)));
    world.Step(100, 0.02);  // bodies move across cells; slots are laid out again
    // The radius of 500 takes in the whole 120-wide scene, triggers included, so a collider that
    // is missing, doubled or out of place makes the lists differ.
    std::vector<Collider*> all =
        Physics::OverlapSphere({0, 0, 0}, 500.f, Physics::kAllLayers, QueryTriggerInteraction::Collide);
    // Content order is registration order here: the terrain, rocks, zones, bugs, wolves, carcass.
    std::vector<Collider*> expected;
    for (const auto& o : Scene::Active().objects())
        for (Collider* c : o->GetComponents<Collider>()) expected.push_back(c);
    EXPECT_EQ(all, expected);
}

}  // namespace

// Registers the component under the type name that BusyScene writes in its JSON.
ENGINE_COMPONENT(Drifter);
