#pragma once
// Moves its object along authored waypoints at a steady speed in game time.
//
// At the end of the path (the last waypoint, or either end when reversing) it sends
// "EndRace" to its own object once, and then applies its end behaviour: stop, loop
// (on to the first waypoint) or reverse (back the way it came). If a receiver of
// "EndRace" stops or restarts the follower, the end behaviour is skipped.
// Leftover movement past an end is dropped, so each frame reaches at most one end.
// The speed is covered along the ground when following it.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

enum class PathEnd { Stop, Loop, Reverse };

template <>
struct EnumNames<PathEnd> {
    static constexpr std::array<const char*, 3> names{"Stop", "Loop", "Reverse"};
};

class PathFollower : public Behaviour {
  public:
    std::vector<glm::vec3> waypoints;  // world positions
    Ref<Transform> path;               // when set, its children (in order, at start) are the waypoints
    float speed = 5.f;                 // units per second
    PathEnd endBehaviour = PathEnd::Stop;
    bool faceDirection = true;  // turn (about the vertical only) to face where it goes
    bool startOnAwake = false;
    // Runners keep to the ground: the waypoints' heights are ignored and the object stays
    // groundOffset above the first surface below it (not itself). Fliers keep the path's heights.
    bool followGround = false;
    float groundOffset = 0.f;

    static void Reflect(TypeInfo<PathFollower>& t);

    // Starts from the current position towards the first waypoint. Logged and ignored
    // without waypoints or with a speed that is not above 0.
    void StartPath();
    void StopPath();
    [[nodiscard]] bool moving() const noexcept { return moving_; }
    [[nodiscard]] int targetIndex() const noexcept { return target_; }
    [[nodiscard]] const std::vector<glm::vec3>& points() const noexcept { return points_; }

    void Awake() override;
    void Update() override;

  private:
    [[nodiscard]] bool AtEnd() const;
    void ReachEnd();
    void KeepToGround(glm::vec3& pos) const;

    std::vector<glm::vec3> points_;
    int target_ = 0;
    int direction_ = 1;
    bool moving_ = false;
    bool degenerate_ = false;  // under two distinct points: only Stop makes sense
    unsigned runs_ = 0;        // bumped by StartPath/StopPath, to notice an EndRace receiver's call
};

}  // namespace engine
