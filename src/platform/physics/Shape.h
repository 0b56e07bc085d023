#pragma once
// World-space shapes as the physics world stores them, rebuilt from the colliders'
// transforms at every sync.
#include <cstdint>
#include <glm/glm.hpp>

namespace engine::physics {

struct Heightfield;

enum class ShapeType : std::uint8_t { Sphere, Capsule, Box, Terrain };

struct Shape {
    ShapeType type = ShapeType::Sphere;
    // Sphere: a is the centre. Capsule: the segment a..b, radius around it.
    glm::vec3 a{0.f}, b{0.f};
    float radius = 0.f;
    // Box: centre, unit axes (columns) and half extents.
    glm::vec3 center{0.f};
    glm::mat3 axes{1.f};
    glm::vec3 half{0.f};
    // Terrain: base corner (min x, base y, min z) and its samples.
    const Heightfield* field = nullptr;
    // World bounds.
    glm::vec3 lo{0.f}, hi{0.f};
};

}  // namespace engine::physics
