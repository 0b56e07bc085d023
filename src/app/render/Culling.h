#pragma once
// What a camera draws and how finely: frustum tests, the view distance and the
// distance detail (level of detail) of terrain chunks, prop cells and animals.
// Pure functions of the view, so the choices can be checked without a GL context.
#include <glm/glm.hpp>

namespace wildkin::render {

// The six planes of a view-projection (left, right, bottom, top, near, far), normalised,
// normals pointing inwards.
struct Frustum {
    glm::vec4 planes[6];

    static Frustum FromViewProj(const glm::mat4& viewProj);
    // False only when the sphere lies wholly outside one plane (a sphere straddling an
    // edge is visible).
    [[nodiscard]] bool SphereVisible(glm::vec3 centre, float radius) const;
    // The same for an axis-aligned box: outside when all its corners are behind one plane.
    [[nodiscard]] bool BoxVisible(glm::vec3 min, glm::vec3 max) const;
};

// Distance from `eye` to the nearest point of the box; 0 when the eye is inside it.
float DistanceToBox(glm::vec3 eye, glm::vec3 min, glm::vec3 max);

// Distance detail: level 0 (full) up to `near`, level 1 (coarse) up to `far`, and -1
// (not drawn) beyond. Distances are to the nearest point of the thing, so anything
// the camera stands in is always at full detail.
struct LodRanges {
    float near = 60.f;
    float far = 300.f;
};
int SelectLod(float distance, const LodRanges& ranges);

// How far this camera draws the world: to its far plane, but no further than where the
// fog has all but swallowed it (`fogEnd`; 0 or less means no fog). At least `minimum`.
float ViewDistance(float farClip, float fogEnd, float minimum = 50.f);

// The cell of a square grid of side `cell` metres that holds (x, z).
glm::ivec2 GridCell(float x, float z, float cell);

}  // namespace wildkin::render
