/*
 * Loads scenes and prefabs from files and from JSON built in memory, and checks both the objects
 * that result and the errors that bad content gives. A table of broken scenes feeds one
 * parameterized test, which demands a precise message and an untouched current scene. Small
 * helpers write the inputs that are too deep or too repetitive to spell out. The later tests cover
 * prefab overrides and references, a component with a field named "type", the depth limit for JSON
 * that never went through a file, and scene names.
 */
#include <gtest/gtest.h>
#include <fstream>
#include <nlohmann/json.hpp>

#include "platform/content/SceneLoader.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "support/Cases.h"
#include "support/Probes.h"
#include "support/World.h"

using namespace engine;
using nlohmann::json;

namespace {

struct BrokenCase {
    // Also becomes the test's name, so labels must still differ after everything but letters and
    // digits is replaced.
    const char* what;
    // A std::string because several cases are put together at run time, some of them 100000
    // characters long.
    std::string json;
    const char* message;  // must appear in the error
};
// googletest finds this by argument lookup when it prints a parameter. Only the label goes out,
// which keeps the huge inputs out of the test output.
void PrintTo(const BrokenCase& c, std::ostream* os) {
    *os << c.what;
}

// `depth` objects, each the only child of the one before.
std::string NestedChildren(int depth) {
    // Written as text so that the depth meets the parser first. A depth of 2 gives {"objects":
    // [{"name": "A", "children": [{"name": "A", "children": []}]}]}, with an empty list in the
    // innermost object.
    std::string s = R"({"objects": [)";
    for (int i = 0; i < depth; ++i) s += R"({"name": "A", "children": [)";
    for (int i = 0; i < depth; ++i) s += "]}";
    return s + "]}";
}

// An array nested `depth` deep where a component field is expected.
std::string NestedArrayField(const char* type, const char* field, int depth) {
    // With "Probe", "other" and 3 the component reads {"type": "Probe", "other": [[[]]]}. The text
    // is well-formed JSON at any depth, so only the nesting or the type of the field can be at
    // fault.
    return std::string(R"({"objects": [{"name": "A", "components": [{"type": ")") + type + R"(", ")" + field +
           "\": " + std::string(static_cast<std::size_t>(depth), '[') +
           std::string(static_cast<std::size_t>(depth), ']') + "}]}]}";
}

// A Probe object "A" with a button whose click goes to `op` on A.
std::string ClickOn(const char* op) {
    // The first handler is a valid one, so an error must point at the second, "onClick/1". The
    // button comes after the probe and is therefore "components/1" in the path.
    return std::string(
               R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Button", )") +
           R"("onClick": [{"target": {"ref": "A"}, "op": "Ping"}, {"target": {"ref": "A"}, "op": ")" + op +
           "\"}]}]}]}";
}

class BrokenContent : public ::testing::TestWithParam<BrokenCase> {};

// Each case runs against a content folder of its own with one good scene, one prefab and the
// broken scene, because the error has to name the file. A failed load must be all or nothing: the
// old scene stays, no object of the new one exists, and no component was called.
TEST_P(BrokenContent, FailsWholeWithFileAndPathAndCreatesNothing) {
    wktest::World world;
    auto dir = wktest::MakeTempDir("wildkin-content");
    std::filesystem::create_directories(dir / "scenes");
    std::filesystem::create_directories(dir / "prefabs");
    // The temporary stream closes at the end of the statement, so the file is fully written before
    // anything loads it. The prefab is there for the cases that override parts of "Deer".
    std::ofstream(dir / "prefabs" / "Deer.json")
        << R"({"root": {"name": "Deer", "components": [{"type": "Probe"}]}})";
    std::ofstream(dir / "scenes" / "Good.json") << R"({"objects": [{"name": "Keeper"}]})";
    std::ofstream(dir / "scenes" / "Broken.json") << GetParam().json;
    // Has to come before the first load, since scene names are looked up below this folder.
    Paths::SetContentDir(dir);

    // Gives the failed load a scene that it could damage.
    ASSERT_TRUE(SceneManager::LoadSceneNow("Good"));
    // Loading the good scene may have logged calls; after this, an entry can only come from the
    // broken one.
    wktest::CallLog().clear();
    std::string err;
    EXPECT_FALSE(SceneManager::LoadSceneNow("Broken", &err));
    EXPECT_NE(err.find("Broken.json"), std::string::npos) << err;
    EXPECT_NE(err.find(GetParam().message), std::string::npos) << err;
    // A message quotes a short excerpt at most, never a whole value.
    EXPECT_LT(err.size(), 600u) << err.substr(0, 600);
    // The scene we had is still there, and nothing of the broken one was created or called.
    EXPECT_EQ(SceneManager::ActiveSceneName(), "Good");
    EXPECT_NE(world.Find("Keeper"), nullptr);
    // "A" is the name the cases give to an otherwise valid object, so finding it would mean that a
    // part of the scene had been built before the error.
    EXPECT_EQ(world.Find("A"), nullptr);
    EXPECT_TRUE(wktest::CallLog().empty());
    std::filesystem::remove_all(dir);
}

// The messages hold the path to the fault, with list positions counted from 0. The number cases
// each pass one limit: 1e400 is too large for a double and fails in the parser, while 1e300 fits a
// double but not a float, whose largest value is about 3.4e38. 4294967297 is 2^32 + 1 and would
// become 1 if it were cut to 32 bits. 9223372036854775808 is one above the largest signed 64-bit
// integer.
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
        BrokenCase{"generator that is no name", R"({"generator": 3, "objects": []})",
                   "/generator: expected the name of the generator"},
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
                   "/objects/0/children/0/layer: unknown layer \"Nowhere\""},
        BrokenCase{"number beyond a double", R"({"objects": [{"name": "A", "position": [1e400, 0, 0]}]})",
                   "malformed JSON: number overflow"},
        BrokenCase{"number beyond a float", R"({"objects": [{"name": "A", "position": [1e300, 0, 0]}]})",
                   "/objects/0/position: number 1e+300 out of range"},
        BrokenCase{
            "2^64-1 for an int",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "value": 18446744073709551615}]}]})",
            "/objects/0/components/0/value: integer 18446744073709551615 out of range"},
        BrokenCase{
            "2^63 for an int",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe", "value": 9223372036854775808}]}]})",
            "integer 9223372036854775808 out of range"},
        BrokenCase{"a layer beyond an int", R"({"objects": [{"name": "A", "layer": 4294967297}]})",
                   "/objects/0/layer: integer 4294967297 out of range"},
        BrokenCase{"children nested 30000 deep", NestedChildren(30000),
                   "nested deeper than 256 levels at line 1"},
        BrokenCase{"an array 100000 deep for a reference", NestedArrayField("Probe", "other", 100000),
                   "nested deeper than 256 levels"},
        BrokenCase{
            "an array for a reference", NestedArrayField("Probe", "other", 3),
            "/objects/0/components/0/other: expected {\"ref\": \"path\"}, {\"prefab\": \"name\"} or null, "
            "got an array"},
        BrokenCase{
            "an array for a click target",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": [[1]], "op": "Ping"}]}]}]})",
            "/objects/0/components/0/onClick/0/target: expected {\"ref\""},
        BrokenCase{"a long unterminated string", R"({"objects": [{"name": ")" + std::string(100000, 'x'),
                   "malformed JSON"},
        BrokenCase{"a long unknown key",
                   R"({"objects": [{"name": "A", ")" + std::string(100000, 'k') + R"(": 1}]})",
                   "/objects/0/kkkkkkkkkk"},
        BrokenCase{"a long unknown component type",
                   R"({"objects": [{"name": "A", "components": [{"type": ")" + std::string(100000, 't') +
                       R"("}]}]})",
                   "/objects/0/components/0: unknown component type \"tttt"},
        BrokenCase{
            "click on an operation nobody has", ClickOn("Explode"),
            "/objects/0/components/1/onClick/1/op: no component of \"A\" has an operation \"Explode\""},
        BrokenCase{
            "click on an operation of another object",
            R"({"objects": [{"name": "A", "components": [{"type": "Button", "onClick": [{"target": {"ref": "B"}, "op": "Ping"}]}]}, {"name": "B", "children": [{"name": "C", "components": [{"type": "Probe"}]}]}]})",
            "/objects/0/components/0/onClick/0/op: no component of \"B\" has an operation \"Ping\""},
        BrokenCase{
            "animation event nobody receives",
            R"({"objects": [{"name": "A", "components": [{"type": "Probe"}, {"type": "Animator", "controller": {"states": [{"name": "bite", "clip": "Bite", "length": 1, "events": [{"time": 0.5, "function": "Ping"}, {"time": 0.6, "function": "Bitee"}]}]}}]}]})",
            "/objects/0/components/1/controller: event \"Bitee\" of state \"bite\": no component of \"A\" "
            "has an operation \"Bitee\""},
        BrokenCase{
            "animation event in a prefab instance override",
            R"({"objects": [{"name": "A"}, {"prefab": "Deer", "components": [{"type": "Animator"}], "set": {"Animator": {"controller": {"states": [{"name": "a", "clip": "A", "length": 1, "events": [{"time": 0, "function": "Nope"}]}]}}}}]})",
            "/objects/1/set/Animator/controller: event \"Nope\""}),
    [](const auto& info) {
        // googletest accepts only letters, digits and underscores in these names, so "2^64-1 for
        // an int" becomes "2_64_1_for_an_int".
        std::string n = info.param.what;
        // The cast matters because isalnum is undefined for negative values, which a plain char
        // can hold.
        for (char& c : n)
            if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
        return n;
    });

// Two instances of one prefab, of which only the first has overrides. The second must keep the
// prefab's value of 2, so an override may not write back into the shared definition.
TEST(Content, PrefabInstancesTakeOverridesAndKeepTheirOwnReferences) {
    wktest::World world;
    // The path "Head" is relative to the prefab's root and has to be resolved again for each
    // instance.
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
    // Also catches a failed load, whose result is not checked above.
    ASSERT_TRUE(w1 && w2);
    EXPECT_EQ(w1->value, 9);
    EXPECT_EQ(w2->value, 2);
    EXPECT_EQ(w1->gameObject()->tag, "Enemy");
    // Each wolf points at its own head; a reference bound once for the prefab would make both
    // share one.
    EXPECT_EQ(w1->other.get(), world.Find("Wolf 1/Head"));
    EXPECT_EQ(w2->other.get(), world.Find("Wolf 2/Head"));
    EXPECT_FLOAT_EQ(w1->transform()->position().z, 3.f);
}

// "/Path" in a prefab names an object of the scene: each instance binds it where the scene places
// it (through prefabs inside prefabs too), a "set" of the field replaces it, and a scene without
// the object fails to load, naming the prefab and the field.
TEST(Content, PrefabReferencesToTheSceneBindInEachInstance) {
    wktest::World world;
    // Covers the three kinds of reference field: an object, a component and a list. The "." in the
    // list stands for the prefab's root, not for the button that holds it, which is why the check
    // below expects the button's parent.
    const json button = {{"name", "Button"},
                         {"components",
                          {{{"type", "Probe"},
                            {"other", {{"ref", "/Controller"}}},
                            {"peer", {{"ref", "/Controller"}}},
                            {"list", {{{"ref", "."}}, {{"ref", "/Controller"}}}}}}}};
    ASSERT_TRUE(world.DefinePrefab(
        "Panel", {{"generator", "tools/test.py"}, {"root", {{"name", "Panel"}, {"children", {button}}}}}));
    // Places "Panel" inside another prefab without naming it, so the instance keeps the prefab's
    // name and is found at "H/Panel".
    ASSERT_TRUE(
        world.DefinePrefab("Hud", {{"root", {{"name", "Hud"}, {"children", {{{"prefab", "Panel"}}}}}}}));
    // The controller stands after the instances that refer to it, so references can be bound only
    // once all objects exist. In the second instance "Button:Probe" selects the probe on the child
    // "Button" and replaces "other" alone; "peer" and "list" still lead to the controller.
    ASSERT_TRUE(world.Load({{"generator", "tools/test.py"},
                            {"objects",
                             {{{"prefab", "Panel"}, {"name", "P1"}},
                              {{"prefab", "Panel"},
                               {"name", "P2"},
                               {"set", {{"Button:Probe", {{"other", {{"ref", "Other"}}}}}}}},
                              {{"prefab", "Hud"}, {"name", "H"}},
                              {{"name", "Controller"}, {"components", {{{"type", "Probe"}}}}},
                              {{"name", "Other"}}}}}));
    SceneObject* controller = world.Find("Controller");
    for (const char* path : {"P1/Button", "P2/Button", "H/Panel/Button"}) {
        SCOPED_TRACE(path);
        auto* p = world.Get<wktest::Probe>(path);
        ASSERT_NE(p, nullptr);
        // The same path as for "other", but the field holds a component, so it binds to the
        // controller's Probe and not to the object.
        EXPECT_EQ(p->peer.get(), controller->GetComponent<wktest::Probe>());
        ASSERT_EQ(p->list.size(), 2u);
        EXPECT_EQ(p->list[0].get(), p->transform()->parent()->gameObject());
        EXPECT_EQ(p->list[1].get(), controller);
        // Only the second instance was given a different object for this field.
        EXPECT_EQ(p->other.get(), std::string(path) == "P2/Button" ? world.Find("Other") : controller);
    }

    std::string err;
    // The same prefab in a scene without a controller. The reference is written inside "Panel",
    // two levels down, yet the message has to name the outer prefab that the scene places and the
    // path from there.
    EXPECT_FALSE(
        content::LoadSceneJson({{"objects", {{{"prefab", "Hud"}, {"name", "H2"}}}}}, "lonely", &err));
    EXPECT_NE(err.find("no object at \"Controller\""), std::string::npos) << err;
    EXPECT_NE(err.find("(prefab Hud, Panel/Button Probe."), std::string::npos) << err;
    // The instance itself was valid, but one unbound reference is enough to undo it.
    EXPECT_EQ(world.Find("H2"), nullptr);
}

// A component whose own field is called "type" names itself with "component".
class Typed : public Behaviour {
  public:
    // The default differs from the value in the test below, so a field that was never read would
    // be noticed.
    std::string type = "Simple";
    static void Reflect(TypeInfo<Typed>& t) { t.field("type", &Typed::type); }
};
// Makes the class known to the loader under the name that the content uses.
ENGINE_COMPONENT(Typed);

// With "component" naming the class, "type" is free to be read as an ordinary field and must not
// be taken for a component named "Filled".
TEST(Content, ComponentKeyFreesTheTypeFieldName) {
    wktest::World world;
    world.Load(
        {{"objects", {{{"name", "Bar"}, {"components", {{{"component", "Typed"}, {"type", "Filled"}}}}}}}});
    ASSERT_NE(world.Get<Typed>("Bar"), nullptr);
    EXPECT_EQ(world.Get<Typed>("Bar")->type, "Filled");
}

// This JSON is handed over as a value and skips the text parser with its limit of 256 levels, so
// the loader has to count the nested objects itself.
TEST(Content, ObjectsBuiltInMemoryHaveADepthLimitToo) {
    wktest::World world;
    json scene = {{"name", "Leaf"}};
    // Each turn wraps the tree so far in one more parent, from the leaf outwards. The explicit
    // json::array keeps a single child a list.
    for (int i = 0; i < 1000; ++i) scene = {{"name", "A"}, {"children", json::array({scene})}};
    std::string err;
    EXPECT_FALSE(content::LoadSceneJson({{"objects", json::array({scene})}}, "deep", &err));
    EXPECT_NE(err.find("objects nested too deep"), std::string::npos) << err.substr(0, 300);
    // The outermost object is named "A" too, so this also shows that the upper levels were not
    // left behind.
    EXPECT_EQ(world.Find("A"), nullptr);
}

TEST(Content, SceneNamesCannotLeaveTheContentFolder) {
    wktest::World world;
    std::string err;
    // "scenes/../x" would end up inside the folder again but is refused all the same, so the check
    // goes by the parts of the name and not by where it leads.
    for (const char* name : {"../etc/passwd", "/abs", "a//b", "", "scenes/../x"})
        EXPECT_FALSE(SceneManager::LoadSceneNow(name, &err)) << name;
}

}  // namespace
