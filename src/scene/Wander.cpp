/*
 * Moves an animal through a cycle of pausing and travelling around its start point. Start records
 * home_ and a first pause; Update counts the pause down, asks PickTarget for a destination, then
 * turns and steps towards it until it arrives, runs out of time or meets ground that is too low.
 * GroundAt supplies the heights for all three methods.
 */
#include "scene/Wander.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/AnimalModel.h"

namespace game {

using engine::AnimalAction;
using engine::AnimalModel;
using engine::Random;
using engine::TerrainCollider;
using engine::Time;
using engine::Transform;
using engine::TypeInfo;

void Wander::Reflect(TypeInfo<Wander>& t) {
    t.field("radius", &Wander::radius)
        .field("walkSpeed", &Wander::walkSpeed)
        .field("runSpeed", &Wander::runSpeed)
        .field("runChance", &Wander::runChance)
        .field("grazeChance", &Wander::grazeChance)
        .field("minPause", &Wander::minPause)
        .field("maxPause", &Wander::maxPause)
        .field("turnSpeed", &Wander::turnSpeed)
        .field("minGroundHeight", &Wander::minGroundHeight);
}

ENGINE_COMPONENT(Wander);

// known tells a terrain height from the fallback, which returns p.y unchanged so that movement
// stays level without a terrain.
float Wander::GroundAt(glm::vec3 p, bool* known) const {
    if (const TerrainCollider* t = TerrainCollider::activeTerrain(); t && t->resolution() >= 2) {
        if (known) *known = true;
        return t->transform()->position().y + t->SampleHeight(p.x, p.z);
    }
    if (known) *known = false;
    return p.y;
}

void Wander::Start() {
    home_ = transform()->position();
    pause_ = Random::Range(0.f, std::max(0.f, maxPause));
    moving_ = false;
    bool known = false;
    float g = GroundAt(home_, &known);
    if (known) {
        home_.y = g;
        transform()->SetPosition(home_);
    }
}

void Wander::PickTarget() {
    // A few tries for a point on dry ground; otherwise stay and pause again.
    for (int i = 0; i < 8; ++i) {
        glm::vec2 d = Random::insideUnitCircle() * radius;
        glm::vec3 p = home_ + glm::vec3(d.x, 0.f, d.y);
        if (GroundAt(p) >= minGroundHeight) {
            target_ = p;
            moving_ = true;
            running_ = Random::value() < runChance;
            stuck_ = 0.f;
            return;
        }
    }
    // moving_ is still false here, which tells Update that no target was found.
    pause_ = minPause;
}

void Wander::Update() {
    const float dt = Time::deltaTime;
    if (dt <= 0.f) return;
    auto* model = GetComponent<AnimalModel>();
    Transform* tr = transform();
    if (!moving_) {
        pause_ -= dt;
        if (pause_ > 0.f) return;
        // Ends any grazing begun at the last arrival before the next leg starts.
        if (model) model->action = AnimalAction::Auto;
        PickTarget();
        if (!moving_) return;
    }
    glm::vec3 p = tr->position();
    glm::vec3 to = target_ - p;
    to.y = 0.f;
    const float dist = glm::length(to);
    const float speed = running_ ? runSpeed : walkSpeed;
    // Counts all the time spent on this leg, so a target not reached within 30 seconds is dropped.
    stuck_ += dt;
    if (dist < 0.3f || stuck_ > 30.f) {
        moving_ = false;
        pause_ = Random::Range(minPause, std::max(minPause, maxPause));
        if (model && Random::value() < grazeChance) model->action = AnimalAction::Eat;
        return;
    }
    // Turn towards the target first, then walk along the heading.
    const float want = glm::degrees(std::atan2(to.x, to.z));
    float yaw = tr->eulerAngles().y;
    // Gives the shorter signed turn: want 170 and yaw -170 differ by 340, which becomes -20.
    float diff = std::remainder(want - yaw, 360.f);
    float step = std::clamp(diff, -turnSpeed * dt, turnSpeed * dt);
    yaw += step;
    tr->SetEulerAngles({0.f, yaw, 0.f});
    // Uses the heading error from before this frame's turn. Beyond about 72 degrees (cosine 0.3)
    // the animal turns on the spot; below that it speeds up as it lines up.
    const float facing = std::cos(glm::radians(diff));
    if (facing > 0.3f) {
        glm::vec3 fwd(std::sin(glm::radians(yaw)), 0.f, std::cos(glm::radians(yaw)));
        glm::vec3 next = p + fwd * std::min(dist, speed * dt * facing);
        float g = GroundAt(next);
        // Tested before the move, so the animal stops on its last good ground; PickTarget checked
        // only the destination, not the way there.
        if (g < minGroundHeight) {
            moving_ = false;
            pause_ = minPause;
            return;
        }
        next.y = g;
        tr->SetPosition(next);
    }
}

}  // namespace game
