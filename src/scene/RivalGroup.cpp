/*
 * Keeps a round piece of ground in one of two states, decided by comparing takenUntil with the
 * den's clock: held by the player, when Update does nothing, or held by spawned members. While
 * members hold it, Update first counts those still fit, then starts or ends the challenge, moves
 * the patrol and leaves scent marks. When none are fit, Yield saves the player's hold and sends
 * the survivors away; once the hold runs out, Spawn brings in a new group. members_, detect_ and
 * waypoint_ are filled together and share one index.
 */
#include "scene/RivalGroup.h"

#include <algorithm>
#include <cmath>

#include "combat/StatusC.h"
#include "creatures/AIsetC.h"
#include "creatures/PatrollingAiC.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/Collider.h"
#include "platform/services/MinimapMarker.h"
#include "platform/store/SavedProgress.h"
#include "scene/Den.h"
#include "scene/Territory.h"

namespace game {

using engine::SavedProgress;

namespace {
constexpr float kRing = 0.6f;            // the patrol ring, as a share of the radius
constexpr int kWaypoints = 6;            // on the ring
constexpr float kWaypointReach = 2.5f;   // metres
constexpr float kChallengeReach = 2.2f;  // a challenge's detection range, as a share of the radius
constexpr float kLeaveAfter = 4.f;       // game seconds a driven-off member takes to leave
constexpr float kDegrees = 3.1415927f / 180.f;
}  // namespace

void RivalGroup::Reflect(engine::TypeInfo<RivalGroup>& t) {
    using R = RivalGroup;
    t.field("member", &R::member)
        .field("count", &R::count)
        .field("radius", &R::radius)
        .field("patrolSpeed", &R::patrolSpeed)
        .field("markSeconds", &R::markSeconds)
        .field("takenHours", &R::takenHours)
        .field("drivenOff", &R::drivenOff)
        .field("challengeTerm", &R::challengeTerm)
        .field("defeatTerm", &R::defeatTerm)
        .field("ownColor", &R::ownColor)
        .field("playerColor", &R::playerColor)
        .field("challenged", &R::challenged)
        .field("takenUntil", &R::takenUntil)
        .op("Yield", &R::Yield);
}

// The object's name is part of the save key, so groups with the same name would share one hold,
// and renaming an object loses its saved one.
std::string RivalGroup::Key() const {
    return "RivalTaken" + name();
}

bool RivalGroup::Taken() const {
    return takenUntil > Den::Clock();
}

// Height is ignored, so a point on a hill or in a hollow counts as inside; the edge itself counts
// too.
bool RivalGroup::Contains(glm::vec3 p) const {
    const glm::vec3 c = transform()->position();
    return std::hypot(p.x - c.x, p.z - c.z) <= radius;
}

void RivalGroup::Start() {
    const float saved = SavedProgress::GetFloat(Key(), 0.f);
    if (std::isfinite(saved) && saved >= 0.f)
        takenUntil = saved;
    else
        engine::Log::Warning("RivalGroup \"" + name() + "\": the saved hold " + std::to_string(saved) +
                             " is not a time; its ground is its own again");
    // Depends on takenUntil having been loaded just above: ground the player still holds starts
    // without members.
    if (!Taken()) Spawn();
    Show();
}

void RivalGroup::Spawn() {
    const engine::SceneObject* tpl = member.get();
    if (!tpl) {
        engine::Log::Warning("RivalGroup \"" + name() + "\": no member template; the ground stays empty");
        return;
    }
    members_.clear();
    detect_.clear();
    waypoint_.clear();
    const glm::vec3 c = transform()->position();
    for (int i = 0; i < count; ++i) {
        // Spreads the members evenly round the ring: with count 2 and radius 60 they stand at 0
        // and 180 degrees, 36 metres from the centre.
        const float a = static_cast<float>(i) * 360.f / static_cast<float>(std::max(1, count)) * kDegrees;
        glm::vec3 p = c + glm::vec3(std::cos(a), 0.f, std::sin(a)) * (radius * kRing);
        if (const auto* terrain = engine::TerrainCollider::activeTerrain())
            p.y = terrain->transform()->position().y + terrain->SampleHeight(p.x, p.z) + 0.6f;
        engine::SceneObject* m = engine::Instantiate(tpl, p, glm::quat(1.f, 0.f, 0.f, 0.f));
        if (!m) continue;
        m->name = name() + "Member" + std::to_string(i);
        m->transform()->SetParent(nullptr, true);
        // The template is inactive, so the clone has to be switched on.
        m->SetActive(true);
        // Patrol below does the walking, and a second patrol component would pull the member
        // elsewhere.
        if (auto* patrol = m->GetComponent<PatrollingAiC>()) patrol->SetEnabled(false);
        auto* ai = m->GetComponent<AIsetC>();
        members_.emplace_back(m);
        // A member without an AIsetC still gets an entry, which keeps the three lists aligned.
        detect_.push_back(ai ? ai->detectRange : 0.f);
        // Waypoints are 60 degrees apart, so a step of two starts members 120 degrees apart: with
        // three members, each begins at the angle where it was spawned.
        waypoint_.push_back(i * 2);
    }
}

// With maxHealth 100 and drivenOff 0.25, a member at 24 health is out and one at 25 is still in.
// One without a StatusC counts as long as it is active. Nothing is removed from members_ here, so
// a member that heals back over the limit counts again.
std::vector<engine::SceneObject*> RivalGroup::Members() const {
    std::vector<engine::SceneObject*> out;
    for (const auto& r : members_) {
        engine::SceneObject* m = r.get();
        if (!m || m->destroyPending() || !m->activeInHierarchy()) continue;
        const auto* st = m->GetComponent<StatusC>();
        if (st && (st->dead || st->health < st->maxHealth * drivenOff)) continue;
        out.push_back(m);
    }
    return out;
}

void RivalGroup::Yield() {
    const double clock = Den::Clock();
    takenUntil = clock + takenHours;
    SavedProgress::SetFloat(Key(), static_cast<float>(takenUntil));
    // The survivors give up and go.
    for (const auto& r : members_) {
        engine::SceneObject* m = r.get();
        if (!m || m->destroyPending()) continue;
        if (auto* ai = m->GetComponent<AIsetC>()) {
            // Survivors stay in the scene for kLeaveAfter seconds, so they are calmed and lose
            // their target first.
            ai->Agressive = false;
            ai->followTarget.reset();
        }
        engine::Destroy(m, kLeaveAfter);
    }
    members_.clear();
    challenged = false;
    if (!defeatTerm.empty()) Den::Say(defeatTerm, 4.f);
    Show();
}

// Has to be called after each change of takenUntil, or the marker keeps the former holder's
// colour.
void RivalGroup::Show() {
    if (auto* marker = GetComponent<engine::MinimapMarker>()) {
        marker->color = Taken() ? playerColor : ownColor;
        marker->radius = radius;
    }
}

// With radius 60 the challenge range is 132 metres, more than the 120 across the ground, so a
// member at one edge can still notice a player at the other. Ending the challenge puts back the
// range stored by Spawn.
void RivalGroup::Challenge(bool on) {
    challenged = on;
    for (std::size_t i = 0; i < members_.size(); ++i)
        if (engine::SceneObject* m = members_[i].get())
            if (auto* ai = m->GetComponent<AIsetC>())
                ai->detectRange = on ? radius * kChallengeReach : detect_[i];
}

void RivalGroup::Patrol(engine::SceneObject* m, int i) {
    auto* ai = m->GetComponent<AIsetC>();
    if (!ai) return;
    // A target outside the ground is let go, unless the group has challenged it.
    if (const engine::Transform* t = ai->followTarget.get(); t && !challenged && !Contains(t->position()))
        ai->followTarget.reset();
    // A member that has a target, is frozen or is flinching is not moved along the ring.
    if (ai->followTarget.get() || ai->freeze || ai->flinch) return;
    const auto k = static_cast<std::size_t>(i);
    // The stored waypoint just keeps growing and is wrapped here: 7 becomes 1, which is 60
    // degrees.
    const float a = static_cast<float>(waypoint_[k] % kWaypoints) * (360.f / kWaypoints) * kDegrees;
    const glm::vec3 c = transform()->position();
    const glm::vec3 goal = c + glm::vec3(std::cos(a), 0.f, std::sin(a)) * (radius * kRing);
    const glm::vec3 pos = m->transform()->position();
    glm::vec3 d = goal - pos;
    d.y = 0.f;
    const float len = glm::length(d);
    // Returning here also keeps the division below away from a zero length.
    if (len < kWaypointReach) {
        waypoint_[k] += 1;
        return;
    }
    d /= len;
    m->transform()->LookAt(pos + d);
    // When Walk returns false the member heads for the next waypoint instead of trying the same
    // one again.
    if (!ai->Walk(d * patrolSpeed * engine::Time::deltaTime)) waypoint_[k] += 1;
}

void RivalGroup::Update() {
    if (Taken()) return;
    if (takenUntil > 0.0) {
        // The hold has run out: a new group moves in.
        takenUntil = 0.0;
        SavedProgress::SetFloat(Key(), 0.f);
        Spawn();
        Show();
    }
    const std::vector<engine::SceneObject*> alive = Members();
    if (alive.empty()) {
        // Members that were spawned but are no longer fit mean the group is beaten. An empty list
        // means nothing was spawned, which does not win the ground for the player.
        if (!members_.empty()) Yield();
        return;
    }
    const engine::SceneObject* player = engine::FindWithTag("Player");
    const bool inside = player && Contains(player->transform()->position());
    // Acts only on the change from outside to inside, so the challenge line is said once per entry
    // and not every frame. With no player found, a running challenge ends.
    if (inside && !challenged) {
        Challenge(true);
        if (!challengeTerm.empty()) Den::Say(challengeTerm, 3.f);
    } else if (!inside && challenged) {
        Challenge(false);
    }
    // Goes through members_ rather than alive because Patrol needs the index that matches
    // waypoint_.
    for (std::size_t i = 0; i < members_.size(); ++i)
        if (engine::SceneObject* m = members_[i].get();
            m && std::find(alive.begin(), alive.end(), m) != alive.end())
            Patrol(m, static_cast<int>(i));
    markIn_ -= engine::Time::deltaTime;
    if (markIn_ <= 0.f) {
        markIn_ = markSeconds;
        if (Territory* t = Territory::ins.get()) {
            // The frame number picks which member leaves the mark; alive cannot be empty here, so
            // the remainder is valid. If that member is outside the ground, no mark is left until
            // the next interval.
            const glm::vec3 p = alive[static_cast<std::size_t>(engine::Time::frameCount) % alive.size()]
                                    ->transform()
                                    ->position();
            if (Contains(p)) t->AddMark(name(), p, ownColor);
        }
    }
}

ENGINE_COMPONENT(RivalGroup);

}  // namespace game
