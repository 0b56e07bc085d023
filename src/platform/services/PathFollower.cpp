/*
 * Walks an object through a list of points, spending speed times frame time as a distance budget
 * in each Update. StartPath copies the points and resets the walk, Update moves towards the target
 * point, and ReachEnd sends "EndRace" and then stops, loops or reverses. Receivers of that message
 * may call StartPath or StopPath, so the run counter is compared afterwards before the walk state
 * is touched. KeepToGround corrects the height last, once the sideways movement is known.
 */
#include "platform/services/PathFollower.h"

#include <cmath>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Physics.h"

namespace engine {

void PathFollower::Reflect(TypeInfo<PathFollower>& t) {
    t.field("waypoints", &PathFollower::waypoints)
        .field("path", &PathFollower::path)
        .field("speed", &PathFollower::speed)
        .field("endBehaviour", &PathFollower::endBehaviour)
        .field("faceDirection", &PathFollower::faceDirection)
        .field("startOnAwake", &PathFollower::startOnAwake)
        .field("followGround", &PathFollower::followGround)
        .field("groundOffset", &PathFollower::groundOffset)
        .op("StartPath", &PathFollower::StartPath)
        .op("StopPath", &PathFollower::StopPath);
}
ENGINE_COMPONENT(PathFollower);

void PathFollower::Awake() {
    if (startOnAwake) StartPath();
}

void PathFollower::StartPath() {
    // Counted even when the start is refused below, so ReachEnd notices the call either way.
    ++runs_;
    moving_ = false;
    points_.clear();
    if (Transform* p = path.get()) {
        // Positions are copied, so moving the children later does not change a walk under way.
        for (Transform* c : p->children()) points_.push_back(c->position());
    } else {
        points_ = waypoints;
    }
    const std::string who = gameObject() ? gameObject()->Path() : std::string("?");
    if (points_.empty()) {
        Log::Warning("PathFollower on \"" + who + "\": no waypoints; not started");
        return;
    }
    // The negated test catches NaN, and isfinite catches infinity.
    if (!(speed > 0.f) || !std::isfinite(speed)) {
        Log::Warning("PathFollower on \"" + who + "\": speed must be above 0; not started");
        return;
    }
    float length = 0.f;
    for (std::size_t i = 1; i < points_.size(); ++i) length += glm::distance(points_[i - 1], points_[i]);
    // Looping or reversing a path of no length would reach its end every frame.
    degenerate_ = length < 1e-4f;
    if (degenerate_ && endBehaviour != PathEnd::Stop)
        Log::Warning("PathFollower on \"" + who + "\": the path has no length; it stops at its end");
    target_ = 0;
    direction_ = 1;
    moving_ = true;
}

void PathFollower::StopPath() {
    ++runs_;
    moving_ = false;
}

bool PathFollower::AtEnd() const {
    // Going forward the end is the last index, going back it is index 0. With 4 points the ends
    // are 3 and 0.
    return direction_ > 0 ? target_ == static_cast<int>(points_.size()) - 1 : target_ == 0;
}

void PathFollower::ReachEnd() {
    const unsigned run = runs_;
    if (SceneObject* o = gameObject()) o->SendMessage("EndRace");
    // A receiver that restarted the walk has already set target and direction; applying the end
    // behaviour now would overwrite them.
    if (run != runs_ || !moving_) return;
    PathEnd end = degenerate_ ? PathEnd::Stop : endBehaviour;
    switch (end) {
        case PathEnd::Stop:
            moving_ = false;
            break;
        case PathEnd::Loop:
            direction_ = 1;
            target_ = 0;
            break;
        case PathEnd::Reverse:
            direction_ = -direction_;
            // With 4 points, arriving at 3 turns the direction to -1 and the target to 2. A single
            // point never gets here, since its path has no length and is treated as Stop.
            target_ += direction_;
            break;
    }
}

void PathFollower::KeepToGround(glm::vec3& pos) const {
    constexpr float kProbe = 1000.f;
    const Transform* self = transform();
    float best = Physics::kInfinity;
    for (const RaycastHit& hit :
         Physics::RaycastAll(Ray{pos + glm::vec3(0.f, kProbe, 0.f), {0.f, -1.f, 0.f}}, 2.f * kProbe)) {
        bool own = false;
        // Climbs from the hit object through its parents, so colliders on the follower's own
        // children are ignored too.
        for (const Transform* h = hit.transform(); h && !own; h = h->parent()) own = h == self;
        if (!own && hit.distance < best) best = hit.distance;
    }
    // The ray starts kProbe above pos, so the surface height is pos.y + kProbe - best: with pos.y
    // 2 and a hit after 1001 the ground is at 1. Without a hit the height is kept.
    if (best < Physics::kInfinity) pos.y = pos.y + kProbe - best + groundOffset;
}

void PathFollower::Update() {
    if (!moving_ || points_.empty()) return;
    Transform* t = transform();
    float budget = speed * Time::deltaTime;
    if (!(budget > 0.f)) return;
    glm::vec3 pos = t->position();
    glm::vec3 heading{0.f};
    // Each pass reaches one waypoint; the bound keeps a bad path from spinning.
    for (std::size_t pass = 0; pass <= points_.size() && budget > 0.f; ++pass) {
        glm::vec3 goal = points_[target_];
        // Levelling the goal makes dist purely horizontal, so slopes do not use up budget.
        if (followGround) goal.y = pos.y;
        const glm::vec3 delta = goal - pos;
        const float dist = glm::length(delta);
        if (dist > 1e-6f) heading = delta / dist;
        if (dist > budget) {
            pos += heading * budget;
            break;
        }
        pos = goal;
        // With a budget of 0.5 and a point 0.2 away, 0.3 is left for the way to the next point.
        budget -= dist;
        if (AtEnd()) {
            // Written before the message goes out, so receivers find the object at the end point.
            t->SetPosition(pos);
            ReachEnd();
            pos = t->position();  // a receiver may have moved it
            break;
        }
        target_ += direction_;
    }
    if (followGround) KeepToGround(pos);
    t->SetPosition(pos);
    // Skipped when there was no sideways movement, as a purely vertical heading gives LookAt no
    // direction.
    if (faceDirection && std::abs(heading.x) + std::abs(heading.z) > 1e-6f)
        t->LookAt(pos + glm::vec3(heading.x, 0.f, heading.z));
}

}  // namespace engine
