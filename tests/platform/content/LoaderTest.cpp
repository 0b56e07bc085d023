#include <gtest/gtest.h>
#include <fstream>

#include "platform/content/SceneLoader.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "support/Probes.h"
#include "support/World.h"

using namespace engine;

namespace {

struct BrokenCase {
    const char* what;
    const char* json;
    const char* message;  // must appear in the error
};

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

TEST_P(BrokenContent, FailsWholeWithFileAndPathAndCreatesNothing) {
    wktest::World world;
    auto dir = wktest::MakeTempDir("wildkin-content");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    std::ofstream(dir / "prefabs" / "Deer.json")
        << R"({"root": {"name": "Deer", "components": [{"type": "Probe"}]}})";
    std::ofstream(dir / "scenes" / "Good.json") << R"({"objects": [{"name": "Keeper"}]})";
    std::ofstream(dir / "scenes" / "Broken.json") << GetParam().json;
    Paths::SetContentDir(dir);

    ASSERT_TRUE(SceneManager::LoadSceneNow("Good"));
    wktest::CallLog().clear();
    std::string err;
    EXPECT_FALSE(SceneManager::LoadSceneNow("Broken", &err));
    EXPECT_NE(err.find("Broken.json"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    // The scene we had is still there, and nothing of the broken one was created or called.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Good");
    EXPECT_NE(world.Find("Keeper"), nullptr);
    EXPECT_EQ(world.Find("A"), nullptr);
    EXPECT_TRUE(wktest::CallLog().empty());
    std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Table, BrokenContent,
    ::testing::Values(
        BrokenCase{"malformed", R"({"objects": [ {"name": "A"}, ])", "malformed JSON"},
        BrokenCase{"unknown type", R"({"objects": [{"name": "A", "components": [{"type": "Nope"}]}]})",
                   "/objects/0/components/0: unknown component type \"Nope\""},
        BrokenCase{"unknown field",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "valu": 1}]}]})",
                   "/objects/0/components/0/valu: unknown field \"valu\" of Probe"},
        BrokenCase{"wrong type",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "value": "3"}]}]})",
                   "/objects/0/components/0/value: expected an integer, got a string"},
        BrokenCase{"fraction for int",
                   R"({"objects": [{"name": "A", "components": [{"type": "Probe", "value": 1.5}]}]})",
                   "expected an integer"},
        BrokenCase{
            "missing ref",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "other": {"ref": "Ghost"}}]}]})",
            "/objects/0/components/0/other: no object at \"Ghost\""},
        BrokenCase{
            "ref without component",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "peer": {"ref": "B"}}]}, {"name": "B"}]})",
            "object \"B\" has no Probe"},
        BrokenCase{"unknown prefab", R"({"objects": [{"name": "A"}, {"prefab": "Elk"}]})",
                   "/objects/1/prefab: prefab \"Elk\""},
        BrokenCase{"unsafe prefab name", R"({"objects": [{"name": "A"}, {"prefab": "../scenes/Good"}]})",
                   "not a valid prefab name"},
        BrokenCase{"bad override",
                   R"({"objects": [{"name": "A"}, {"prefab": "Deer", "set": {"Probe": {"value": true}}}]})",
                   "/objects/1/set/Probe/value: expected an integer"},
        BrokenCase{"unknown key", R"({"objects": [{"name": "A", "colour": 3}]})",
                   "/objects/0/colour: unknown key"},
        BrokenCase{"vector size", R"({"objects": [{"name": "A", "position": [1, 2]}]})",
                   "/objects/0/position: expected 3 numbers"},
        BrokenCase{"not an object list", R"({"objects": 5})", "/objects: expected an array of objects"},
        BrokenCase{"child error",
                   R"({"objects": [{"name": "A", "children": [{"name": "B", "layer": "Nowhere"}]}]})",
                   "/objects/0/children/0/layer: unknown layer \"Nowhere\""}),
    [](const auto& info) {
        std::string n = info.param.what;
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

TEST(Content, PrefabInstancesTakeOverridesAndKeepTheirOwnReferences) {
    wktest::World world;
    world.DefinePrefab("Wolf",
                       {{"root",
                         {{"name", "Wolf"},
                          {"tag", "Enemy"},
                          {"components", {{{"type", "Probe"}, {"value", 2}, {"other", {{"ref", "Head"}}}}}},
                          {"children", {{{"name", "Head"}}}}}}});
    world.Load({{"objects",
                 {{{"prefab", "Wolf"},
                   {"name", "Wolf 1"},
                   {"position", {1, 2, 3}},
                   {"set", {{"Probe", {{"value", 9}}}}}},
                  {{"prefab", "Wolf"}, {"name", "Wolf 2"}}}}});
    auto* w1 = world.Get<wktest::Probe>("Wolf 1");
    auto* w2 = world.Get<wktest::Probe>("Wolf 2");
    ASSERT_TRUE(w1 && w2);
    EXPECT_EQ(w1->value, 9);
    EXPECT_EQ(w2->value, 2);
    EXPECT_EQ(w1->gameObject()->tag, "Enemy");
    EXPECT_EQ(w1->other.get(), world.Find("Wolf 1/Head"));
    EXPECT_EQ(w2->other.get(), world.Find("Wolf 2/Head"));
    EXPECT_FLOAT_EQ(w1->transform()->position().z, 3.f);
}

// A component whose own field is called "type" names itself with "component".
class Typed : public Behaviour {
  public:
    std::string type = "Simple";
    static void Reflect(TypeInfo<Typed>& t) { t.field("type", &Typed::type); }
};
ENGINE_COMPONENT(Typed);

TEST(Content, ComponentKeyFreesTheTypeFieldName) {
    wktest::World world;
    world.Load(
        {{"objects", {{{"name", "Bar"}, {"components", {{{"component", "Typed"}, {"type", "Filled"}}}}}}}});
    ASSERT_NE(world.Get<Typed>("Bar"), nullptr);
    EXPECT_EQ(world.Get<Typed>("Bar")->type, "Filled");
}

TEST(Content, SceneNamesCannotLeaveTheContentFolder) {
    wktest::World world;
    std::string err;
    for (const char* name : {"../etc/passwd", "/abs", "a//b", "", "scenes/../x"})
        EXPECT_FALSE(SceneManager::LoadSceneNow(name, &err)) << name;
}

}  // namespace
