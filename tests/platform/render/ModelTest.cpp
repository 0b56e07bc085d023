// The models of content/models as the engine reads them, and broken or hostile model files.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <glm/gtc/matrix_transform.hpp>
#include <iterator>
#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "platform/anim/ClipPlayer.h"
#include "platform/core/Paths.h"
#include "platform/core/Transform.h"
#include "platform/render/AnimalModel.h"
#include "platform/render/Model.h"
#include "support/World.h"

namespace {

// The cub is the leopard's rig at a cub's proportions, with every clip the leopard has.
const char* const kSpecies[] = {"Leopard", "Cub", "Deer", "Hare",  "Boar",  "Zebra",
                                "Wolf",    "Fox", "Bear", "Tiger", "Cougar"};
// Each species above must have every one of these under exactly this name, so adding a name here
// demands the clip of all eleven models. The cub's extra "Play" clip stays out of the list and has
// its own test.
const char* const kClips[] = {"Idle",  "Walk",    "Trot",    "Run",     "Jump",    "Swim",
                              "Eat",   "Drink",   "Attack1", "Attack2", "Attack3", "Hurt",
                              "Death", "Stunned", "Webbed",  "Frozen",  "Sleep",   "Stalk"};

// Reads in binary mode so that no byte is translated on the way. A file that can't be opened gives
// an empty vector and no error, so a caller that slices the result must check its size first.
std::vector<std::uint8_t> ReadAll(const std::string& name) {
    std::ifstream in(engine::Paths::ContentDir() / "models" / (name + ".glb"), std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

class ModelTest : public ::testing::Test {
  protected:
    wktest::World world;  // points the engine at the content folder
};

// Takes each species through its rig, levels of detail, coat, clips, rest pose and the end pose of
// its clips. An ASSERT ends the whole test at the first species that fails it, where an EXPECT
// lets the rest be checked too; the trace tells which species it was.
TEST_F(ModelTest, EverySpeciesHasARiggedSkinnedAnimatedModel) {
    for (const char* species : kSpecies) {
        SCOPED_TRACE(species);
        auto model = engine::Models::Get(species);
        ASSERT_NE(model, nullptr);
        EXPECT_GE(model->joints.size(), 12u);
        // Joints are looked up by node index, where 0 is a valid answer, so the check is for "not
        // negative" and not for "not zero".
        for (const char* joint : {"spine", "neck", "head", "jaw", "tail1", "tail3", "FL_upper", "FL_lower",
                                  "FL_foot", "HR_upper", "HR_lower", "HR_foot"})
            EXPECT_GE(model->FindNode(joint), 0) << joint;
        // Must stop the test on failure, since the lines below index levels 0 to 2. Level 0 is the
        // finest, and each later level has to have fewer indices than the one before.
        ASSERT_EQ(model->lods.size(), 3u);
        EXPECT_GT(model->lods[0].indices.size(), model->lods[1].indices.size());
        EXPECT_GT(model->lods[1].indices.size(), model->lods[2].indices.size());
        EXPECT_FALSE(model->texture.pixels.empty()) << "the coat";
        for (const char* clip : kClips) {
            const engine::ModelClip* c = model->FindClip(clip);
            ASSERT_NE(c, nullptr) << clip;
            EXPECT_GT(c->length, 0.1f) << clip;
        }
        // At rest every vertex is where the mesh put it: the skin and the rig agree.
        std::vector<glm::mat4> skin;
        // An empty list of samples asks for the rest pose. The call fills skin with one matrix per
        // joint, which the vertices' joint numbers then index.
        model->Pose({}, skin);
        ASSERT_EQ(skin.size(), model->joints.size());
        float worst = 0.f;
        for (const engine::ModelVertex& v : model->lods[0].vertices) {
            // Blends the four joint matrices by the vertex's weights, as skinning does. At rest
            // the blend should leave the vertex where it is, so this catches a wrong bind matrix
            // and also weights that don't add up to 1: with a sum of 0.9, a vertex one unit from
            // the origin would land 0.1 off, ten times the limit.
            glm::mat4 m(0.f);
            for (int k = 0; k < 4; ++k) m += v.weights[k] * skin[v.joints[k]];
            worst = std::max(worst, glm::length(glm::vec3(m * glm::vec4(v.position, 1.f)) - v.position));
        }
        EXPECT_LT(worst, 0.01f);
        // Every pose but swimming keeps the body on the ground, not in it (a carcass lying
        // under the grass is a carcass nobody finds).
        for (const engine::ModelClip& clip : model->clips) {
            if (clip.name == "Swim") continue;
            // Samples the clip at its last moment with full weight. For "Death" that is the pose
            // the carcass keeps lying in.
            const engine::ClipSample end{&clip, clip.length, 1.f};
            model->Pose({&end, 1}, skin);
            // The start values lie far outside any model, so the first vertex replaces both. The
            // coarsest level is enough to find the height range, and keeps the work small for so
            // many clips.
            float lowest = 1e9f, highest = -1e9f;
            for (const engine::ModelVertex& v : model->lods[2].vertices) {
                glm::mat4 m(0.f);
                for (int k = 0; k < 4; ++k) m += v.weights[k] * skin[v.joints[k]];
                const float y = (m * glm::vec4(v.position, 1.f)).y;
                lowest = std::min(lowest, y);
                highest = std::max(highest, y);
            }
            EXPECT_GT(lowest, -0.2f) << clip.name;  // paws may dip a little mid-stride
            EXPECT_GT(highest, 0.1f) << clip.name << " shows above the ground";
        }
        // Standing on its feet, facing +Z, as the game's animals do.
        EXPECT_NEAR(model->lods[0].min.y, 0.f, 0.05f);
        // The box around the body must be longer along Z than it is wide along X, which fails for
        // a model exported sideways.
        EXPECT_GT(model->lods[0].max.z - model->lods[0].min.z, model->lods[0].max.x - model->lods[0].min.x);
    }
}

TEST_F(ModelTest, TheCubPlaysAndIsSmallerThanTheLeopard) {
    auto cub = engine::Models::Get("Cub");
    auto leopard = engine::Models::Get("Leopard");
    ASSERT_NE(cub, nullptr);
    ASSERT_NE(leopard, nullptr);
    EXPECT_NE(cub->FindClip("Play"), nullptr);
    // The highest point can stand for the height because the feet of both models are held near y =
    // 0 by the test above. If the leopard reaches 1.0, the cub has to stay under 0.6.
    EXPECT_LT(cub->lods[0].max.y, leopard->lods[0].max.y * 0.6f);
}

TEST_F(ModelTest, TheLeopardWearsEveryCoatThePlayerCanChoose) {
    auto leopard = engine::Models::Get("Leopard");
    ASSERT_NE(leopard, nullptr);
    for (const char* coat : {"coat_snow", "coat_tiger", "coat_night", "coat_gold"}) {
        SCOPED_TRACE(coat);
        // A coat replaces the texture while the mesh keeps its texture coordinates, so the picture
        // has to share the layout of the model's own. A name with no coat, or one that climbs out
        // of the folder, must give null.
        auto image = engine::Models::Coat("Leopard", coat);
        ASSERT_NE(image, nullptr);
        EXPECT_EQ(image->width, leopard->texture.width) << "painted over the model's own layout";
    }
    EXPECT_EQ(engine::Models::Coat("Leopard", "coat_plaid"), nullptr);
    EXPECT_EQ(engine::Models::Coat("Leopard", "../../etc/passwd"), nullptr);
}

TEST_F(ModelTest, TheFileNamesItsGenerator) {
    // The JSON part of a .glb is plain text inside the binary, so the whole file can be searched
    // as a string. The match is exact, so it needs the JSON written without a space after the
    // colon.
    const std::vector<std::uint8_t> data = ReadAll("Leopard");
    const std::string text(data.begin(), data.end());
    EXPECT_NE(text.find("\"generator\":\"tools/art/animals.py\""), std::string::npos);
}

// Each case is handed over as bytes in memory, with a name to report. A refusal means a null model
// and an error that starts with that name.
TEST_F(ModelTest, BrokenOrHostileFilesAreLoadErrorsNamingTheFile) {
    const std::vector<std::uint8_t> good = ReadAll("Leopard");
    // The cases below slice up to byte 400 and index by fractions of the size, so a missing or
    // tiny file must stop the test here.
    ASSERT_GT(good.size(), 1000u);
    // Wraps JSON in the smallest binary glTF: a 12 byte header, an 8 byte chunk header and the
    // text, with no binary chunk. Chunks must be a multiple of 4 bytes long, so JSON is padded
    // with spaces: 101 bytes become 104, and the file is 124. The numbers are copied in the
    // machine's byte order, which has to be little-endian as the format is.
    auto glb = [](const std::string& json) {
        std::string j = json;
        while (j.size() % 4) j += ' ';
        std::vector<std::uint8_t> out(12 + 8 + j.size());
        auto put = [&](std::size_t at, std::uint32_t v) { std::memcpy(out.data() + at, &v, 4); };
        std::memcpy(out.data(), "glTF", 4);
        put(4, 2);
        put(8, static_cast<std::uint32_t>(out.size()));
        put(12, static_cast<std::uint32_t>(j.size()));
        put(16, 0x4E4F534A);
        std::memcpy(out.data() + 20, j.data(), j.size());
        return out;
    };
    struct Case {
        const char* what;
        std::vector<std::uint8_t> bytes;
    };
    // "not glTF" starts at byte 4 and so lacks the magic word. "accessor past its buffer" claims a
    // million positions of 12 bytes each, 12,000,000 bytes, over a buffer of 12.
    std::vector<Case> cases = {
        {"empty", {}},
        {"not glTF", std::vector<std::uint8_t>(good.begin() + 4, good.begin() + 400)},
        {"cut short",
         std::vector<std::uint8_t>(good.begin(), good.begin() + static_cast<long>(good.size() / 3))},
        {"no meshes", glb(R"({"asset":{"version":"2.0"},"scenes":[{"nodes":[0]}],"nodes":[{"name":"a"}]})")},
        // A buffer that names a file outside: never read.
        {"outside file",
         glb(R"({"asset":{"version":"2.0"},"buffers":[{"uri":"/etc/passwd","byteLength":64}],)"
             R"("bufferViews":[{"buffer":0,"byteLength":36}],)"
             R"("accessors":[{"bufferView":0,"componentType":5126,"count":3,"type":"VEC3"}],)"
             R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
             R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})")},
        {"accessor past its buffer",
         glb(R"({"asset":{"version":"2.0"},"buffers":[{"byteLength":12}],)"
             R"("bufferViews":[{"buffer":0,"byteLength":12}],)"
             R"("accessors":[{"bufferView":0,"componentType":5126,"count":1000000,"type":"VEC3"}],)"
             R"("meshes":[{"primitives":[{"attributes":{"POSITION":0}}]}],)"
             R"("nodes":[{"mesh":0}],"scenes":[{"nodes":[0]}]})")},
    };
    // Damaged bytes through the middle of a real model.
    for (std::size_t at : {good.size() / 5, good.size() / 2}) {
        // Works on a fresh copy, so each damaged file has just one run of 64 bad bytes and the
        // good one stays whole for the next round.
        std::vector<std::uint8_t> bad = good;
        for (std::size_t i = at; i < std::min(bad.size(), at + 64); ++i) bad[i] = 0xFF;
        cases.push_back({"damaged", bad});
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string error;
        auto model = engine::LoadModel(c.bytes.data(), c.bytes.size(), "models/Bad.glb", &error);
        // A damaged file may load or be refused, but a refusal still has to pass the checks below.
        // The name is compared as a std::string, because == on two char pointers would compare
        // addresses.
        if (std::string(c.what) == "damaged" && model) continue;  // damage the reader never looks at
        EXPECT_EQ(model, nullptr);
        // Searching backwards from position 0 can match only at the very start, so a result of 0
        // means "begins with".
        EXPECT_EQ(error.rfind("models/Bad.glb: ", 0), 0u) << error;
    }
}

// A small skinned, animated triangle the loader takes, and the damage a hostile file can do to
// it. Every one is refused before the importer sees it: the importer trusts the sizes and indices
// it reads (fuzzing found it reading past its buffers and asking for gigabytes).
TEST_F(ModelTest, AFileWhoseSizesOrIndicesLieIsRefused) {
    // The buffer's layout: positions 0 to 36, indices 36 to 42, two bytes of padding, joint
    // numbers 44 to 56, weights 56 to 104, the bind matrix 104 to 168, key times 168 to 176,
    // rotations 176 to 208. The same offsets stand in the bufferViews below and in the damage
    // cases, so they have to change together.
    std::vector<std::uint8_t> bin(208, 0);
    auto putFloats = [&](std::size_t at, std::initializer_list<float> v) {
        for (float x : v) {
            std::memcpy(bin.data() + at, &x, 4);
            at += 4;
        }
    };
    putFloats(0, {0, 0, 0, 1, 0, 0, 0, 1, 0});                                          // positions
    for (std::uint16_t i = 0; i < 3; ++i) std::memcpy(bin.data() + 36 + 2 * i, &i, 2);  // indices
    putFloats(56, {1, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0});               // weights (joints at 44 are 0)
    putFloats(104, {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});  // bind matrix
    putFloats(168, {0, 1});                                            // key times
    // Two quaternions in glTF's x, y, z, w order: no turn at time 0, then 90 degrees about Z at
    // time 1.
    putFloats(176, {0, 0, 0, 1, 0, 0, 0.7071f, 0.7071f});              // rotations
    auto view = [](int offset, int length) {
        return nlohmann::json{{"buffer", 0}, {"byteOffset", offset}, {"byteLength", length}};
    };
    auto accessor = [](int v, int type, int count, const char* kind) {
        return nlohmann::json{{"bufferView", v}, {"componentType", type}, {"count", count}, {"type", kind}};
    };
    // Entries refer to each other by position: accessor n reads view n, and nodes 0, 1 and 2 are
    // the root, the body and the bone. The damage cases use the same numbers, so inserting an
    // entry in the middle would make them damage something else.
    const nlohmann::json base = {
        {"asset", {{"version", "2.0"}}},
        {"scene", 0},
        {"scenes", {{{"nodes", {0}}}}},
        {"nodes",
         {{{"name", "root"}, {"children", {1, 2}}},
          {{"name", "body"}, {"mesh", 0}, {"skin", 0}},
          {{"name", "bone"}}}},
        {"meshes",
         {{{"primitives",
            {{{"attributes", {{"POSITION", 0}, {"JOINTS_0", 2}, {"WEIGHTS_0", 3}}}, {"indices", 1}}}}}}},
        {"skins", {{{"joints", {2}}, {"inverseBindMatrices", 4}}}},
        {"animations",
         {{{"name", "Idle"},
           {"samplers", {{{"input", 5}, {"output", 6}}}},
           {"channels", {{{"sampler", 0}, {"target", {{"node", 2}, {"path", "rotation"}}}}}}}}},
        {"accessors",
         {accessor(0, 5126, 3, "VEC3"), accessor(1, 5123, 3, "SCALAR"), accessor(2, 5121, 3, "VEC4"),
          accessor(3, 5126, 3, "VEC4"), accessor(4, 5126, 1, "MAT4"), accessor(5, 5126, 2, "SCALAR"),
          accessor(6, 5126, 2, "VEC4")}},
        {"bufferViews",
         {view(0, 36), view(36, 6), view(44, 12), view(56, 48), view(104, 64), view(168, 8), view(176, 32)}},
        {"buffers", {{{"byteLength", 208}}}}};
    // Adds a binary chunk after the JSON. The 28 in the total is the 12 byte file header plus two
    // chunk headers of 8 bytes, so 1000 bytes of JSON and the 208 byte buffer make 1236.
    // Everything is appended, so the order of the calls is the layout of the file. The buffer
    // isn't padded, as 208 is already a multiple of 4.
    auto glb = [](const nlohmann::json& j, const std::vector<std::uint8_t>& b) {
        std::string text = j.dump();
        while (text.size() % 4) text += ' ';
        std::vector<std::uint8_t> out;
        auto put = [&](std::uint32_t v) {
            const auto* p = reinterpret_cast<const std::uint8_t*>(&v);
            out.insert(out.end(), p, p + 4);
        };
        out.insert(out.end(), {'g', 'l', 'T', 'F'});
        put(2);
        put(static_cast<std::uint32_t>(28 + text.size() + b.size()));
        put(static_cast<std::uint32_t>(text.size()));
        put(0x4E4F534A);
        out.insert(out.end(), text.begin(), text.end());
        put(static_cast<std::uint32_t>(b.size()));
        put(0x004E4942);
        out.insert(out.end(), b.begin(), b.end());
        return out;
    };
    {
        // The undamaged file has to load first, or the refusals below would prove nothing about
        // the damage. The clip's length of 1 comes from its last key time.
        std::string error;
        const std::vector<std::uint8_t> bytes = glb(base, bin);
        auto model = engine::LoadModel(bytes.data(), bytes.size(), "models/Small.glb", &error);
        ASSERT_NE(model, nullptr) << error;
        EXPECT_EQ(model->joints.size(), 1u);
        ASSERT_NE(model->FindClip("Idle"), nullptr);
        EXPECT_FLOAT_EQ(model->FindClip("Idle")->length, 1.f);
    }
    struct Case {
        const char* what;
        // Edits the JSON, the buffer or both before they are packed, so the file's own sizes stay
        // right and only the planted lie is wrong.
        std::function<void(nlohmann::json&, std::vector<std::uint8_t>&)> damage;
    };
    // Each case breaks one thing. Byte 38 is the low byte of the second index, so 9 points past
    // three vertices; byte 44 is the first vertex's first joint number, and 3 is past a skin of
    // one joint. Four positions need 48 bytes where the view has 36, and four billion need a byte
    // count that doesn't fit in 32 bits. The name with a zero byte is built with its length, as
    // the string would otherwise end at "bo".
    const Case cases[] = {
        {"an index past the vertices", [](auto&, auto& b) { b[38] = 9; }},
        {"a joint its skin does not have", [](auto&, auto& b) { b[44] = 3; }},
        {"a cycle of nodes", [](auto& j, auto&) { j["nodes"][2]["children"] = {0}; }},
        {"a node with two parents", [](auto& j, auto&) { j["nodes"][1]["children"] = {2}; }},
        {"a deep tree",
         [](auto& j, auto&) {
             // Hangs each new node under the one before it. The first goes to node 3 under the
             // bone, node 2, and the chain ends 100 levels below the bone.
             for (int i = 0; i < 100; ++i) {
                 j["nodes"].push_back({{"name", "n" + std::to_string(i)}});
                 j["nodes"][j["nodes"].size() - 2]["children"].push_back(j["nodes"].size() - 1);
             }
         }},
        {"fewer keys than times", [](auto& j, auto&) { j["accessors"][6]["count"] = 1; }},
        {"an accessor past its view", [](auto& j, auto&) { j["accessors"][0]["count"] = 4; }},
        {"a huge count", [](auto& j, auto&) { j["accessors"][0]["count"] = 4000000000u; }},
        {"a view past the buffer", [](auto& j, auto&) { j["bufferViews"][6]["byteLength"] = 1000; }},
        {"a buffer longer than the chunk", [](auto& j, auto&) { j["buffers"][0]["byteLength"] = 4096; }},
        {"a picture by URI",
         [](auto& j, auto&) {
             j["images"] = {{{"uri", "data:image/png;base64,AAAA"}}};
         }},
        {"an extension it needs",
         [](auto& j, auto&) { j["extensionsRequired"] = {"KHR_draco_mesh_compression"}; }},
        {"positions as whole numbers", [](auto& j, auto&) { j["accessors"][0]["componentType"] = 5125; }},
        {"a name with a control character",
         [](auto& j, auto&) { j["nodes"][2]["name"] = std::string("bo\0ne", 5); }},
        {"keys out of time order",
         [&](auto&, auto& b) {
             // Overwrites the first key time, so the times run 5, 1 instead of 0, 1.
             const float late = 5.f;
             std::memcpy(b.data() + 168, &late, 4);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Fresh copies for each case, so that damage doesn't pile up and a refusal can only come
        // from its own case.
        nlohmann::json j = base;
        std::vector<std::uint8_t> b = bin;
        c.damage(j, b);
        const std::vector<std::uint8_t> bytes = glb(j, b);
        std::string error;
        EXPECT_EQ(engine::LoadModel(bytes.data(), bytes.size(), "models/Bad.glb", &error), nullptr);
        EXPECT_EQ(error.rfind("models/Bad.glb: ", 0), 0u) << error;
    }
}

// The clip a model plays follows the animal's animator state, through the frame loop.
class ModelClipTest : public ::testing::Test {
  protected:
    // Names a species, so the animal wears a real model whose clips can be checked by name.
    // Elements of extra become further components, and the runSpeed of 5 is what the motion test's
    // speeds are measured against.
    engine::AnimalModel* Spawn(const nlohmann::json& extra) {
        nlohmann::json animal = {
            {"name", "Cat"},
            {"components",
             nlohmann::json::array({{{"type", "AnimalModel"}, {"species", "Leopard"}, {"runSpeed", 5}}})}};
        for (const auto& c : extra) animal["components"].push_back(c);
        EXPECT_TRUE(world.Load({{"objects", {animal}}}));
        return world.Get<engine::AnimalModel>("Cat");
    }
    wktest::World world;
};

TEST_F(ModelClipTest, AnimatorStatesPlayTheirClips) {
    auto* model = Spawn({{{"type", "ClipPlayer"},
                          {"clips",
                           {{{"name", "Idle"}, {"length", 2.0}, {"wrapMode", "Loop"}},
                            {{"name", "Claw2"}, {"length", 0.45}, {"layer", 10}},
                            {{"name", "Skill"}, {"length", 0.6}, {"layer", 10}},
                            {{"name", "Drink"}, {"length", 1.0}, {"wrapMode", "Loop"}, {"layer", 5}},
                            {{"name", "Swim"}, {"length", 1.0}, {"wrapMode", "Loop"}, {"layer", 5}},
                            {{"name", "Hurt"}, {"length", 0.4}, {"layer", 20}},
                            {{"name", "Webbed"}, {"length", 1.5}, {"wrapMode", "Loop"}, {"layer", 25}},
                            {{"name", "Death"}, {"length", 1.5}, {"layer", 30}}}},
                          {"clip", "Idle"}}});
    ASSERT_NE(model, nullptr);
    // Without a loaded model there would be no clips of its own to show, so the checks below
    // depend on this.
    ASSERT_NE(model->asset(), nullptr);
    auto* clips = world.Get<engine::ClipPlayer>("Cat");
    world.Step(3);
    EXPECT_EQ(model->shownClip(), "Idle");
    struct Case {
        const char* play;
        const char* shows;
    };
    // The state's name on the left need not be the model's clip on the right: "Claw2" shows
    // "Attack2" and "Skill" shows "Attack3". Neighbouring cases must show different clips, since
    // each one expects a fade from the clip before.
    const Case cases[] = {{"Claw2", "Attack2"}, {"Skill", "Attack3"}, {"Drink", "Drink"}, {"Swim", "Swim"},
                          {"Hurt", "Hurt"},     {"Webbed", "Webbed"}, {"Death", "Death"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.play);
        // Clears the last case's clip, which could outrank the next one. "Skill" runs 0.6 seconds
        // on layer 10 and would still be playing when "Drink" starts on layer 5.
        clips->Stop();
        clips->Play(c.play);
        // Two steps are enough to switch clips but leave the cross-fade running; the 0.3 seconds
        // below outlast it.
        world.Step(2);
        EXPECT_EQ(model->shownClip(), c.shows);
        EXPECT_FALSE(model->fadingClip().empty()) << "cross-fades from the clip before";
        world.Run(0.3);
        EXPECT_TRUE(model->fadingClip().empty()) << "and the fade ends";
    }
}

TEST_F(ModelClipTest, AHatFollowsTheHeadJoint) {
    // Authored at y = 5, far above the cat's head, so a hat that the joint doesn't move fails the
    // check for y below 2.
    nlohmann::json hat = {
        {"name", "Hat"},
        {"position", {0, 5, 0}},
        {"components", {{{"type", "ModelJoint"}, {"joint", "head"}, {"offset", {0, 0.1, 0}}}}}};
    nlohmann::json animal = {
        {"name", "Cat"},
        {"components", {{{"type", "AnimalModel"}, {"species", "Leopard"}, {"action", "Idle"}}}},
        {"children", {hat}}};
    ASSERT_TRUE(world.Load({{"objects", {animal}}}));
    auto* model = world.Get<engine::AnimalModel>("Cat");
    engine::Transform* h = world.Find("Cat/Hat")->transform();
    world.Step(3);
    // Kept as a copy from the idle pose, to measure how far the hat drops once the animal eats.
    // The hat is a child of the cat, so its local height is relative to the animal.
    const glm::vec3 up = h->localPosition();
    EXPECT_LT(up.y, 2.f) << "on the model's head, not where it was authored";
    EXPECT_GT(up.y, 0.5f);
    model->action = engine::AnimalAction::Eat;
    world.Run(1.0);
    EXPECT_LT(h->localPosition().y, up.y - 0.2f) << "down with the head to eat";
}

TEST_F(ModelClipTest, MotionPicksWalkTrotAndRun) {
    auto* model = Spawn({});
    ASSERT_NE(model, nullptr);
    engine::Transform* t = model->transform();
    auto moveFor = [&](float speed, double seconds) { world.MoveFor(t, speed, seconds); };
    world.Step(3);
    EXPECT_EQ(model->shownClip(), "Idle");
    // Against a runSpeed of 5, the three speeds are 24, 70 and 140 percent, one for each gait.
    moveFor(1.2f, 1.0);
    EXPECT_EQ(model->shownClip(), "Walk");
    moveFor(3.5f, 1.0);
    EXPECT_EQ(model->shownClip(), "Trot");
    moveFor(7.f, 1.0);
    EXPECT_EQ(model->shownClip(), "Run");
}

}  // namespace
