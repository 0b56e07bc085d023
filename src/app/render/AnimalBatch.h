#pragma once
// Near animals at full detail, gathered on the CPU into one world-space mesh per coat
// texture: every part is transformed here, and what the per-part drawing set as
// uniforms (paint, coat pattern and its scale, belly, hurt flash) travels with each
// vertex. The software renderer pays per draw call; a herd is then one or two draws.
// No GL here, so the grouping can be checked without a context.
#include <cstdint>
#include <glm/glm.hpp>
#include <vector>

#include "app/render/GlMesh.h"
#include "platform/render/AnimalModel.h"

namespace wildkin::render {

// The unit shapes a part is drawn with, one per AnimalPart::Shape.
struct AnimalShapes {
    const MeshData* ellipsoid = nullptr;
    const MeshData* cylinder = nullptr;
    const MeshData* cone = nullptr;
    const MeshData* box = nullptr;
};

// The colour a part is painted at full detail; `textured`: the coat comes from a texture
// (its parts are white, the texture gives the colour).
glm::vec3 NearPaint(engine::AnimalPart::Paint paint, const engine::AnimalLook& look, bool textured);

class AnimalBatches {
  public:
    struct Batch {
        std::uint32_t texture = 0;  // 0: coats in colour and generated patterns
        std::vector<CoatVertex> vertices;
        std::vector<std::uint32_t> indices;
    };

    // Empties every batch (keeping their memory for the next frame).
    void Clear();
    // Adds one posed animal, placed by `world`, to the batch of `texture` (0 for none).
    // `glow` is the light added to the whole body (hurt flash and tint).
    void Add(const std::vector<engine::AnimalPart>& parts, const engine::AnimalLook& look,
             const glm::mat4& world, std::uint32_t texture, glm::vec3 glow, const AnimalShapes& shapes);
    // One per texture seen since the batches were made; some may be empty this frame.
    [[nodiscard]] const std::vector<Batch>& batches() const noexcept { return batches_; }

  private:
    Batch& For(std::uint32_t texture);
    std::vector<Batch> batches_;
};

}  // namespace wildkin::render
