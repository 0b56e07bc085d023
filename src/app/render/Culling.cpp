/*
 * Tests spheres and boxes against the planes of a camera's view, and picks detail levels, view
 * distances and grid cells from plain numbers. Nothing is stored between calls.
 */
#include "app/render/Culling.h"

#include <algorithm>
#include <cmath>

namespace wildkin::render {

Frustum Frustum::FromViewProj(const glm::mat4& viewProj) {
    // glm matrices are indexed by column; after the transpose m[i] is row i, from which the planes
    // are built.
    const glm::mat4 m = glm::transpose(viewProj);
    Frustum f;
    f.planes[0] = m[3] + m[0];
    f.planes[1] = m[3] - m[0];
    f.planes[2] = m[3] + m[1];
    f.planes[3] = m[3] - m[1];
    f.planes[4] = m[3] + m[2];
    f.planes[5] = m[3] - m[2];
    // With unit normals the plane equation gives a true distance, which SphereVisible compares
    // with the radius. The floor avoids dividing by zero.
    for (glm::vec4& p : f.planes) p /= std::max(glm::length(glm::vec3(p)), 1e-6f);
    return f;
}

bool Frustum::SphereVisible(glm::vec3 c, float r) const {
    for (const glm::vec4& p : planes)
        if (glm::dot(glm::vec3(p), c) + p.w < -r) return false;
    return true;
}

bool Frustum::BoxVisible(glm::vec3 min, glm::vec3 max) const {
    for (const glm::vec4& p : planes) {
        // The corner furthest along the plane's normal: if even it is behind, all are.
        const glm::vec3 far(p.x >= 0.f ? max.x : min.x, p.y >= 0.f ? max.y : min.y,
                            p.z >= 0.f ? max.z : min.z);
        if (glm::dot(glm::vec3(p), far) + p.w < 0.f) return false;
    }
    return true;
}

float DistanceToBox(glm::vec3 eye, glm::vec3 min, glm::vec3 max) {
    const glm::vec3 nearest = glm::clamp(eye, glm::min(min, max), glm::max(min, max));
    return glm::length(eye - nearest);
}

int SelectLod(float distance, const LodRanges& ranges) {
    if (!(distance <= ranges.far)) return -1;  // also NaN
    return distance <= ranges.near ? 0 : 1;
}

float ViewDistance(float farClip, float fogEnd, float minimum) {
    float d = farClip > 0.f ? farClip : minimum;
    // With fogEnd 200 and farClip 1000 the result is 220.
    if (fogEnd > 0.f) d = std::min(d, fogEnd * 1.1f);
    return std::max(d, minimum);
}

glm::ivec2 GridCell(float x, float z, float cell) {
    cell = std::max(cell, 1e-3f);
    // floor, because truncation would put -0.5 and 0.5 in the same cell 0.
    return {static_cast<int>(std::floor(x / cell)), static_cast<int>(std::floor(z / cell))};
}

}  // namespace wildkin::render
