/*
 * Turns posed animal parts into world-space triangles on the CPU, appended to one batch per
 * texture. Add finds its batch through For, then copies each part's unit shape through the part's
 * and the animal's matrices, repeating the part's colours and pattern values on every vertex.
 * Batches grow until Clear is called, so it has to run before a new frame's animals are added.
 */
#include "app/render/AnimalBatch.h"

#include <algorithm>
#include <glm/gtc/matrix_inverse.hpp>

namespace wildkin::render {

using Paint = engine::AnimalPart::Paint;
using Shape = engine::AnimalPart::Shape;

namespace {
glm::u8vec4 Byte4(glm::vec4 c) {
    // The conversion to bytes truncates, so adding 0.5 rounds: 0.5 becomes 128. The clamp keeps
    // the largest value at 255.5, which still gives 255.
    c = glm::clamp(c, 0.f, 1.f) * 255.f + 0.5f;
    return glm::u8vec4(c);
}
}  // namespace

glm::vec3 NearPaint(Paint paint, const engine::AnimalLook& look, bool textured) {
    switch (paint) {
        case Paint::Coat:
            return textured ? glm::vec3(1.f) : look.bodyColor;
        case Paint::Belly:
            return look.bellyColor;
        case Paint::Hoof:
            return look.hoofColor;
        case Paint::Eye:
            return {0.04f, 0.03f, 0.03f};
        case Paint::Nose:
            return {0.1f, 0.08f, 0.08f};
        case Paint::Horn:
            return {0.82f, 0.76f, 0.64f};
        case Paint::Inner:
            return {0.85f, 0.6f, 0.58f};
        case Paint::Mane:
            return look.patternColor;
    }
    return look.bodyColor;
}

void AnimalBatches::Clear() {
    for (Batch& b : batches_) {
        b.vertices.clear();
        b.indices.clear();
    }
}

// Finds the batch by linear search or appends a new one. Appending can move the vector's elements,
// so a returned reference must not be kept across another call.
AnimalBatches::Batch& AnimalBatches::For(std::uint32_t texture) {
    auto it = std::find_if(batches_.begin(), batches_.end(),
                           [texture](const Batch& b) { return b.texture == texture; });
    if (it != batches_.end()) return *it;
    batches_.push_back({texture, {}, {}});
    return batches_.back();
}

void AnimalBatches::Add(const std::vector<engine::AnimalPart>& parts, const engine::AnimalLook& look,
                        const glm::mat4& world, std::uint32_t texture, glm::vec3 glow,
                        const AnimalShapes& shapes) {
    Batch& batch = For(texture);
    const bool textured = texture != 0;
    const glm::u8vec4 patternColor = Byte4(glm::vec4(look.patternColor, 1.f));
    int index = 0;
    for (const engine::AnimalPart& part : parts) {
        // Counted before a missing shape is skipped, so the pattern seed of a part doesn't depend
        // on which meshes were supplied.
        ++index;
        const MeshData* shape = part.shape == Shape::Ellipsoid  ? shapes.ellipsoid
                                : part.shape == Shape::Cylinder ? shapes.cylinder
                                : part.shape == Shape::Cone     ? shapes.cone
                                                                : shapes.box;
        if (!shape) continue;
        const bool coat = part.paint == Paint::Coat;
        const glm::mat4 m = world * part.matrix;
        // The inverse transpose keeps normals perpendicular to the surface when a part is
        // stretched unevenly.
        const glm::mat3 normalMat = glm::inverseTranspose(glm::mat3(m));
        const glm::mat3 partNormal = glm::inverseTranspose(glm::mat3(part.matrix));
        // The lengths of the matrix columns are the part's scale along its own axes. `world` is
        // left out, so the pattern stays put on the body as the animal moves.
        const glm::vec3 size(glm::length(glm::vec3(part.matrix[0])), glm::length(glm::vec3(part.matrix[1])),
                             glm::length(glm::vec3(part.matrix[2])));
        // Stripes run across the part's longest side.
        const glm::vec3 axis = size.z >= size.x && size.z >= size.y ? glm::vec3(0, 0, 1)
                               : size.y >= size.x                   ? glm::vec3(0, 1, 0)
                                                                    : glm::vec3(1, 0, 0);
        // Shifts each part to its own stretch of the pattern, 3.7 for the first part and 7.4 for
        // the second, so that equal parts don't repeat it.
        const glm::vec3 seed(static_cast<float>(index) * 3.7f, 0.f, 0.f);
        const float pattern = coat && !textured ? static_cast<float>(look.pattern) : 0.f;
        const glm::u8vec4 colour = Byte4(glm::vec4(NearPaint(part.paint, look, textured), 1.f));
        const glm::u8vec4 belly = coat ? Byte4(glm::vec4(look.bellyColor, 1.f)) : glm::u8vec4(0);
        // The shape's indices count from 0, so they are offset by the vertices already in the
        // batch: with 24 there, index 2 becomes 26.
        const auto base = static_cast<std::uint32_t>(batch.vertices.size());
        for (const Vertex& v : shape->vertices) {
            CoatVertex w;
            w.position = glm::vec3(m * glm::vec4(v.position, 1.f));
            // Not normalised: the per-part drawing interpolated the normal as it came.
            w.normal = normalMat * v.normal;
            w.uv = v.uv;
            // Widened to 32 bits because the product overflows a byte: 200 * 128 / 255 gives 100.
            w.color = glm::u8vec4(glm::u32vec4(colour) * glm::u32vec4(v.color) / 255u);
            w.pattern = v.position * size + seed;
            // The second value is the normal's height before `world` is applied, so it doesn't
            // change when the animal turns or tilts.
            w.coat = glm::vec4(glm::dot(w.pattern, axis), glm::normalize(partNormal * v.normal).y,
                               coat && textured ? 1.f : 0.f, pattern);
            w.patternColor = patternColor;
            w.belly = belly;
            w.flash = glow;
            batch.vertices.push_back(w);
        }
        // A shape without indices lists its triangles' vertices in order.
        if (shape->indices.empty())
            for (std::uint32_t i = 0; i < shape->vertices.size(); ++i) batch.indices.push_back(base + i);
        else
            for (std::uint32_t i : shape->indices) batch.indices.push_back(base + i);
    }
}

}  // namespace wildkin::render
