/*
 * Checks terrain built from a scene description, from a height image and from values set in code.
 * The fixture points the content folder at a directory of its own, writes any image there and
 * loads a one-object scene through the same JSON form. Good descriptions are compared through
 * their heights and SampleHeight; bad ones must fail the load with a telling message and leave no
 * object behind. The last test changes heights in place and queries the new surface.
 */
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "PhysicsFixture.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Paths.h"

using namespace engine;
using nlohmann::json;

namespace {

class Terrains : public wktest::PhysicsTest {
  protected:
    void SetUp() override {
        // Clears the contact log; the folder must then exist and be set before a test writes or
        // loads an image.
        PhysicsTest::SetUp();
        content = world.dataDir() / "content";
        std::filesystem::create_directories(content / "terrain");
        Paths::SetContentDir(content);
    }
    void Write(const std::string& name, const std::string& bytes) {
        // Binary mode keeps pixel bytes that look like line ends unchanged. The temporary stream
        // closes at the end of the statement, so the file is complete before a load reads it.
        std::ofstream(content / name, std::ios::binary) << bytes;
    }
    static json TerrainScene(const json& desc) {
        return {{"objects",
                 {{{"name", "Ground"},
                   {"position", {10, 2, -20}},
                   {"components", {{{"type", "TerrainCollider"}, {"terrain", desc}}}}}}}};
    }
    std::filesystem::path content;
};

TEST_F(Terrains, ProceduralTerrainFromContentIsRepeatableAndWithinItsSize) {
    json desc = {
        {"size", {64, 12, 32}}, {"resolution", 65}, {"seed", 9}, {"octaves", 4}, {"frequency", 0.05}};
    ASSERT_TRUE(world.Load(TerrainScene(desc)));
    auto* t = world.Get<TerrainCollider>("Ground");
    ASSERT_EQ(t->resolution(), 65);
    std::vector<float> first = t->heights();
    float lo = *std::min_element(first.begin(), first.end()),
          hi = *std::max_element(first.begin(), first.end());
    // The generated heights are stretched to the full range, so the lowest sample is exactly 0 and
    // the highest is size.y.
    EXPECT_FLOAT_EQ(lo, 0.f);
    EXPECT_FLOAT_EQ(hi, 12.f);
    // Sampled from the base: the object's own height (2) is not added; outside clamps to the edge.
    EXPECT_FLOAT_EQ(t->SampleHeight(10, -20), first[0]);
    EXPECT_FLOAT_EQ(t->SampleHeight(-500, -500), first[0]);
    EXPECT_FLOAT_EQ(t->SampleHeight(10 + 64, -20 + 32), first.back());

    Engine::Reset();
    Paths::SetContentDir(content);
    ASSERT_TRUE(world.Load(TerrainScene(desc)));
    // The terrain was rebuilt after the reset, so equal heights come from the description and not
    // from a kept object.
    EXPECT_EQ(world.Get<TerrainCollider>("Ground")->heights(), first);
    desc["seed"] = 10;
    ASSERT_TRUE(world.Load(TerrainScene(desc)));
    EXPECT_NE(Scene::Active().FindObjectsOfType<TerrainCollider>().back()->heights(), first);
}

TEST_F(Terrains, HeightImageGivesTheHeightsAndInterpolatesBetweenSamples) {
    // 3x3, 16 bit: a ridge along z in the middle column.
    std::string pgm = "P5\n# ridge\n3 3\n65535\n";
    for (int row = 0; row < 3; ++row)
        for (int col = 0; col < 3; ++col) {
            unsigned v = col == 1 ? 65535u : 0u;
            // PGM stores samples above 8 bits with the high byte first.
            pgm += static_cast<char>(v >> 8);
            pgm += static_cast<char>(v & 0xFF);
        }
    Write("terrain/ridge.pgm", pgm);
    ASSERT_TRUE(world.Load(TerrainScene({{"size", {20, 10, 20}}, {"image", "terrain/ridge.pgm"}})));
    auto* t = world.Get<TerrainCollider>("Ground");
    EXPECT_EQ(t->resolution(), 3);
    // Three samples over 20 units are 10 apart, so x + 10 is on the ridge and x + 5 is halfway up,
    // at 5. The ridge is the same in each row, so z + 5 changes nothing.
    EXPECT_FLOAT_EQ(t->SampleHeight(10 + 10, -20 + 5), 10.f);
    EXPECT_FLOAT_EQ(t->SampleHeight(10 + 0, -20 + 5), 0.f);
    EXPECT_FLOAT_EQ(t->SampleHeight(10 + 5, -20), 5.f);
}

struct BadTerrain {
    const char* what;
    json desc;
    std::string file, bytes;  // written to the content folder first
    const char* reason;
};
// GoogleTest finds this overload by argument type and prints the case name instead of the struct's
// contents.
void PrintTo(const BadTerrain& b, std::ostream* os) {
    *os << b.what;
}

class BadTerrains : public Terrains, public ::testing::WithParamInterface<BadTerrain> {};

TEST_P(BadTerrains, FailTheLoadWithTheReasonAndCreateNothing) {
    const BadTerrain& b = GetParam();
    if (!b.file.empty()) Write(b.file, b.bytes);
    std::string error;
    EXPECT_FALSE(content::LoadSceneJson(TerrainScene(b.desc), "level", &error));
    EXPECT_NE(error.find("terrain"), std::string::npos) << error;
    // The reason is matched as a part of the message, so the wording around it may change.
    EXPECT_NE(error.find(b.reason), std::string::npos) << error;
    EXPECT_EQ(Scene::Active().Find("Ground"), nullptr);
}

// Each image case breaks one thing: Truncated has 3 of its 16 pixel bytes, while NotSquare has its
// full 8, so the shape alone is at fault. The lambda at the end turns the case name into the test
// name, so names must be unique and free of spaces.
INSTANTIATE_TEST_SUITE_P(
    Physics, BadTerrains,
    ::testing::Values(
        BadTerrain{"TinyResolution", {{"resolution", 1}}, "", "", "resolution"},
        BadTerrain{"HugeResolution", {{"resolution", 100000}}, "", "", "resolution"},
        BadTerrain{"TooManyOctaves", {{"octaves", 13}}, "", "", "octaves"},
        BadTerrain{"NegativeSize", {{"size", {-5, 10, 5}}}, "", "", "size"},
        BadTerrain{"WrongType", {{"seed", "seven"}}, "", "", "integer"},
        BadTerrain{"UnknownField", {{"sizee", 3}}, "", "", "sizee"},
        BadTerrain{"MissingImage", {{"image", "terrain/none.pgm"}}, "", "", "cannot read"},
        BadTerrain{
            "NotAPgm", {{"image", "terrain/a.pgm"}}, "terrain/a.pgm", "\x89PNG....", "not a binary PGM"},
        BadTerrain{
            "Truncated", {{"image", "terrain/b.pgm"}}, "terrain/b.pgm", "P5 4 4 255\nabc", "truncated"},
        BadTerrain{
            "NotSquare", {{"image", "terrain/c.pgm"}}, "terrain/c.pgm", "P5 4 2 255\n01234567", "square"},
        BadTerrain{"BrokenHeader", {{"image", "terrain/d.pgm"}}, "terrain/d.pgm", "P5 4 x 255\n", "header"},
        BadTerrain{"OutsideContent", {{"image", "../../secret.pgm"}}, "", "", "inside the content folder"}),
    [](const auto& i) { return std::string(i.param.what); });

TEST_F(Terrains, SetHeightsRefusesMismatchedOrBrokenValues) {
    TerrainCollider* t = Terrain({0, 0, 0}, Flat());
    const std::vector<float> before = t->heights();
    // Resolution 3 needs 3 * 3 = 9 values and gets 8; the next call has the right count but holds
    // a NaN. Both must leave the old heights untouched.
    EXPECT_FALSE(t->SetHeights(3, std::vector<float>(8, 0.5f)));
    EXPECT_FALSE(t->SetHeights(2, {0.f, 1.f, std::numeric_limits<float>::quiet_NaN(), 0.f}));
    EXPECT_EQ(t->heights(), before);
    // Heights are given as fractions of size.y, which is 0 in Flat; with 4 the value 1 stands for
    // a height of 4.
    t->terrain.size.y = 4.f;
    EXPECT_TRUE(t->SetHeights(2, {0.f, 1.f, 0.5f, 0.f}));
    // Values run along x first, so index 1 is the corner at x = 100, z = 0.
    EXPECT_FLOAT_EQ(t->SampleHeight(100, 0), 4.f);
    // Queries see the new surface at once.
    RaycastHit hit;
    ASSERT_TRUE(Physics::Raycast({99.9f, 10, 0.1f}, {0, -1, 0}, hit));
    EXPECT_NEAR(hit.point.y, t->SampleHeight(99.9f, 0.1f), 1e-4f);
}

}  // namespace
