#pragma once
// Terrain samples and their two-triangles-per-cell surface. Cell (i, j) spans samples
// i..i+1 along x and j..j+1 along z and is split along the diagonal from (i+1, j) to
// (i, j+1), the split most heightfield tools use.
#include <glm/glm.hpp>
#include <string>
#include <vector>

namespace engine::physics {

struct Heightfield {
    int n = 0;  // samples per side
    float sizeX = 0.f, sizeZ = 0.f;
    float cellX = 1.f, cellZ = 1.f;
    std::vector<float> h;  // world units above the base, row by row along z, x fastest
    float minH = 0.f, maxH = 0.f;
    glm::vec3 origin{0.f};  // world position of sample (0, 0) at height 0

    [[nodiscard]] float At(int i, int j) const { return h[static_cast<std::size_t>(j) * n + i]; }
    // Local coordinates (from the base corner); clamped to the edge.
    [[nodiscard]] float Height(float lx, float lz) const;
    [[nodiscard]] glm::vec3 Normal(float lx, float lz) const;
    // The two triangles of cell (i, j) in world space (i, j inside 0..n-2).
    void Triangles(int i, int j, glm::vec3 tri[6]) const;
    void SetSamples(int resolution, float sx, float sy, float sz, const std::vector<float>& normalised);
};

// Value noise of `octaves` octaves on resolution^2 samples over sizeX x sizeZ,
// normalised to 0..1. Identical for the same arguments on every machine.
std::vector<float> NoiseHeights(int resolution, float sizeX, float sizeZ, int seed, int octaves,
                                float frequency, float persistence);

// Reads a binary PGM (P5, 8 or 16 bit, square). Values normalised to 0..1, row 0 first.
// False with a reason in `error` for anything else; `out` is left alone then.
bool ReadHeightImage(const std::string& path, int& resolution, std::vector<float>& out, std::string& error);

}  // namespace engine::physics
