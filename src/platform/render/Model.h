#pragma once
// A rigged, animated model (an animal, the cub) as the engine keeps it: skinned meshes at
// up to three levels of detail, the node tree with its joints, named clips and the coat
// texture; or a still one (a tree, a rock) of vertex-coloured meshes without a rig. Read from glTF 2.0
// binaries (content/models/<name>.glb, written by tools/art) through Assimp; nothing outside Model.cpp sees
// Assimp's types.
//
// Model space is the animal's: feet on y = 0, facing +Z, metres.
#include <cstddef>
#include <cstdint>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/Images.h"

namespace engine {

struct ModelVertex {
    glm::vec3 position{0.f};
    glm::vec3 normal{0.f, 1.f, 0.f};
    glm::vec2 uv{0.f};
    glm::u8vec4 joints{0};   // indices into Model::joints
    glm::vec4 weights{0.f};  // sum to 1
    glm::u8vec4 color{255};  // the file's vertex colour (the props': shade, and alpha the part)
};

struct ModelMesh {
    std::vector<ModelVertex> vertices;
    std::vector<std::uint32_t> indices;  // triangles
    glm::vec3 min{0.f}, max{0.f};        // bounds at rest
};

struct ModelClip {
    struct Track {
        int node = -1;
        std::vector<float> positionTimes, rotationTimes, scaleTimes;  // seconds, rising
        std::vector<glm::vec3> positions, scales;
        std::vector<glm::quat> rotations;
    };
    std::string name;
    float length = 0.f;  // seconds
    std::vector<Track> tracks;
};

// One clip's share of a pose: the clip at `time` seconds, blended over what came before
// by `weight` (0..1). The first sample of a pose is taken whole.
struct ClipSample {
    const ModelClip* clip = nullptr;
    float time = 0.f;
    float weight = 1.f;
};

class Model {
  public:
    static constexpr int kMaxJoints = 48;  // what the skinning shader holds
    static constexpr int kMaxLods = 3;

    struct Node {
        std::string name;
        int parent = -1;  // parents come before their children
        glm::vec3 position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
    };
    struct Joint {
        int node = -1;
        glm::mat4 inverseBind{1.f};
    };

    std::string name;
    std::string generator;  // what wrote the file (its asset or scene extras)
    std::vector<Node> nodes;
    std::vector<Joint> joints;
    std::vector<ModelMesh> lods;  // most detailed first
    std::vector<ModelClip> clips;
    RgbaImage texture;  // the coat; empty when the file has none

    [[nodiscard]] const ModelClip* FindClip(std::string_view clipName) const;
    [[nodiscard]] int FindNode(std::string_view nodeName) const;
    // The skinning matrices (model space, one per joint) for the blend of `samples`; the
    // rest pose when there are none.
    void Pose(std::span<const ClipSample> samples, std::vector<glm::mat4>& skin) const;
    // The model-space matrices of every node for the same blend (hats sit on "head").
    void NodeMatrices(std::span<const ClipSample> samples, std::vector<glm::mat4>& out) const;
    // The rest pose's extent over every level of detail.
    [[nodiscard]] glm::vec3 boundsMin() const;
    [[nodiscard]] glm::vec3 boundsMax() const;
};

// Reads a glTF binary. nullptr with *error (naming `fileName`) for anything that is not a
// sound model: not glTF, damaged, too large, without a mesh, more joints than the shader
// takes, indices or weights out of range. Never reads any other file the model names.
std::shared_ptr<const Model> LoadModel(const std::uint8_t* data, std::size_t size,
                                       const std::string& fileName, std::string* error);

// The models of the content folder by name (content/models/<name>.glb), each read once.
class Models {
  public:
    // nullptr when there is no such model; a broken file is logged once, naming it.
    static std::shared_ptr<const Model> Get(std::string_view name);
    // True when content/models/<name>.glb exists (whether or not it loads).
    static bool Exists(std::string_view name);
    // Another coat for a model's own layout (content/models/<model>_<coat>.jpg), such as the
    // coats the player chooses for the leopard; nullptr when there is none.
    static std::shared_ptr<const RgbaImage> Coat(std::string_view model, std::string_view coat);
    static void Clear();
};

}  // namespace engine
