// Models: each input is a content/models/*.glb file as the model loader reads one. A model
// it accepts must hold what the renderer relies on: indices and joints in range, weights
// that sum to one, at most the joints the skinning shader holds.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/render/Model.h"
#include "support/FuzzSupport.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    wkfuzz::StartEngine();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::string error;
    auto model = engine::LoadModel(data, size, "models/Fuzz.glb", &error);
    if (!model) {
        if (error.rfind("models/Fuzz.glb: ", 0) != 0) __builtin_trap();  // errors name the file
        return 0;
    }
    if (model->lods.empty() || model->joints.size() > static_cast<std::size_t>(engine::Model::kMaxJoints))
        __builtin_trap();
    for (const engine::ModelMesh& m : model->lods) {
        for (std::uint32_t i : m.indices)
            if (i >= m.vertices.size()) __builtin_trap();
        for (const engine::ModelVertex& v : m.vertices) {
            const float sum = v.weights.x + v.weights.y + v.weights.z + v.weights.w;
            if (sum != 0.f && std::abs(sum - 1.f) > 1e-3f) __builtin_trap();
            for (int k = 0; k < 4; ++k)
                if (v.weights[k] > 0.f && v.joints[k] >= model->joints.size()) __builtin_trap();
        }
    }
    for (const engine::Model::Node& n : model->nodes)
        if (n.parent >= static_cast<int>(&n - model->nodes.data())) __builtin_trap();  // parents first
    std::vector<glm::mat4> skin;
    for (const engine::ModelClip& c : model->clips) {
        const engine::ClipSample s{&c, c.length * 0.5f, 1.f};
        model->Pose({&s, 1}, skin);
    }
    return 0;
}
