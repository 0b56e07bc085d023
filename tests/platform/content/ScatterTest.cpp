/*
 * Checks how a Scatter component turns its JSON description into placed child objects, and which
 * descriptions it refuses. Apart from the grove test, the scenes come from ForestScene, which lays
 * a test's overrides over one default forest. Expand loads such a scene in its own world and
 * returns plain values to compare; tests that need live transforms or colliders load it
 * themselves. Pine must be defined before the load, because a mix naming an unknown prefab fails
 * it. Placement happens during the load, so children can be read without a step.
 */
#include "platform/content/Scatter.h"

#include <gtest/gtest.h>
#include <cmath>
#include <nlohmann/json.hpp>
#include <vector>

#include "platform/content/SceneLoader.h"
#include "platform/core/Random.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Physics.h"
#include "platform/render/Tree.h"
#include "support/World.h"

using namespace engine;
using nlohmann::json;

namespace {

constexpr float kWater = 9.f;

// The root is named Tree although the prefab is registered as Pine. Placed objects and the missing
// component error use the root's name, hence "Tree0000" further down.
const json kPine = json::parse(R"({"root": {"name": "Tree", "components": [
    {"type": "Tree", "height": 10, "crownRadius": 2.5},
    {"type": "CapsuleCollider", "radius": 0.4, "height": 4, "center": [0, 2, 0]}]}})");

// Rolling ground from 0 to 20 m with water at 9 m, and a forest over most of it.
json ForestScene(json scatter) {
    // Areas are plan coordinates relative to the Forest object, not the world: the clearing is x,
    // z and radius, so with the forest at x 5 it lies around world x 15, z -5. A vary entry has as
    // many numbers as its field, one for the seed and three for the colour.
    json base = {{"type", "Scatter"},
                 {"seed", 4},
                 {"density", 400},
                 {"radius", 70},
                 {"terrain", {{"ref", "Ground"}}},
                 {"maxSlope", 20},
                 {"avoidWater", true},
                 {"waterLevel", kWater},
                 {"waterMargin", 2},
                 {"clearings", {{10, -5, 15}}},
                 {"paths", {{{"points", {{-60, 30}, {60, 30}}}, {"width", 8}}}},
                 {"mix",
                  {{{"prefab", {{"prefab", "Pine"}}},
                    {"scale", {0.8, 1.2}},
                    {"vary",
                     {{{"field", "Tree.seed"}, {"from", {0}}, {"to", {999}}},
                      {{"field", "Tree.leafColor"}, {"from", {0.1, 0.3, 0.1}}, {"to", {0.2, 0.5, 0.2}}}}}}}}};
    // update needs an object and replaces whole top-level keys. A test passing {} hands over a
    // null json and keeps the defaults, while one overriding mix also loses the default scale and
    // vary.
    if (scatter.is_object()) base.update(scatter);
    return {
        {"objects",
         {{{"name", "Ground"},
           {"position", {-100, 0, -100}},
           {"components",
            {{{"type", "TerrainCollider"},
              {"terrain", {{"size", {200, 20, 200}}, {"resolution", 65}, {"seed", 3}, {"octaves", 3}}}}}}},
          {{"name", "Forest"}, {"position", {5, 0, 0}}, {"components", {base}}}}}};
}

struct Placed {
    std::string name;
    glm::vec3 position, scale;
    glm::quat rotation;
    int seed;
    glm::vec3 leaf;
    // Floats are compared exactly, so the same seed has to repeat positions, scales and varied
    // colours without any tolerance.
    bool operator==(const Placed&) const = default;
};

// Uses EXPECT because gtest's ASSERT macros can't be used in a function that returns a value. Each
// child of Forest must carry a Tree, as the pointer is read without a check.
std::vector<Placed> Expand(const json& scatter, unsigned long long gameSeed = 1) {
    wktest::World w(gameSeed);
    EXPECT_TRUE(w.DefinePrefab("Pine", kPine));
    EXPECT_TRUE(w.Load(ForestScene(scatter)));
    std::vector<Placed> out;
    for (Transform* t : w.Find("Forest")->transform()->children()) {
        const Tree* tree = t->gameObject()->GetComponent<Tree>();
        out.push_back({t->gameObject()->name, t->position(), t->localScale(), t->rotation(), tree->seed,
                       tree->leafColor});
    }
    return out;
}

TEST(Scatter, TheSameSeedPlacesTheSameObjectsAndLeavesTheGamesRandomAlone) {
    const std::vector<Placed> a = Expand({}, 1), b = Expand({}, 99);
    ASSERT_GT(a.size(), 100u);
    EXPECT_EQ(a, b);  // the game's seed plays no part
    EXPECT_EQ(a.front().name, "Tree0000");
    const std::vector<Placed> other = Expand({{"seed", 5}});
    EXPECT_NE(a.front().position, other.front().position);
    // The test ground has slopes the rule keeps free.
    EXPECT_GT(Expand({{"maxSlope", 90}}).size(), a.size());

    // Expanding a forest draws nothing from the game's generator.
    wktest::World w(7);
    // The first draw after seeding is the reference. After reseeding and loading, that same draw
    // must still be next; had the load taken even one number, the last line would see a later
    // draw.
    Random::InitState(7);
    const std::uint64_t fresh = Random::NextU64();
    Random::InitState(7);
    ASSERT_TRUE(w.DefinePrefab("Pine", kPine));
    ASSERT_TRUE(w.Load(ForestScene({})));
    EXPECT_EQ(Random::NextU64(), fresh);
}

TEST(Scatter, NothingStandsInWaterOnSteepGroundInAClearingOrOnAPath) {
    wktest::World w;
    ASSERT_TRUE(w.DefinePrefab("Pine", kPine));
    ASSERT_TRUE(w.Load(ForestScene({})));
    const auto* ground = w.Get<TerrainCollider>("Ground");
    const auto* scatter = w.Get<Scatter>("Forest");
    const glm::vec3 origin = w.Find("Forest")->transform()->position();
    // The count to expect without any rules: a circle of radius 70 is about 1.54 hectares, and 400
    // per hectare gives about 616. The bounds below ask for more than 100 and fewer than about
    // 554.
    const float area = 3.14159265f * 70.f * 70.f / 10000.f * 400.f;
    // The rules bite (the ground has water, slopes and the clearing), but leave a forest.
    ASSERT_GT(scatter->placed(), 100);
    EXPECT_LT(static_cast<float>(scatter->placed()), area * 0.9f);
    for (Transform* t : w.Find("Forest")->transform()->children()) {
        SCOPED_TRACE(t->gameObject()->name);
        const glm::vec3 p = t->position();
        // A plan vector, so local.y is the z offset from the forest; the path check below depends
        // on that.
        const glm::vec2 local(p.x - origin.x, p.z - origin.z);
        EXPECT_LE(glm::length(local), 70.f);
        EXPECT_GE(glm::length(local - glm::vec2(10, -5)), 15.f);  // the clearing
        EXPECT_GE(std::abs(local.y - 30.f), 4.f);                 // the path
        EXPECT_NEAR(p.y, ground->SampleHeight(p.x, p.z), 1e-3f);  // on the ground
        // A limit of 20 degrees means the unit normal's y is at least cos 20, about 0.94. Flatter
        // ground has a larger y.
        EXPECT_GE(ground->SampleNormal(p.x, p.z).y, std::cos(glm::radians(20.f)) - 1e-5f);
        // waterMargin is 2, so eight points 45 degrees apart on a circle of radius 2 must also be
        // at or above the water level.
        for (int k = 0; k < 8; ++k) {
            const float a = static_cast<float>(k) * 0.785398163f;
            EXPECT_GE(ground->SampleHeight(p.x + 2.f * std::cos(a), p.z + 2.f * std::sin(a)), kWater);
        }
        // Colliders are where the tree is.
        auto* c = t->gameObject()->GetComponent<CapsuleCollider>();
        ASSERT_NE(c, nullptr);
        // The capsule is 4 high around a centre 2 up, so it spans 0 to 4 above the foot, or 0 to
        // 3.2 at the smallest scale of 0.8. A point 1 up is inside either way.
        EXPECT_TRUE(c->bounds().Contains(p + glm::vec3(0, 1, 0)));
    }
}

TEST(Scatter, AScatteredTreesColliderFollowsItWhenMoved) {
    wktest::World w;
    ASSERT_TRUE(w.DefinePrefab("Pine", kPine));
    // A circle of radius 5 at density 2000 expects about 16 trees, and lifting the rules keeps
    // them from being rejected, so front() has a tree to return.
    ASSERT_TRUE(w.Load(ForestScene({{"radius", 5},
                                    {"density", 2000},
                                    {"clearings", json::array()},
                                    {"paths", json::array()},
                                    {"maxSlope", 90},
                                    {"avoidWater", false}})));
    Transform* tree = w.Find("Forest")->transform()->children().front();
    auto* c = tree->gameObject()->GetComponent<CapsuleCollider>();
    const glm::vec3 was = c->bounds().center;
    tree->SetPosition(tree->position() + glm::vec3(50, 0, 0));
    w.Step(3);
    EXPECT_NEAR(c->bounds().center.x, was.x + 50.f, 1e-3f);
}

TEST(Scatter, APolygonWithABandPlacesOnlyNearItsEdgeAndASpacingKeepsThemApart) {
    // Radius 0 leaves the polygon as the only area. It is a square reaching 60 from the centre
    // with a band of 6, so the larger of |x| and |z| must lie between 54 and 60.
    const std::vector<Placed> ring = Expand({{"radius", 0},
                                             {"polygon", {{-60, -60}, {60, -60}, {60, 60}, {-60, 60}}},
                                             {"band", 6},
                                             {"density", 800},
                                             {"maxSlope", 90},
                                             {"avoidWater", false}});
    ASSERT_GT(ring.size(), 50u);
    for (const Placed& p : ring) {
        const float x = p.position.x - 5.f, z = p.position.z;
        EXPECT_LE(std::max(std::abs(x), std::abs(z)), 60.f + 1e-3f);
        EXPECT_GE(std::max(std::abs(x), std::abs(z)), 54.f - 1e-3f);
    }
    // The same ring with a spacing of 12 must hold fewer trees. Distance is measured in plan, so a
    // height difference doesn't count towards it.
    const std::vector<Placed> row = Expand({{"radius", 0},
                                            {"polygon", {{-60, -60}, {60, -60}, {60, 60}, {-60, 60}}},
                                            {"band", 6},
                                            {"density", 800},
                                            {"spacing", 12},
                                            {"maxSlope", 90},
                                            {"avoidWater", false}});
    ASSERT_GT(row.size(), 10u);
    EXPECT_LT(row.size(), ring.size());
    for (std::size_t i = 0; i < row.size(); ++i)
        for (std::size_t j = i + 1; j < row.size(); ++j)
            EXPECT_GE(glm::length(glm::vec2(row[i].position.x - row[j].position.x,
                                            row[i].position.z - row[j].position.z)),
                      12.f);
}

// A grove as a prefab: the asset itself places nothing, each instance places its own, and an
// instance's overrides are checked like the prefab's own fields.
TEST(Scatter, APrefabGrovePlacesPerInstanceAndItsOverridesAreChecked) {
    wktest::World w;
    ASSERT_TRUE(w.DefinePrefab("Pine", kPine));
    ASSERT_TRUE(w.DefinePrefab("Grove", json::parse(R"({"root": {"name": "Grove", "components": [
        {"type": "Scatter", "seed": 1, "density": 3000, "radius": 6, "mix": [{"prefab": {"prefab": "Pine"}}]}]}})")));
    EXPECT_TRUE(content::GetPrefab("Grove")->transform()->children().empty());
    ASSERT_TRUE(w.Load(json::parse(R"({"objects": [{"prefab": "Grove", "name": "A"},
        {"prefab": "Grove", "name": "B", "position": [50, 2, 0]}]})")));
    const auto& a = w.Find("A")->transform()->children();
    const auto& b = w.Find("B")->transform()->children();
    ASSERT_FALSE(a.empty());
    ASSERT_EQ(a.size(), b.size());
    // Both instances share seed 1, so their layouts differ only by the instance's position. The
    // grove names no terrain, so B's trees stand at B's own height of 2.
    EXPECT_EQ(b.front()->position(), a.front()->position() + glm::vec3(50, 2, 0));  // flat at its height

    std::string err;
    // The error has to name the override's path in the scene, not the prefab that supplied the
    // other fields.
    EXPECT_FALSE(content::LoadSceneJson(
        json::parse(
            R"({"objects": [{"prefab": "Grove", "name": "C", "set": {"Scatter": {"density": -3}}}]})"),
        "grove.json", &err));
    EXPECT_NE(err.find("grove.json: /objects/0/set/Scatter: density must be zero or more"), std::string::npos)
        << err;
    EXPECT_EQ(w.Find("C"), nullptr);
}

struct BadScatter {
    const char* what;
    json scatter;
    const char* message;
};

class BadScatterContent : public ::testing::TestWithParam<BadScatter> {};

// Forest is the second object and Scatter its first component, hence /objects/1/components/0. The
// last check wants no half-built Forest left behind by the failed load.
TEST_P(BadScatterContent, FailsTheLoadAtTheComponent) {
    wktest::World w;
    ASSERT_TRUE(w.DefinePrefab("Pine", kPine));
    std::string err;
    EXPECT_FALSE(content::LoadSceneJson(ForestScene(GetParam().scatter), "forest.json", &err));
    EXPECT_NE(err.find("forest.json: /objects/1/components/0"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    EXPECT_EQ(w.Find("Forest"), nullptr);
}

// Each row overrides a single top-level key and leaves the rest of the forest valid. In the last
// one, a million per hectare over 1.54 hectares asks for about 1.5 million objects, past the limit
// of 200000.
INSTANTIATE_TEST_SUITE_P(
    Table, BadScatterContent,
    ::testing::Values(
        BadScatter{"negative density", {{"density", -1}}, "density must be zero or more, got -1"},
        BadScatter{"empty mix", {{"mix", json::array()}}, "the mix is empty"},
        BadScatter{"unknown prefab", {{"mix", {{{"prefab", {{"prefab", "Oak"}}}}}}}, "prefab \"Oak\""},
        BadScatter{"no prefab", {{"mix", {{{"weight", 1}}}}}, "mix 0: needs a prefab"},
        BadScatter{"zero weight",
                   {{"mix", {{{"prefab", {{"prefab", "Pine"}}}, {"weight", 0}}}}},
                   "mix 0: weight must be above zero"},
        BadScatter{"scale upside down",
                   {{"mix", {{{"prefab", {{"prefab", "Pine"}}}, {"scale", {2, 1}}}}}},
                   "scale must be [low, high]"},
        BadScatter{"no area", {{"radius", 0}}, "the area needs a radius above zero or a polygon"},
        BadScatter{"negative spacing", {{"spacing", -2}}, "spacing must be zero or more, got -2"},
        BadScatter{"two corners", {{"polygon", {{0, 0}, {1, 1}}}}, "a polygon needs at least 3 corners"},
        BadScatter{"unknown field to vary",
                   {{"mix",
                     {{{"prefab", {{"prefab", "Pine"}}},
                       {"vary", {{{"field", "Tree.colour"}, {"from", {1}}, {"to", {2}}}}}}}}},
                   "mix 0: vary 0: Tree has no field \"colour\""},
        BadScatter{"component the prefab lacks",
                   {{"mix",
                     {{{"prefab", {{"prefab", "Pine"}}},
                       {"vary", {{{"field", "Rock.seed"}, {"from", {1}}, {"to", {2}}}}}}}}},
                   "prefab \"Tree\" has no Rock"},
        BadScatter{"wrong size to vary",
                   {{"mix",
                     {{{"prefab", {{"prefab", "Pine"}}},
                       {"vary", {{{"field", "Tree.leafColor"}, {"from", {1}}, {"to", {2}}}}}}}}},
                   "from and to need 3 numbers"},
        BadScatter{
            "path of one point", {{"paths", {{{"points", {{0, 0}}}}}}}, "path 0 needs at least 2 points"},
        BadScatter{"millions of trees", {{"density", 1e6}}, "more than 200000 objects"}),
    [](const auto& info) {
        std::string n = info.param.what;
        // gtest accepts only letters, digits and underscores here, so "empty mix" becomes
        // "empty_mix"; the results must stay unique. The cast is needed because isalnum is
        // undefined for negative char values.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

}  // namespace
