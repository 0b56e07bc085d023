#pragma once
// The level's walkable ground for the animals that find their way: built when the level starts
// (after the scatters have placed their trees and rocks) from the active terrain, the water
// surfaces and every collider that never moves, in square tiles built side by side on a few
// threads. Water deeper than `deepWater` and ground steeper than `maxSlope` are left out;
// shallow water and steep ground stay walkable at a higher cost, so paths go round them when
// a dry, gentle way is not much longer.
//
//   {"type": "NavMesh", "cellSize": 0.5, "agentRadius": 0.4}
//
// One mesh serves every animal: its agent is a middling body; a small hare may squeeze where
// the mesh says no, a bear bumps where it says yes, and the animals' own movers keep them out
// of deep water either way.
#include <glm/glm.hpp>
#include <memory>
#include <optional>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class NavMesh : public Behaviour {
  public:
    // Area kinds of the mesh's polygons.
    enum Area : unsigned char { kGround = 1, kShallow = 2, kSteep = 3 };

    float cellSize = 0.5f;     // metres, across
    float cellHeight = 0.2f;   // metres, up
    float tileSize = 64.f;     // metres, a tile's side
    float agentRadius = 0.4f;  // kept from obstacles
    float agentHeight = 1.2f;  // clearance under branches and ledges
    float agentClimb = 0.6f;   // the highest step
    float maxSlope = 45.f;     // degrees; steeper ground is no ground
    float steepSlope = 28.f;   // degrees; steeper ground costs more
    float deepWater = 0.6f;    // metres; deeper water is no ground
    float shallowCost = 3.f;   // cost per metre through shallow water, against 1 on dry ground
    float steepCost = 2.f;
    int threads = 4;  // at most, for the build

    NavMesh();
    ~NavMesh() override;

    void Start() override;
    void OnDestroy() override;

    // Builds (again) from what stands in the scene now. False when there is no terrain to build on.
    bool Build();

    // The corners of a path over the mesh from `from` to `to` (the last one is `to`, or the
    // nearest point to it that can be reached). False when either end is off the mesh or the
    // mesh is not built.
    bool FindPath(glm::vec3 from, glm::vec3 to, std::vector<glm::vec3>& corners) const;
    // How far one can walk straight from `from` along the flat `direction` before leaving the
    // mesh, up to `reach`; nullopt when `from` is off the mesh.
    [[nodiscard]] std::optional<float> ClearAhead(glm::vec3 from, glm::vec3 direction, float reach) const;
    // The area kind under `p`, 0 when off the mesh.
    [[nodiscard]] int AreaAt(glm::vec3 p) const;

    [[nodiscard]] bool built() const;
    [[nodiscard]] double buildSeconds() const noexcept { return buildSeconds_; }
    [[nodiscard]] int tiles() const noexcept { return tiles_; }
    [[nodiscard]] int polygons() const noexcept { return polygons_; }
    // How many paths and clear runs have been asked of any mesh so far (for the benchmarks).
    [[nodiscard]] static long queries() noexcept { return queries_; }

    // The mesh of the running level, or nullptr.
    [[nodiscard]] static NavMesh* active();

    static void Reflect(TypeInfo<NavMesh>& t);

  private:
    struct Data;
    std::unique_ptr<Data> data_;
    double buildSeconds_ = 0.0;
    int tiles_ = 0;
    int polygons_ = 0;
    static inline long queries_ = 0;
};

// One walker's way to a goal over the level's mesh: asks for a path only when the goal has
// moved well away from the one it was planned for, and never more often than `replan`
// seconds, and hands out the corner to head for next. Without a mesh, or when no path can be
// found, the next point is the goal itself: the walker heads straight at it, as it did before
// there were meshes (a failure is logged once a level).
class NavRoute {
  public:
    float replan = 0.5f;  // seconds between paths at most

    // The point to head for now, walking from `from` to `goal`.
    glm::vec3 Next(glm::vec3 from, glm::vec3 goal);
    void Clear();
    // Whether the last plan found a path.
    [[nodiscard]] bool onPath() const noexcept { return !corners_.empty(); }

  private:
    std::vector<glm::vec3> corners_;
    std::size_t next_ = 0;
    glm::vec3 planned_{0.f};  // the goal the corners lead to
    float plannedAt_ = -1e9f;
};

}  // namespace engine
