// Near animals gathered into one mesh per coat texture: which batch an animal lands in,
// what each vertex carries of its part's paint, and that coat patterns stay on the body
// wherever the animal stands.
#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "app/render/AnimalBatch.h"
#include "app/render/Procedural.h"

namespace {
using engine::AnimalLook;
using engine::AnimalPart;
using wildkin::render::AnimalBatches;
using wildkin::render::AnimalShapes;
using wildkin::render::CoatVertex;
using wildkin::render::MeshData;

struct BatchFixture : ::testing::Test {
    MeshData sphere = wildkin::render::SphereMesh(4, 3);
    MeshData box = wildkin::render::BoxMesh();
    AnimalShapes shapes{&sphere, &sphere, &sphere, &box};
    AnimalLook look;
    // A long box of coat (the body) and a small ellipsoid eye.
    std::vector<AnimalPart> parts{
        {AnimalPart::Shape::Box, AnimalPart::Paint::Coat,
         glm::scale(glm::translate(glm::mat4(1.f), {0, 0.6f, 0}), {0.4f, 0.5f, 1.2f})},
        {AnimalPart::Shape::Ellipsoid, AnimalPart::Paint::Eye,
         glm::scale(glm::translate(glm::mat4(1.f), {0.1f, 0.9f, 0.7f}), glm::vec3(0.05f))},
    };
    BatchFixture() {
        look.bodyColor = {0.6f, 0.4f, 0.2f};
        look.bellyColor = {0.9f, 0.8f, 0.7f};
        look.pattern = engine::CoatPattern::Stripes;
    }
    [[nodiscard]] std::size_t PartVertices() const { return box.vertices.size() + sphere.vertices.size(); }
    static const AnimalBatches::Batch* Find(const AnimalBatches& b, std::uint32_t texture) {
        for (const auto& batch : b.batches())
            if (batch.texture == texture) return &batch;
        return nullptr;
    }
};

TEST_F(BatchFixture, AnimalsGoIntoTheBatchOfTheirCoatTextureAndBatchesEmptyEachFrame) {
    AnimalBatches b;
    b.Add(parts, look, glm::mat4(1.f), 0, glm::vec3(0.f), shapes);
    b.Add(parts, look, glm::translate(glm::mat4(1.f), {5, 0, 0}), 7, glm::vec3(0.f), shapes);
    b.Add(parts, look, glm::translate(glm::mat4(1.f), {9, 0, 0}), 0, glm::vec3(0.f), shapes);
    ASSERT_EQ(b.batches().size(), 2u);
    const auto* plain = Find(b, 0);
    const auto* leopard = Find(b, 7);
    ASSERT_TRUE(plain && leopard);
    EXPECT_EQ(plain->vertices.size(), 2 * PartVertices());
    EXPECT_EQ(leopard->vertices.size(), PartVertices());
    // The second animal's indices point at its own vertices, not the first one's.
    std::uint32_t highest = 0;
    for (std::uint32_t i : plain->indices) highest = std::max(highest, i);
    EXPECT_EQ(highest + 1, plain->vertices.size());
    EXPECT_EQ(plain->indices.size(), 2 * (box.indices.size() + sphere.indices.size()));

    b.Clear();
    b.Add(parts, look, glm::mat4(1.f), 7, glm::vec3(0.f), shapes);
    EXPECT_TRUE(Find(b, 0)->vertices.empty()) << "last frame's animals must not be drawn again";
    EXPECT_EQ(Find(b, 7)->vertices.size(), PartVertices());
}

TEST_F(BatchFixture, EachVertexCarriesItsPartsPaint) {
    const glm::vec3 glow(0.55f, 0.06f, 0.04f);
    struct Case {
        const char* what;
        std::uint32_t texture;
        std::size_t part;
        glm::vec3 colour;
        float textureAmount, pattern, bellyAmount;
    };
    const Case cases[] = {
        {"coat in colour with its pattern", 0, 0, look.bodyColor, 0.f, 2.f, 1.f},
        {"textured coat: white, the texture gives colour, no pattern", 3, 0, glm::vec3(1.f), 1.f, 0.f, 1.f},
        {"eye of a textured animal: its own colour, untextured", 3, 1, {0.04f, 0.03f, 0.03f}, 0.f, 0.f, 0.f},
        {"eye in colour", 0, 1, {0.04f, 0.03f, 0.03f}, 0.f, 0.f, 0.f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AnimalBatches b;
        b.Add(parts, look, glm::mat4(1.f), c.texture, glow, shapes);
        const auto& verts = Find(b, c.texture)->vertices;
        const CoatVertex& v = verts[c.part == 0 ? 0 : box.vertices.size()];
        EXPECT_NEAR(v.color.r / 255.f, c.colour.r, 0.003f);
        EXPECT_NEAR(v.color.g / 255.f, c.colour.g, 0.003f);
        EXPECT_NEAR(v.color.b / 255.f, c.colour.b, 0.003f);
        EXPECT_EQ(v.coat.z, c.textureAmount);
        EXPECT_EQ(v.coat.w, c.pattern);
        EXPECT_NEAR(v.belly.a / 255.f, c.bellyAmount, 0.003f);
        EXPECT_EQ(v.flash, glow);
    }
}

TEST_F(BatchFixture, PatternsStayOnTheBodyWhereverItStands) {
    AnimalBatches here, there;
    here.Add(parts, look, glm::mat4(1.f), 0, glm::vec3(0.f), shapes);
    const glm::mat4 moved = glm::rotate(glm::translate(glm::mat4(1.f), {40, 3, -12}), 1.1f, {0, 1, 0});
    there.Add(parts, look, moved, 0, glm::vec3(0.f), shapes);
    const auto& a = Find(here, 0)->vertices;
    const auto& b = Find(there, 0)->vertices;
    ASSERT_EQ(a.size(), b.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        EXPECT_EQ(a[i].pattern, b[i].pattern);
        EXPECT_NEAR(a[i].coat.x, b[i].coat.x, 1e-5f);  // stripe coordinate
        EXPECT_NEAR(a[i].coat.y, b[i].coat.y, 1e-5f);  // which way the belly faces
        const glm::vec3 placed(moved * glm::vec4(a[i].position, 1.f));
        EXPECT_NEAR(glm::length(placed - b[i].position), 0.f, 1e-4f);
    }
    // The pattern is at the part's own scale: the body box spans its size along each axis,
    // and its stripes run along its longest side (z).
    glm::vec3 lo(1e9f), hi(-1e9f);
    for (std::size_t i = 0; i < box.vertices.size(); ++i) {
        lo = glm::min(lo, a[i].pattern);
        hi = glm::max(hi, a[i].pattern);
        EXPECT_FLOAT_EQ(a[i].coat.x, a[i].pattern.z);
    }
    EXPECT_NEAR(hi.x - lo.x, 0.4f, 1e-5f);
    EXPECT_NEAR(hi.y - lo.y, 0.5f, 1e-5f);
    EXPECT_NEAR(hi.z - lo.z, 1.2f, 1e-5f);
    // The underside of the body faces down in the animal's own space.
    float lowest = 1.f;
    for (std::size_t i = 0; i < box.vertices.size(); ++i) lowest = std::min(lowest, a[i].coat.y);
    EXPECT_FLOAT_EQ(lowest, -1.f);
}

}  // namespace
