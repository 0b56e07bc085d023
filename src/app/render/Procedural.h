#pragma once
// Procedural low-poly meshes: the primitive shapes, animal body parts, trees,
// rocks, terrain and water. CPU only; the renderer uploads them once and keeps them.
// Triangles wind so that cross(b - a, c - a) points out of the surface.
#include <functional>
#include <glm/glm.hpp>
#include <vector>

#include "app/render/GlMesh.h"

namespace engine {
class Tree;
class Rock;
}  // namespace engine

namespace wildkin::render {

// Unit shapes centred on the origin: 1 m across (radius 0.5), 1 m tall along Y.
MeshData BoxMesh();
MeshData SphereMesh(int slices, int stacks);
MeshData CylinderMesh(int slices);
MeshData ConeMesh(int slices);
MeshData CapsuleMesh(int slices, int stacks);  // 2 m tall, 1 m wide, like the primitive
MeshData PlaneMesh();                          // 10 m square facing +Y
// A soft contact shadow: a disc of radius 0.5 on y = 0 whose alpha fades to the rim.
MeshData ShadowDiscMesh(int slices);

// A soft contact shadow laid over the ground: a disc of `radius` around `centre` whose
// vertices follow `groundAt(x, z)` (a height, or NaN off the ground: the centre's height),
// lifted a little above it. Its alpha is `alpha` in the middle and fades to the rim.
void AppendGroundShadow(MeshData& out, glm::vec3 centre, float radius, float alpha,
                        const std::function<float(float x, float z)>& groundAt);

// Every triangle gets its own vertices and face normal: the faceted low-poly look.
MeshData Flatten(const MeshData& m);

// `detail` 0 is the full build; 1 the distant one, same outline with fewer facets.
MeshData TreeMesh(const engine::Tree& t, int detail = 0);
MeshData RockMesh(const engine::Rock& r, int detail = 0);

struct TerrainColours {
    glm::vec3 grass{0.36f, 0.55f, 0.24f};
    glm::vec3 meadow{0.52f, 0.62f, 0.3f};
    glm::vec3 rock{0.5f, 0.47f, 0.43f};
    glm::vec3 sand{0.78f, 0.72f, 0.55f};
    glm::vec3 lakeBed{0.38f, 0.36f, 0.28f};
    glm::vec3 snow{0.93f, 0.94f, 0.96f};
};

// The ground colour at a height (relative to the base; `top` the highest possible) and
// slope (0 flat .. 1 vertical). `patch` (0..1, smooth over the ground) mixes grass and
// meadow; `grain` (0..1) varies it slightly from cell to cell.
glm::vec3 TerrainColour(float h, float slope, float top, float waterLevel, const TerrainColours& c,
                        float patch, float grain);
// Value noise in 0..1, smooth between integer points.
float SmoothNoise(float x, float z, int seed);

// The heightfield as faceted meshes in world units relative to the terrain's base
// corner, coloured by height and slope, in square chunks of `chunkCells` cells so the
// parts out of view can be skipped and distant ones drawn coarser. `waterLevel` (relative to the base) gives
// the sandy shore and the darker bed; `maxCells` bounds the grid on a side.
inline constexpr int kTerrainLods = 3;
struct TerrainChunk {
    MeshData lods[kTerrainLods];  // full detail, then half and a quarter for the distance
    glm::vec3 min, max;           // bounds, relative to the base corner
};
std::vector<TerrainChunk> TerrainMesh(const std::vector<float>& heights, int resolution, glm::vec3 size,
                                      float waterLevel, const TerrainColours& colours, int maxCells,
                                      int chunkCells);

// A flat grid of `cells` x `cells` over size.x by size.y centred on the origin; the
// vertex colour's alpha holds the water depth there (0..1 of 4 m) from `depthAt`.
MeshData WaterMesh(glm::vec2 size, int cells, const std::function<float(float x, float z)>& depthAt);

// Small stable hash noise, so the same seed always gives the same prop.
float Hash01(int a, int b, int c = 0);

}  // namespace wildkin::render
