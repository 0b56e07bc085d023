#pragma once
// Narrow phase: contacts, overlaps and rays between world-space shapes.
#include <glm/glm.hpp>

#include "platform/physics/Shape.h"

namespace engine::physics {

// A contact of shape A against shape B: moving A by normal * depth separates them.
// depth < 0 is a gap (reported up to the margin asked for).
struct Contact {
    float depth = 0.f;
    glm::vec3 normal{0.f, 1.f, 0.f};  // from B towards A
    glm::vec3 point{0.f};             // on B's surface
    // The normal of B's face there: the same as `normal` on a face, the most upward of
    // the faces meeting at a box edge or corner (so a ledge can be told from a wall).
    glm::vec3 surface{0.f, 1.f, 0.f};
};

glm::vec3 ClosestOnSegment(const glm::vec3& a, const glm::vec3& b, const glm::vec3& p, float* t = nullptr);
void ClosestSegmentSegment(const glm::vec3& p1, const glm::vec3& q1, const glm::vec3& p2, const glm::vec3& q2,
                           glm::vec3& c1, glm::vec3& c2);
glm::vec3 ClosestOnTriangle(const glm::vec3& p, const glm::vec3& a, const glm::vec3& b, const glm::vec3& c);
glm::vec3 ClosestOnBox(const Shape& box, const glm::vec3& p);
glm::vec3 ClosestPoint(const Shape& s, const glm::vec3& p);

// A swept sphere (segment a..b of radius r; a == b for a sphere) against `other`.
// True when they are closer than `margin`; `out` is the deepest contact.
bool ContactCapsule(const glm::vec3& a, const glm::vec3& b, float r, const Shape& other, float margin,
                    Contact& out);
// Any two shapes (terrain against terrain never touches).
bool ContactShapes(const Shape& a, const Shape& b, float margin, Contact& out);
// A swept sphere touching a terrain, without working out the contact: the common case
// (the surface right under an end within reach) costs no search of the triangles.
bool OverlapCapsuleTerrain(const glm::vec3& a, const glm::vec3& b, float r, const Shape& terrain);
inline bool IsSwept(ShapeType t) {
    return t == ShapeType::Sphere || t == ShapeType::Capsule;
}
inline bool Overlap(const Shape& a, const Shape& b) {
    if (a.type == ShapeType::Terrain && IsSwept(b.type)) return OverlapCapsuleTerrain(b.a, b.b, b.radius, a);
    if (b.type == ShapeType::Terrain && IsSwept(a.type)) return OverlapCapsuleTerrain(a.a, a.b, a.radius, b);
    Contact c;
    return ContactShapes(a, b, 0.f, c);
}

// Ray (unit direction) against a shape; a ray starting inside a solid does not hit it,
// terrain is hit only from above.
bool RayShape(const Shape& s, const glm::vec3& origin, const glm::vec3& dir, float maxDist, float& t,
              glm::vec3& normal);

// Shape bounds, filled into s.lo / s.hi.
void ComputeBounds(Shape& s);
[[nodiscard]] bool Finite(const Shape& s);

}  // namespace engine::physics
