#pragma once
// A forest or a rock field described, not written out: at Awake it places copies of its
// prefabs over an area, thinned by rules, as children of its object.
//
//   {"type": "Scatter", "seed": 22, "density": 140, "radius": 170,
//    "terrain": {"ref": "Terrain"}, "maxSlope": 28, "avoidWater": true, "waterLevel": 10,
//    "waterMargin": 4, "clearings": [[40, -10, 22]], "paths": [{"points": [[0, 0], [30, 80]], "width": 28}],
//    "mix": [{"prefab": {"prefab": "props/Pine"}, "weight": 2, "scale": [0.7, 1.3],
//             "vary": [{"field": "Tree.leafColor", "from": [0.1, 0.34, 0.14], "to": [0.2, 0.48, 0.22]}]}]}
//
// The area is a circle of `radius` round the object, or a `polygon` of (x, z) corners relative
// to it, optionally only a `band` inside its edge. `density` candidates a hectare of that area
// are drawn; the rules drop those on ground steeper than `maxSlope` degrees, in or within
// `waterMargin` metres of water below `waterLevel` (with `avoidWater`), in a clearing (x, z,
// radius, relative to the object) or on a path (a polyline `width` metres wide). Each kept
// candidate becomes a copy of one `mix` entry, picked by weight, standing on the terrain.
// With a `spacing`, a candidate too near one kept before it is dropped too (boulders in a row).
//
// The same seed and settings give the same objects on every machine: the scatter has its own
// generator, so it never draws from the game's Random. Each candidate draws from a generator
// of its own, so a new clearing removes the objects inside it and moves none of the others.
// The copies' colliders cost nothing at a physics step while they stand still, as every
// collider that does not move.
// The object's rotation and scale are not applied to the area. A scatter places once, at its
// own Awake: one inside a prefab places for each instance; a copy of a live scatter would copy
// its objects and place a second set, so levels do not clone them.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Object.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class TerrainCollider;

// One field of the copy drawn between two values: "Type.field" of a component on the prefab's
// root, a number (from/to of one value) or a vector (of as many). All of a vector's numbers
// move together (one draw), so a grey stays grey; whole-number fields are rounded.
struct ScatterVary {
    std::string field;
    std::vector<float> from, to;

    static void Reflect(TypeInfo<ScatterVary>& t);
};

struct ScatterSpecies {
    Ref<SceneObject> prefab;  // {"prefab": "props/Pine"}
    std::string name;         // of the copies, numbered ("Tree0042"); default the prefab's own
    float weight = 1.f;
    glm::vec2 scale{1.f, 1.f};                   // uniform scale, drawn between the two
    glm::vec3 stretchMin{1.f}, stretchMax{1.f};  // and per axis on top, each drawn on its own
    float sink = 0.f;  // metres into the ground at scale 1 (times the copy's height scale)
    bool randomYaw = true;
    std::vector<ScatterVary> vary;

    static void Reflect(TypeInfo<ScatterSpecies>& t);
};

struct ScatterPath {
    std::vector<glm::vec2> points;  // (x, z) relative to the scatter's object
    float width = 4.f;              // metres, edge to edge

    static void Reflect(TypeInfo<ScatterPath>& t);
};

class Scatter : public Behaviour {
  public:
    int seed = 0;
    float density = 0.f;             // candidates per hectare (10,000 m²) of the area, before the rules
    float radius = 0.f;              // the area: a circle ...
    std::vector<glm::vec2> polygon;  // ... or these corners (x, z), at least three
    float band = 0.f;                // > 0: only this many metres inside the area's edge
    float spacing = 0.f;             // > 0: no two objects closer than this (metres)
    std::vector<ScatterSpecies> mix;

    Ref<TerrainCollider> terrain;  // ground height and slope; none: flat at the object's height
    float maxSlope = 90.f;         // degrees
    bool avoidWater = false;
    float waterLevel = 0.f;            // world height of the water surface
    float waterMargin = 0.f;           // metres kept from the shore
    std::vector<glm::vec3> clearings;  // x, z (relative to the object), radius
    std::vector<ScatterPath> paths;

    void Awake() override;

    // How many objects the last expansion placed, and how long it took.
    [[nodiscard]] int placed() const noexcept { return placed_; }
    [[nodiscard]] double expandSeconds() const noexcept { return expandSeconds_; }

    static void Reflect(TypeInfo<Scatter>& t);

  private:
    [[nodiscard]] std::string CheckContent() const;
    void Expand();

    int placed_ = 0;
    double expandSeconds_ = 0.0;
};

}  // namespace engine
