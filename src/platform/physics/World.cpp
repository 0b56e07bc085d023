/*
 * Keeps the colliders of a scene in numbered slots, indexes their bounds in a grid over x and z,
 * moves the rigid bodies and reports contacts. A step closes gaps in the tables, brings shapes up
 * to date, integrates bodies, finds the touching pairs, compares them with the last step's and
 * only then calls the behaviours. Proxy, Hot and BoxHot entries share one slot number, which can
 * change when the slots are reordered at the start of a step, so slots must not be kept elsewhere.
 * Rays, casts, overlaps and controller moves read the same grid and share scratch marks, so one
 * search must not begin inside another's callback.
 */
#include "platform/physics/World.h"

#include <algorithm>
#include <array>
#include <bit>
#include <climits>
#include <cmath>
#include <cstring>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Heightfield.h"

namespace engine::physics {

namespace {
// Bodies touching within this gap count as in contact, so a resting body does not
// flicker between touching and not.
constexpr float kContactOffset = 0.01f;
// Sliding speed lost per unit of speed stopped against a surface; see the end of the contact loop
// in IntegrateBodies.
constexpr float kFriction = 0.6f;
constexpr float kCellSize = 8.f;

bool FiniteVec(const glm::vec3& v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}

// Boxes that only share a face count as overlapping. A NaN in any bound makes the answer false.
bool BoxesOverlap(const glm::vec3& alo, const glm::vec3& ahi, const glm::vec3& blo, const glm::vec3& bhi) {
    return alo.x <= bhi.x && blo.x <= ahi.x && alo.y <= bhi.y && blo.y <= ahi.y && alo.z <= bhi.z &&
           blo.z <= ahi.z;
}

// The value is only a vehicle: initialising it at program start adds the hooks, so no other code
// has to call a setup function for the world to step and reset.
[[maybe_unused]] const bool kHooked = [] {
    Engine::AddHook(
        Phase::PhysicsStep, 0, [] { World::Get().Step(Time::fixedDeltaTime); }, "physics");
    Engine::AddHook(
        Phase::Reset, 0, [] { World::Get().Clear(); }, "physics");
    return true;
}();
}  // namespace

World& World::Get() {
    // Never destroyed: colliders may outlive static destruction order at exit.
    static World* w = new World();
    return *w;
}

World::World() : grid_(kCellSize) {}

// The world does not own colliders or bodies, and they may live on after this. Their slot numbers
// and watch counts are therefore undone first, while the tables can still reach them; a stale
// number would point into the emptied arrays.
void World::Clear() {
    for (Proxy& p : proxies_) {
        if (!p.collider) continue;
        if (p.watched) p.collider->transform()->AddWatched(-1);
        p.collider->proxy_ = -1;
    }
    moving_.clear();
    movingUnsorted_ = false;
    settingsChanged_.clear();
    for (Rigidbody* b : bodies_)
        if (b) b->slot_ = -1;
    proxies_.clear();
    hot_.clear();
    boxHot_.clear();
    colliderBySeq_.clear();
    bySeq_.clear();
    seqHoles_ = unordered_ = churn_ = 0;
    holes_ = 0;
    grid_.Clear();
    bodies_.clear();
    bodySlots_.clear();  // slots of the last world: a reorder would remap them out of range
    bodyRoots_.clear();
    bodiesDirty_ = false;
    triggerPairs_.clear();
    collisionPairs_.clear();
    queue_.clear();
    dispatching_ = false;
    dispatchNext_ = 0;
    ignored_.clear();
    ignoredBy_.clear();
    terrains_.clear();
    gravity_ = {0.f, -9.81f, 0.f};
    ColliderSerial() = 0;
    stamp_.clear();
    stampNow_ = 0;
    bits_.clear();
}

// --- colliders and bodies -------------------------------------------------------------

Rigidbody* World::FindBody(const Collider* c) const {
    // The nearest rigid body up the hierarchy decides. If that one is disabled the answer is null,
    // even when an enabled body sits further up.
    const TypeInfoBase* body = &TypeOf<Rigidbody>();
    for (Transform* t = c->transform(); t; t = t->parent()) {
        for (const auto& comp : t->gameObject()->components()) {
            // Rigidbody is final: its type tells it without a cast.
            const TypeInfoBase* type = comp->type();
            auto* rb = type ? (type == body ? static_cast<Rigidbody*>(comp.get()) : nullptr)
                            : dynamic_cast<Rigidbody*>(comp.get());
            if (rb) return rb->isActiveAndEnabled() ? rb : nullptr;
        }
    }
    return nullptr;
}

// Having a slot and being registered are separate states. A collider that was unregistered but not
// forgotten keeps its slot and its seq, so enabling it again does not change its place in the
// registration order. Proxies, hot and box entries are added together because one slot indexes all
// three.
void World::Register(Collider* c) {
    int slot = c->proxy_;
    if (slot < 0) {
        slot = static_cast<int>(proxies_.size());
        proxies_.emplace_back();
        hot_.emplace_back();
        boxHot_.emplace_back();
        c->proxy_ = slot;
        proxies_[slot].collider = c;
        proxies_[slot].serial = c->serial_;
        proxies_[slot].seq = static_cast<std::uint32_t>(bySeq_.size());
        bySeq_.push_back(slot);
        colliderBySeq_.push_back(c);
        ++unordered_;
    }
    Proxy& p = proxies_[slot];
    if (p.registered) return;
    p.registered = true;
    p.controller = dynamic_cast<CharacterController*>(c);
    p.object = c->gameObject();
    p.body = FindBody(c);
    if (auto* t = dynamic_cast<TerrainCollider*>(c)) terrains_.push_back(t);
    Classify(slot);
    SyncProxy(slot);
}

// Sorts a registered proxy into one of two groups: those for which bodyLike() holds go in moving_
// and are synced on every step, and the rest are watched, synced only after their transform or
// settings change. An unregistered proxy belongs to neither. Call it after anything that changes
// registered or body.
void World::Classify(int slot) {
    Proxy& p = proxies_[slot];
    const bool watched = p.registered && !p.bodyLike();
    const bool moving = p.registered && !watched;
    if (watched != p.watched) {
        p.collider->transform()->AddWatched(watched ? 1 : -1);
        p.watched = watched;
        // It may have moved since its last sync, before anyone watched it.
        if (watched) settingsChanged_.push_back(p.collider->GetInstanceID());
    }
    if (moving && p.movingIndex < 0) {
        p.movingIndex = static_cast<int>(moving_.size());
        moving_.push_back(slot);
        movingUnsorted_ = true;
    } else if (!moving && p.movingIndex >= 0) {
        // The last entry fills the gap, so removing 4 from {4, 7, 9} leaves {9, 7}, and the list
        // must be sorted again later. The removed entry may itself be the last one, which is why
        // its movingIndex is set to -1 only after the other's index is written.
        const int last = moving_.back();
        moving_[static_cast<std::size_t>(p.movingIndex)] = last;
        proxies_[last].movingIndex = p.movingIndex;
        moving_.pop_back();
        p.movingIndex = -1;
        movingUnsorted_ = true;
    }
}

void World::SettingsChanged(Collider* c) {
    if (c->proxy_ >= 0 && proxies_[c->proxy_].registered) settingsChanged_.push_back(c->GetInstanceID());
}

// Takes the collider out of the simulation but leaves its slot in place. The registered flag is
// cleared before Classify, which then drops it from both groups. Zeroing the input count makes a
// later registration build the shape anew. With quiet set, no exit events are queued or delivered.
void World::Unregister(Collider* c, bool quiet) {
    int slot = c->proxy_;
    if (slot < 0 || !proxies_[slot].registered) return;
    Proxy& p = proxies_[slot];
    p.registered = false;
    Classify(slot);
    if (p.hasShape) grid_.Remove(slot);
    p.hasShape = false;
    p.inputs.count = 0;
    hot_[slot] = Hot{};
    if (auto* t = dynamic_cast<TerrainCollider*>(c)) std::erase(terrains_, t);
    DropPairsOf(slot, quiet);
    // Handlers run inside this call and may register colliders, which can move the proxy array in
    // memory. References into it, such as p, must not be used after this point.
    if (!quiet) Dispatch();
}

// Frees the slot for good by blanking it. The blank stays as a hole until Reorder, because closing
// it here would shift the slots that pairs, bodies and the grid refer to. The pairs must be
// dropped by Unregister first, since they reach the collider through its proxy.
void World::Forget(Collider* c, bool quiet) {
    Unregister(c, quiet);
    int slot = c->proxy_;
    if (slot >= 0) {
        bySeq_[proxies_[slot].seq] = -1;
        colliderBySeq_[proxies_[slot].seq] = nullptr;
        ++seqHoles_;
        proxies_[slot] = Proxy{};
        hot_[slot] = Hot{};
        c->proxy_ = -1;
        ++holes_;
    }
    auto it = ignoredBy_.find(c->serial_);
    if (it != ignoredBy_.end()) {
        for (std::uint64_t other : it->second) {
            std::uint64_t lo = std::min(other, c->serial_), hi = std::max(other, c->serial_);
            ignored_.erase((lo << 32) | (hi & 0xFFFFFFFFu));
            auto ot = ignoredBy_.find(other);
            if (ot != ignoredBy_.end()) std::erase(ot->second, c->serial_);
        }
        ignoredBy_.erase(it);
    }
}

// Starting lastPosition_ at the current place keeps a new kinematic body from getting a huge
// velocity on its first step. Colliders beneath it pick the body up at the next refresh, not here.
void World::AddBody(Rigidbody* b) {
    if (b->slot_ < 0) {
        b->slot_ = static_cast<int>(bodies_.size());
        bodies_.push_back(b);
        b->lastPosition_ = b->transform()->position();
    }
    BodyMoved(b->transform());
}

void World::RemoveBody(Rigidbody* b) {
    // Nothing may keep pointing at a body that is going away: the colliders moving with it
    // as of the last step, and any registered under it since.
    auto drop = [&](int slot) {
        if (proxies_[slot].body != b) return;
        proxies_[slot].body = nullptr;
        Classify(slot);
    };
    if (b->slot_ >= 0 && b->slot_ < static_cast<int>(bodySlots_.size()))
        for (int s : std::vector<int>(bodySlots_[b->slot_])) drop(s);
    ForCollidersUnder(b->transform(), drop);
    // The entry is blanked rather than erased, since the other bodies' slot_ values index this
    // array. Compact closes the gaps at the start of a step, so the loops over bodies_ in a step
    // need no null check.
    if (b->slot_ >= 0 && b->slot_ < static_cast<int>(bodies_.size())) bodies_[b->slot_] = nullptr;
    b->slot_ = -1;
    // Queues the same subtree, so its colliders can find another body further up at the next step.
    BodyMoved(b->transform());
}

void World::BodyMoved(Transform* root) {
    // Only the colliders under a body that came or went can have changed theirs.
    bodyRoots_.push_back(Ref<Transform>(root));
    bodiesDirty_ = true;
}

// Visits the registered colliders on root and below it, using a stack kept in a member to avoid
// allocating each time. The callback must not start another walk over scratchTransforms_, which
// would overwrite the entries still waiting here.
template <class F>
void World::ForCollidersUnder(Transform* root, F&& f) {
    scratchTransforms_.clear();
    scratchTransforms_.push_back(root);
    while (!scratchTransforms_.empty()) {
        Transform* t = scratchTransforms_.back();
        scratchTransforms_.pop_back();
        for (const auto& comp : t->gameObject()->components()) {
            if (comp.get() == t) continue;
            auto* c = dynamic_cast<Collider*>(comp.get());
            if (c && c->proxy_ >= 0 && proxies_[c->proxy_].registered) f(c->proxy_);
        }
        for (Transform* child : t->children()) scratchTransforms_.push_back(child);
    }
}

void World::BodyChanged() {
    // Asked for by the game (SyncTransforms): every collider looks again.
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        Proxy& p = proxies_[i];
        if (!p.registered) continue;
        p.body = FindBody(p.collider);
        Classify(static_cast<int>(i));
    }
    bodyRoots_.clear();
    bodiesDirty_ = false;
}

void World::RefreshBodies() {
    for (const Ref<Transform>& root : bodyRoots_)
        if (Transform* t = root.get())
            ForCollidersUnder(t, [&](int slot) {
                proxies_[slot].body = FindBody(proxies_[slot].collider);
                Classify(slot);
            });
    bodyRoots_.clear();
    bodiesDirty_ = false;
}

namespace {
// The numbers `c`'s shape is built from (see ShapeInputs); false when they do not fit.
bool GatherShapeInputs(const Collider& c, int settings, ShapeInputs& out) {
    // The collider's own settings come first, then ten numbers for each transform from the object
    // up to the root. A move of any ancestor therefore changes the record. With 3 settings and one
    // parent the count is 3 + 10 + 10 = 23. When a deep hierarchy does not fit, the caller builds
    // the shape on each sync instead.
    int n = settings;
    for (const Transform* t = c.transform(); t; t = t->parent()) {
        if (n + 10 > ShapeInputs::kSize) return false;
        float* v = out.values + n;
        v[0] = t->localPosition().x;
        v[1] = t->localPosition().y;
        v[2] = t->localPosition().z;
        v[3] = t->localRotation().x;
        v[4] = t->localRotation().y;
        v[5] = t->localRotation().z;
        v[6] = t->localRotation().w;
        v[7] = t->localScale().x;
        v[8] = t->localScale().y;
        v[9] = t->localScale().z;
        n += 10;
    }
    out.count = n;
    return true;
}
}  // namespace

// Brings one slot up to date with its collider. Flags and layer are read afresh each time, since
// they are cheap, while the shape and its grid entry are redone only when the numbers they are
// built from have changed. Code that alters a body or controller flag sees it here only after
// another sync.
void World::SyncProxy(int slot) {
    Proxy& p = proxies_[slot];
    if (!p.registered) return;
    Collider* c = p.collider;
    p.trigger = !p.controller && c->isTrigger;
    int layer = p.object ? p.object->layer : 0;
    // A layer outside 0 to 31 is treated as layer 0, which keeps the shift in range.
    p.layerBit = static_cast<int>(1u << (layer >= 0 && layer < 32 ? layer : 0));
    p.blocks = !p.controller || p.controller->detectCollisions;
    ShapeInputs now;
    // A count of 0 or less means the shape cannot be described by numbers alone, so it is never
    // taken to be unchanged.
    const int settings = c->ShapeSettings(now.values);
    const bool known = settings > 0 && GatherShapeInputs(*c, settings, now);
    // Compared bit for bit: the same bits make the same shape (NaNs included).
    const bool same = known && now.count == p.inputs.count &&
                      std::memcmp(now.values, p.inputs.values, sizeof(float) * now.count) == 0;
    if (!same) {
        p.inputs.count = 0;
        bool ok = c->BuildShape(p.shape);
        if (ok) {
            // The bounds are computed before the finite test, so an infinite or NaN shape never
            // reaches the grid.
            ComputeBounds(p.shape);
            ok = Finite(p.shape);
        }
        if (ok) {
            if (grid_.Set(slot, p.shape.lo.x, p.shape.lo.z, p.shape.hi.x, p.shape.hi.z)) ++churn_;
            p.hasShape = true;
        } else if (p.hasShape) {
            grid_.Remove(slot);
            p.hasShape = false;
        }
        // Stored even when the build failed: an unusable shape is not tried again on each step,
        // only once its inputs differ.
        if (known) p.inputs = now;
    }
    Hot& h = hot_[slot];
    h.lo = p.shape.lo;
    h.hi = p.shape.hi;
    std::uint32_t flags =
        (p.hasShape ? Hot::kShape : 0u) | (p.trigger ? Hot::kTrigger : 0u) | (p.blocks ? Hot::kBlocks : 0u) |
        (p.shape.type == ShapeType::Sphere ? Hot::kSphere : 0u) |
        (p.shape.type == ShapeType::Box ? Hot::kBox : 0u) | (p.body ? Hot::kBody : 0u) |
        (p.body && p.body->isKinematic ? Hot::kKinematic : 0u) | (p.bodyLike() ? Hot::kBodyLike : 0u);
    // The flags sit below bit 8 and the layer number starts at bit 8. Layer 5 has layerBit 32,
    // whose trailing zero count is 5, giving 5 << 8 = 1280. OverlapSphere reads the layer back
    // with a plain shift, so new flags must not reach bit 8 and nothing may be stored above the
    // layer.
    h.bits =
        flags | (static_cast<std::uint32_t>(std::countr_zero(static_cast<std::uint32_t>(p.layerBit))) << 8);
    h.seq = p.seq;
    if (p.shape.type == ShapeType::Box) boxHot_[slot] = {p.shape.center, p.shape.half, p.shape.axes};
}

void World::SyncAll() {
    for (std::size_t i = 0; i < proxies_.size(); ++i)
        if (proxies_[i].registered) SyncProxy(static_cast<int>(i));
    // Taken and not looked at, because the registered proxies have just been synced.
    Transform::TakeMoved(moved_);
    settingsChanged_.clear();
}

// Brings the slots up to date at the lowest cost: the moving group in full, then watched colliders
// under transforms that moved, then those whose settings changed. A collider named by two of these
// is synced twice, which costs little as its inputs then match.
void World::SyncChanged() {
    // In slot order, as a walk over every slot would go: the grid then sees the same changes
    // in the same order, and runs repeat whatever came and went.
    if (movingUnsorted_) {
        std::sort(moving_.begin(), moving_.end());
        for (std::size_t i = 0; i < moving_.size(); ++i)
            proxies_[moving_[i]].movingIndex = static_cast<int>(i);
        movingUnsorted_ = false;
    }
    for (int slot : moving_) SyncProxy(slot);
    // The rest stand still until something moves them: only the subtrees under a moved
    // transform that hold watched colliders are visited.
    Transform::TakeMoved(moved_);
    for (Transform* root : moved_) {
        scratchTransforms_.assign(1, root);
        while (!scratchTransforms_.empty()) {
            Transform* t = scratchTransforms_.back();
            scratchTransforms_.pop_back();
            // watched() counts a whole subtree, so taking away the children's counts leaves the
            // watched colliders on this very transform. With 3 in total and children holding 2 and
            // 0, one is its own; the first child is visited and the second is skipped with all
            // below it.
            int own = t->watched();
            for (Transform* child : t->children()) {
                own -= child->watched();
                if (child->watched() > 0) scratchTransforms_.push_back(child);
            }
            if (own <= 0) continue;
            for (const auto& comp : t->gameObject()->components()) {
                if (comp.get() == t) continue;
                auto* c = dynamic_cast<Collider*>(comp.get());
                if (c && c->proxy_ >= 0 && proxies_[c->proxy_].watched) SyncProxy(c->proxy_);
            }
        }
    }
    // Ids are queued instead of pointers, so a collider destroyed in the meantime is looked up as
    // null and passed over.
    for (InstanceId id : settingsChanged_)
        if (auto* c = static_cast<Collider*>(detail::LookupObject(id)); c && c->proxy_ >= 0)
            SyncProxy(c->proxy_);
    settingsChanged_.clear();
}

// Uses the slot lists gathered by the last step. A body added since then has no list yet, and
// nothing is synced.
void World::SyncBodyColliders(const Rigidbody* b) {
    if (b->slot_ < 0 || b->slot_ >= static_cast<int>(bodySlots_.size())) return;
    for (int s : bodySlots_[b->slot_]) SyncProxy(s);
}

void World::Compact() {
    // Slots are laid out in grid order so a wide query reads neighbours next to each other
    // in memory; freed slots go at the same time. Both only when enough has changed.
    const int live = static_cast<int>(proxies_.size()) - holes_;
    // Freed slots must number more than 64 and more than half of the table: 101 holes in 200 slots
    // qualify, 100 do not.
    const bool holes = holes_ > 64 && holes_ * 2 > static_cast<int>(proxies_.size());
    // Needs at least 256 live slots. With 400 of them, more than 100 new ones or more than 200
    // grid changes since the last reorder set off another.
    const bool scattered = live >= 256 && (unordered_ * 4 > live || churn_ * 2 > live);
    if (holes || scattered) Reorder();
    if (std::find(bodies_.begin(), bodies_.end(), nullptr) != bodies_.end()) {
        std::erase(bodies_, nullptr);
        for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot_ = static_cast<int>(i);
    }
    // Registration numbers stay in order but close up when many are gone.
    if (seqHoles_ > 64 && seqHoles_ * 2 > static_cast<int>(bySeq_.size())) {
        // Only the numbers change here, not their order. Ray ties and the order of OverlapSphere
        // results depend on seq, so both come out as before.
        std::vector<int> dense;
        std::vector<Collider*> denseColliders;
        dense.reserve(bySeq_.size() - static_cast<std::size_t>(seqHoles_));
        denseColliders.reserve(dense.capacity());
        for (int slot : bySeq_) {
            if (slot < 0) continue;
            auto seq = static_cast<std::uint32_t>(dense.size());
            proxies_[slot].seq = seq;
            hot_[slot].seq = seq;
            dense.push_back(slot);
            denseColliders.push_back(proxies_[slot].collider);
        }
        bySeq_.swap(dense);
        colliderBySeq_.swap(denseColliders);
        seqHoles_ = 0;
    }
}

// Builds new slot arrays in grid order and then corrects each place that holds a slot number: the
// colliders, bySeq_, the grid, the pair lists, the bodies' lists and moving_. A new member that
// stores slots across steps has to be remapped here too.
void World::Reorder() {
    // Sort key: the grid cell of the bounds' low corner; shapeless and large ones last.
    std::vector<std::pair<std::uint64_t, int>> order;
    order.reserve(proxies_.size());
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        // A slot without a collider is a hole and is dropped. Unregistered colliders still own
        // theirs and are kept, sorted last for want of a shape.
        if (!p.collider) continue;
        std::uint64_t key = p.hasShape ? grid_.CellKey(p.shape.lo.x, p.shape.lo.z) : ~std::uint64_t{0};
        order.push_back({key, static_cast<int>(i)});
    }
    // The sort is stable, so slots in the same cell keep their relative order and repeated runs
    // give the same layout.
    std::stable_sort(order.begin(), order.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> remap(proxies_.size(), -1);
    std::vector<Proxy> kept;
    std::vector<Hot> keptHot;
    std::vector<BoxHot> keptBoxes;
    kept.reserve(order.size());
    keptHot.reserve(order.size());
    keptBoxes.reserve(order.size());
    for (const auto& [key, i] : order) {
        remap[i] = static_cast<int>(kept.size());
        kept.push_back(proxies_[i]);
        keptHot.push_back(hot_[i]);
        keptBoxes.push_back(boxHot_[i]);
        kept.back().collider->proxy_ = remap[i];
        bySeq_[kept.back().seq] = remap[i];
    }
    proxies_ = std::move(kept);
    hot_ = std::move(keptHot);
    boxHot_ = std::move(keptBoxes);
    holes_ = 0;
    grid_.Clear(true);
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        const Proxy& p = proxies_[i];
        if (p.hasShape)
            grid_.Set(static_cast<int>(i), p.shape.lo.x, p.shape.lo.z, p.shape.hi.x, p.shape.hi.z);
    }
    // No pair can map to -1, because a collider's pairs are dropped before its slot becomes a
    // hole.
    for (auto* pairs : {&triggerPairs_, &collisionPairs_})
        for (Pair& pr : *pairs) {
            pr.a = remap[pr.a];
            pr.b = remap[pr.b];
        }
    // These lists date from the last step and may still name a collider forgotten since; its slot
    // maps to -1 and is removed.
    for (auto& own : bodySlots_) {
        for (int& slot : own) slot = remap[slot];
        std::erase(own, -1);
    }
    moving_.clear();
    movingUnsorted_ = false;
    // Walking the slots upwards refills moving_ already sorted, with each movingIndex matching its
    // new position.
    for (std::size_t i = 0; i < proxies_.size(); ++i) {
        Proxy& p = proxies_[i];
        if (p.movingIndex < 0) continue;
        p.movingIndex = static_cast<int>(moving_.size());
        moving_.push_back(static_cast<int>(i));
    }
    // Marks were stored per old slot and mean nothing for the new ones.
    stamp_.clear();
    stampNow_ = 0;
    unordered_ = churn_ = 0;
}

// Hands each search a fresh number, with which it marks the slots it has seen. That spares
// clearing the array between searches. When the counter wraps to 0 the marks are wiped and it
// starts again at 1, as old marks could otherwise equal new numbers. These marks are written even
// by const queries, so two queries must not run at the same time.
std::uint32_t World::NextStamp() const {
    if (stamp_.size() < proxies_.size()) stamp_.resize(proxies_.size(), 0);
    if (++stampNow_ == 0) {
        std::fill(stamp_.begin(), stamp_.end(), 0);
        stampNow_ = 1;
    }
    return stampNow_;
}

// The grid knows only x and z, so callers must test height themselves. A slot can be reported more
// than once when it lies in several cells, which is what the stamps are for.
template <class F>
void World::ForCandidates(const glm::vec3& lo, const glm::vec3& hi, F&& f) const {
    grid_.Query(lo.x, lo.z, hi.x, hi.z, f);
}

// Null when the collider has no slot here. The pointer is good only until the proxy array grows or
// is reordered.
const Proxy* World::ProxyOf(const Collider* c) const {
    if (!c || c->proxy_ < 0 || c->proxy_ >= static_cast<int>(proxies_.size())) return nullptr;
    const Proxy& p = proxies_[c->proxy_];
    return p.collider == c ? &p : nullptr;
}

// The terrain registered last wins; when it goes, the one registered before it becomes active
// again.
TerrainCollider* World::ActiveTerrain() const {
    return terrains_.empty() ? nullptr : terrains_.back();
}

// --- ignoring pairs ----------------------------------------------------------------------

World::Event World::MakeEvent(EventKind kind, int a, int b) const {
    Event e;
    e.kind = kind;
    // Both the pointer and the id are stored: the id tells at delivery whether the pointer may
    // still be used.
    e.pa = proxies_[a].collider;
    e.pb = proxies_[b].collider;
    e.a = e.pa->GetInstanceID();
    e.b = e.pb->GetInstanceID();
    return e;
}

// One number for a pair, the same whichever side comes first: the smaller serial goes in the upper
// 32 bits, the larger in the lower. Serials 7 and 3 give 0x0000000300000007. Forget, Ignore and
// Ignored build the key by hand and must keep to this layout.
std::uint64_t World::PairKey(const Proxy& x, const Proxy& y) {
    std::uint64_t lo = std::min(x.serial, y.serial), hi = std::max(x.serial, y.serial);
    return (lo << 32) | (hi & 0xFFFFFFFFu);
}

void World::Ignore(Collider* a, Collider* b, bool ignore) {
    if (!a || !b || a == b) return;
    std::uint64_t sa = a->serial_, sb = b->serial_;
    std::uint64_t key = (std::min(sa, sb) << 32) | (std::max(sa, sb) & 0xFFFFFFFFu);
    if (ignore) {
        // The insert result guards the lists, so ignoring the same pair twice adds each partner
        // only once. The lists let Forget find a collider's ignored pairs without searching the
        // whole set.
        if (ignored_.insert(key).second) {
            ignoredBy_[sa].push_back(sb);
            ignoredBy_[sb].push_back(sa);
        }
    } else if (ignored_.erase(key)) {
        std::erase(ignoredBy_[sa], sb);
        std::erase(ignoredBy_[sb], sa);
    }
}

bool World::Ignored(const Collider* a, const Collider* b) const {
    if (!a || !b || ignored_.empty()) return false;
    std::uint64_t sa = a->serial_, sb = b->serial_;
    return ignored_.count((std::min(sa, sb) << 32) | (std::max(sa, sb) & 0xFFFFFFFFu)) != 0;
}

bool World::IgnoredSlots(int a, int b) const {
    if (ignored_.empty()) return false;
    return ignored_.count(PairKey(proxies_[a], proxies_[b])) != 0;
}

// --- the step -------------------------------------------------------------------------------

void World::Step(float dt) {
    // Written as a negation so that a NaN step is refused along with zero and negative ones.
    if (!(dt > 0.f)) return;
    // Reordering is done here, before any slot number is gathered for this step.
    Compact();
    grid_.Retune();
    // A kinematic body is placed at its target first, and its velocity is then measured from the
    // distance covered since the last step: 0.1 units in 0.02 seconds gives 5. This comes before
    // the sync, so the colliders' shapes are built at the new place.
    for (Rigidbody* b : bodies_) {
        if (!b->isActiveAndEnabled() || !b->isKinematic) continue;
        Transform* t = b->transform();
        if (b->hasTarget_) {
            t->SetPosition(b->target_);
            b->hasTarget_ = false;
        }
        b->velocity = (t->position() - b->lastPosition_) / dt;
    }
    // Must come before SyncChanged: a new body moves a proxy between the moving and watched
    // groups, and the sync copies the body flags into the hot entry.
    if (bodiesDirty_) RefreshBodies();
    SyncChanged();
    // Which slots move with which body.
    bodySlots_.resize(bodies_.size());
    // The lists are emptied but keep their memory. moving_ was sorted by the sync, so each body's
    // slots come out in rising order.
    for (auto& v : bodySlots_) v.clear();
    for (int i : moving_) {
        const Proxy& p = proxies_[static_cast<std::size_t>(i)];
        if (p.body && p.body->slot_ >= 0) bodySlots_[p.body->slot_].push_back(i);
    }
    IntegrateBodies(dt);
    // Recorded for dynamic bodies as well, so one that is switched to kinematic measures its first
    // velocity from where this step left it.
    for (Rigidbody* b : bodies_)
        if (b->isActiveAndEnabled()) b->lastPosition_ = b->transform()->position();

    std::vector<Pair> now;
    FindTriggerPairs(now);
    DiffTriggers(now);
    FindCollisionPairs(now);
    DiffCollisions(now);
    // Events from both searches are delivered only now, so handlers that add, remove or move
    // colliders cannot disturb a search that is still going on.
    Dispatch();
}

// Updates the velocity first and moves by the new velocity, then pushes the body out of what it
// hits. Bodies are handled one after another, so a later one meets the earlier ones at their new
// places. The collected force is used up here and set back to zero.
void World::IntegrateBodies(float dt) {
    for (Rigidbody* b : bodies_) {
        if (!b->isActiveAndEnabled() || b->isKinematic) continue;
        glm::vec3 v = b->velocity + b->force_ * dt;
        if (b->useGravity) v += gravity_ * dt;
        b->force_ = glm::vec3(0.f);
        // The factor stops at 0, so strong drag halts a body instead of reversing it. Drag 2 with
        // a step of 0.02 leaves 0.96 of the speed.
        v *= std::max(0.f, 1.f - b->drag * dt);
        if (!FiniteVec(v)) v = glm::vec3(0.f);
        Transform* t = b->transform();
        glm::vec3 pos = t->position() + v * dt;
        t->SetPosition(pos);
        SyncBodyColliders(b);
        bool grounded = false;
        const std::vector<int>& own = bodySlots_[b->slot_];
        // Each round resolves only the deepest contact among all of the body's shapes, then looks
        // again, since one push can cause or cure other contacts. After four rounds any overlap
        // that remains is left for the next step.
        for (int iter = 0; iter < 4; ++iter) {
            Contact best;
            bool found = false;
            for (int s : own) {
                const Proxy& self = proxies_[s];
                if (!self.hasShape || self.trigger) continue;
                std::uint32_t st = NextStamp();
                ForCandidates(self.shape.lo, self.shape.hi, [&](int o) {
                    if (o == s || stamp_[o] == st) return;
                    stamp_[o] = st;
                    const Proxy& other = proxies_[o];
                    // Only solid shapes push back. The body's own colliders are skipped, or a
                    // compound body would push itself apart.
                    if (!other.hasShape || other.trigger || !other.blocks || other.body == b) return;
                    if (other.object == self.object) return;
                    if (!BoxesOverlap(self.shape.lo, self.shape.hi, other.shape.lo, other.shape.hi)) return;
                    if (IgnoredSlots(s, o)) return;
                    Contact k;
                    if (ContactShapes(self.shape, other.shape, 0.f, k) && k.depth > 1e-5f &&
                        (!found || k.depth > best.depth)) {
                        best = k;
                        found = true;
                    }
                });
            }
            if (!found) break;
            // Out of ground straight up, so a body resting on a slope does not creep down it.
            if (best.normal.y > 0.7f)
                pos.y += best.depth / best.normal.y;
            else
                pos += best.normal * best.depth;
            // Rising by depth / normal.y clears the contact: with depth 0.08 and normal.y 0.8 the
            // body goes up 0.1, which is 0.08 along the normal. The colliders are synced at once
            // because the next round tests their shapes.
            t->SetPosition(pos);
            SyncBodyColliders(b);
            float vn = glm::dot(v, best.normal);
            // Only motion into the surface is stopped. Landing on flat ground with velocity (3,
            // -2, 0) gives vn = -2: the fall is removed, leaving a sliding speed of 3, and
            // friction takes 0.6 * 2 = 1.2 of it, leaving 1.8. When friction would take it all the
            // result is zero, which also avoids dividing by a zero length.
            if (vn < 0.f) {
                v -= best.normal * vn;
                float lt = glm::length(v), drop = kFriction * -vn;
                v = lt > drop ? v * (1.f - drop / lt) : glm::vec3(0.f);
            }
            if (best.normal.y > 0.7f) grounded = true;
        }
        b->velocity = v;
        b->grounded_ = grounded;
    }
}

void World::FindTriggerPairs(std::vector<Pair>& out) {
    out.clear();
    // Every pair has a body or a controller on one side and a trigger on one side. It is searched
    // for from the fewer of: every moving proxy; or the moving triggers and the standing ones, the
    // standing ones looking for moving proxies only. A pair seen twice is kept once.
    int movingTriggers = 0;
    standingTriggers_.clear();
    for (std::size_t i = 0; i < hot_.size(); ++i) {
        if ((hot_[i].bits & (Hot::kShape | Hot::kTrigger)) != (Hot::kShape | Hot::kTrigger)) continue;
        if (proxies_[i].movingIndex >= 0)
            ++movingTriggers;
        else
            standingTriggers_.push_back(static_cast<int>(i));
    }
    // With 50 moving proxies, none of them a trigger, and 10 standing triggers, this makes 10
    // searches instead of 50. Both ways must yield the same pairs.
    const bool fromTriggers =
        static_cast<std::size_t>(movingTriggers) + standingTriggers_.size() < moving_.size();
    // One search from slot `m`; `wanted(c, C)` says whether this search owns the pair with `c`.
    auto search = [&](int m, auto&& wanted) {
        // The tests run from cheap to dear: flags, bounds, stamp, ownership, ignored pairs and
        // last the exact shapes. The stamp is set before `wanted` is asked, which is sound because
        // its answer does not change within one search.
        const Hot& MH = hot_[static_cast<std::size_t>(m)];
        if (!(MH.bits & Hot::kShape)) return;
        const Proxy& M = proxies_[m];
        const std::uint32_t st = NextStamp();
        ForCandidates(MH.lo, MH.hi, [&](int c) {
            if (c == m) return;
            const Hot& CH = hot_[static_cast<std::size_t>(c)];
            if (!(CH.bits & Hot::kShape)) return;
            if (!((MH.bits | CH.bits) & Hot::kTrigger)) return;
            if (!BoxesOverlap(MH.lo, MH.hi, CH.lo, CH.hi)) return;
            // Each candidate once, however many cells the two share.
            if (stamp_[static_cast<std::size_t>(c)] == st) return;
            stamp_[static_cast<std::size_t>(c)] = st;
            const Proxy& C = proxies_[c];
            if (!wanted(c, CH, C)) return;
            if (C.object == M.object || (M.body && M.body == C.body)) return;
            if (IgnoredSlots(m, c)) return;
            // The trigger's shape against the other's, as the contact is told.
            const bool mTrigger = MH.bits & Hot::kTrigger;
            if (!(mTrigger ? Overlap(M.shape, C.shape) : Overlap(C.shape, M.shape))) return;
            // The lower serial always comes first, so a pair names its sides in the same order on
            // each step, whichever side found it and whatever slots they have.
            bool mFirst = M.serial < C.serial;
            out.push_back({PairKey(M, C), mFirst ? m : c, mFirst ? c : m});
        });
    };
    if (!fromTriggers) {
        // Two moving sides: the pair is found from the lower slot's search.
        for (int m : moving_)
            search(m, [m](int c, const Hot&, const Proxy& C) { return C.movingIndex < 0 || c > m; });
    } else {
        for (int m : moving_) {
            if (!(hot_[static_cast<std::size_t>(m)].bits & Hot::kTrigger)) continue;
            // Two moving triggers: found from the lower slot's search.
            search(m, [m](int c, const Hot& CH, const Proxy& C) {
                return C.movingIndex < 0 || !(CH.bits & Hot::kTrigger) || c > m;
            });
        }
        // A standing trigger meets the moving proxies that are not triggers (a moving trigger found
        // it from its own side).
        for (int t : standingTriggers_)
            search(t, [](int, const Hot& CH, const Proxy& C) {
                return C.movingIndex >= 0 && !(CH.bits & Hot::kTrigger);
            });
    }
    // DiffTriggers walks two lists in step and needs both in key order. Sorting also brings equal
    // keys together for removal.
    std::sort(out.begin(), out.end());
    out.erase(
        std::unique(out.begin(), out.end(), [](const Pair& x, const Pair& y) { return x.key == y.key; }),
        out.end());
}

void World::FindCollisionPairs(std::vector<Pair>& out) {
    out.clear();
    const glm::vec3 pad(kContactOffset);
    // A collider takes part here only when it has a shape, blocks, and is not a trigger.
    constexpr std::uint32_t kSolid = Hot::kShape | Hot::kBlocks;
    // A pair needs a body on one side and two kinematic bodies never collide, so it can be
    // searched for from either kind of side: from every body, or, when kinematic bodies
    // outnumber everything else that is solid, from the rest.
    int kinematic = 0, others = 0;
    for (const Hot& h : hot_) {
        if ((h.bits & (kSolid | Hot::kTrigger)) != kSolid) continue;
        if ((h.bits & (Hot::kBody | Hot::kKinematic)) == (Hot::kBody | Hot::kKinematic))
            ++kinematic;
        else
            ++others;
    }
    const bool fromOthers = others < kinematic;
    for (std::size_t pi = 0; pi < proxies_.size(); ++pi) {
        const Hot& PH = hot_[pi];
        if ((PH.bits & (kSolid | Hot::kTrigger)) != kSolid) continue;
        const bool pBody = PH.bits & Hot::kBody, pKinematic = pBody && (PH.bits & Hot::kKinematic);
        // With 500 kinematic shapes and 20 others only the 20 search. Otherwise each body shape
        // searches, and statics are found from the body's side.
        if (fromOthers ? pKinematic : !pBody) continue;
        const Proxy& P = proxies_[pi];
        const int p = static_cast<int>(pi);
        std::uint32_t st = NextStamp();
        glm::vec3 lo = PH.lo - pad, hi = PH.hi + pad;
        ForCandidates(lo, hi, [&](int c) {
            if (c == p) return;
            const Hot& CH = hot_[static_cast<std::size_t>(c)];
            if ((CH.bits & (kSolid | Hot::kTrigger)) != kSolid) return;
            const bool cBody = CH.bits & Hot::kBody, cKinematic = cBody && (CH.bits & Hot::kKinematic);
            if (!pBody && !cBody) return;
            if (pKinematic && cKinematic) return;
            if (fromOthers) {
                // Searching from statics and dynamic bodies: a dynamic pair once, from the
                // lower slot; a static with a dynamic body from the body's side.
                if (pBody && cBody && !cKinematic && c < p) return;
                if (!pBody && cBody && !cKinematic) return;
            } else if (cBody && c < p) {
                return;  // two bodies: found from the lower slot
            }
            // The searching side's bounds are already widened by the contact offset, so a
            // neighbour within the gap is not lost before the shape test, which uses the same
            // margin.
            if (!BoxesOverlap(lo, hi, CH.lo, CH.hi)) return;
            if (stamp_[c] == st) return;
            stamp_[c] = st;
            const Proxy& C = proxies_[c];
            if ((C.body && C.body == P.body) || C.object == P.object) return;
            if (IgnoredSlots(p, c)) return;
            Contact k;
            if (!ContactShapes(P.shape, C.shape, kContactOffset, k)) return;
            bool pFirst = P.serial < C.serial;
            Pair pr{PairKey(P, C), pFirst ? p : c, pFirst ? c : p};
            pr.point = k.point;
            // The normal belongs to the searching side. It is turned round when the other side has
            // the lower serial, so that it always points the way that frees a from b.
            pr.normal = pFirst ? k.normal : -k.normal;
            out.push_back(pr);
        });
    }
    std::sort(out.begin(), out.end());
}

// Merges the last step's pairs with this step's, both sorted by key. Old keys {3, 5} and new keys
// {5, 8} give an exit for 3, a stay for 5 and an enter for 8. The new list is then kept as the old
// one for the next step.
void World::DiffTriggers(std::vector<Pair>& now) {
    std::size_t i = 0, j = 0;
    const auto& old = triggerPairs_;
    while (i < old.size() || j < now.size()) {
        if (j == now.size() || (i < old.size() && old[i].key < now[j].key)) {
            queue_.push_back(MakeEvent(EventKind::TriggerExit, old[i].a, old[i].b));
            ++i;
        } else if (i == old.size() || now[j].key < old[i].key) {
            queue_.push_back(MakeEvent(EventKind::TriggerEnter, now[j].a, now[j].b));
            ++j;
        } else {
            queue_.push_back(MakeEvent(EventKind::TriggerStay, now[j].a, now[j].b));
            ++i, ++j;
        }
    }
    triggerPairs_.swap(now);
}

// Reports new contacts only; pairs that go on or end queue nothing. The velocities are read after
// the bodies were integrated.
void World::DiffCollisions(std::vector<Pair>& now) {
    auto velocityOf = [](const Proxy& p) {
        if (p.body) return p.body->velocity;
        if (p.controller) return p.controller->velocity();
        return glm::vec3(0.f);
    };
    std::size_t i = 0;
    const auto& old = collisionPairs_;
    for (const Pair& pr : now) {
        while (i < old.size() && old[i].key < pr.key) ++i;
        if (i < old.size() && old[i].key == pr.key) continue;
        const Proxy &A = proxies_[pr.a], &B = proxies_[pr.b];
        Event e = MakeEvent(EventKind::CollisionEnter, pr.a, pr.b);
        e.point = pr.point;
        e.normal = pr.normal;
        e.relVelocity = velocityOf(A) - velocityOf(B);
        queue_.push_back(e);
    }
    collisionPairs_.swap(now);
}

// Ends the contacts of a slot that is leaving. Trigger pairs queue an exit marked with the side
// that leaves, while collision pairs go without an event. The proxies must still hold their
// colliders, as the ids are read through them.
void World::DropPairsOf(int slot, bool quiet) {
    auto id = [this](int s) { return proxies_[s].collider->GetInstanceID(); };
    std::vector<Pair> kept;
    for (const Pair& pr : triggerPairs_) {
        if (pr.a == slot || pr.b == slot) {
            if (quiet || CancelPendingEnter(id(pr.a), id(pr.b))) continue;
            Event e = MakeEvent(EventKind::TriggerExit, pr.a, pr.b);
            e.aLeaving = pr.a == slot;
            e.bLeaving = pr.b == slot;
            queue_.push_back(e);
        } else {
            kept.push_back(pr);
        }
    }
    triggerPairs_.swap(kept);
    std::erase_if(collisionPairs_, [slot](const Pair& pr) { return pr.a == slot || pr.b == slot; });
}

// --- telling the behaviours ----------------------------------------------------------------------

bool World::CancelPendingEnter(InstanceId a, InstanceId b) {
    // A contact whose enter nobody has heard yet ends silently: no exit without an enter.
    if (!dispatching_) return false;
    // Starts at dispatchNext_, since earlier events have been delivered or are being delivered
    // now. Comparing a with a is enough, because a pair always lists its sides by serial.
    for (std::size_t i = dispatchNext_; i < queue_.size(); ++i) {
        Event& e = queue_[i];
        if (e.kind == EventKind::TriggerEnter && !e.cancelled && e.a == a && e.b == b) {
            e.cancelled = true;
            return true;
        }
    }
    return false;
}

void World::Dispatch() {
    if (dispatching_) return;  // the outer loop delivers what was queued
    dispatching_ = true;
    for (dispatchNext_ = 0; dispatchNext_ < queue_.size();) {
        // Copied out, because a handler can queue more events and make the queue move in memory.
        // The index is advanced before delivery, so the current event no longer counts as pending.
        Event e = queue_[dispatchNext_++];
        if (!e.cancelled) Deliver(e);
    }
    queue_.clear();
    dispatchNext_ = 0;
    dispatching_ = false;
}

namespace {
// Whether a component is a Behaviour, asked once per component type (a small table:
// a scene has few types, and this runs for every component of every contact).
Behaviour* AsBehaviour(Component* c) {
    // An open-addressed table keyed by the type's address. A lookup starts at the hashed entry and
    // walks on until it meets the type or a free entry, which it then fills. Entries are never
    // removed, so a free one proves the type was not seen before.
    struct Entry {
        const TypeInfoBase* type = nullptr;
        bool behaviour = false;
    };
    static std::array<Entry, 256> known;
    const TypeInfoBase* t = c->type();
    if (!t) return dynamic_cast<Behaviour*>(c);
    std::size_t h = (reinterpret_cast<std::uintptr_t>(t) >> 4) & 255u;
    for (std::size_t probe = 0; probe < known.size(); ++probe, h = (h + 1) & 255u) {
        Entry& e = known[h];
        if (e.type == t) return e.behaviour ? static_cast<Behaviour*>(c) : nullptr;
        if (!e.type) {
            e.type = t;
            e.behaviour = dynamic_cast<Behaviour*>(c) != nullptr;
            return e.behaviour ? static_cast<Behaviour*>(c) : nullptr;
        }
    }
    return dynamic_cast<Behaviour*>(c);  // table full
}

template <class F>
void CallOn(SceneObject* o, F&& fn) {
    // Index-based: a handler may add components.
    for (std::size_t i = 0; i < o->components().size(); ++i) {
        Behaviour* b = AsBehaviour(o->components()[i].get());
        if (b && b->isActiveAndEnabled()) fn(b);
    }
}

// The collider's object, then its body's object if that is another one.
template <class F>
void TellSide(Collider* self, Rigidbody* body, bool leaving, F&& fn) {
    SceneObject* o = self->gameObject();
    // On the leaving side, an object that is inactive or about to be destroyed is not told of its
    // own exit. If only the collider was disabled, its object still hears it.
    if (!o || (leaving && (!o->activeInHierarchy() || o->destroyPending()))) return;
    CallOn(o, fn);
    if (body && body->gameObject() != o) CallOn(body->gameObject(), fn);
}
}  // namespace

void World::Deliver(const Event& e) {
    // The pointers are good only while their ids still name them.
    Collider* a = e.pa;
    Collider* b = e.pb;
    // An earlier handler may have destroyed either collider. The pointers are compared with what
    // the ids give and not followed until both match.
    if (detail::LookupObject(e.a) != static_cast<Object*>(a) ||
        detail::LookupObject(e.b) != static_cast<Object*>(b))
        return;
    const Proxy *pa = ProxyOf(a), *pb = ProxyOf(b);
    // A side that left after the step found the pair has had its exit already.
    if (e.kind != EventKind::TriggerExit && (!pa || !pb || !pa->registered || !pb->registered)) return;
    // An exit can arrive after the collider has given up its proxy, in which case the body is
    // asked of the collider itself.
    Rigidbody* ra = pa ? pa->body : a->attachedRigidbody();
    Rigidbody* rbb = pb ? pb->body : b->attachedRigidbody();
    switch (e.kind) {
        case EventKind::TriggerEnter:
            TellSide(a, ra, false, [b](Behaviour* x) { x->OnTriggerEnter(b); });
            TellSide(b, rbb, false, [a](Behaviour* x) { x->OnTriggerEnter(a); });
            break;
        case EventKind::TriggerStay:
            TellSide(a, ra, false, [b](Behaviour* x) { x->OnTriggerStay(b); });
            TellSide(b, rbb, false, [a](Behaviour* x) { x->OnTriggerStay(a); });
            break;
        case EventKind::TriggerExit:
            TellSide(a, ra, e.aLeaving, [b](Behaviour* x) { x->OnTriggerExit(b); });
            TellSide(b, rbb, e.bLeaving, [a](Behaviour* x) { x->OnTriggerExit(a); });
            break;
        case EventKind::CollisionEnter: {
            // Each side gets its own view of one contact: the point is shared, while the normal
            // and the relative velocity change sign for b.
            auto make = [&](Collider* self, Collider* other, const glm::vec3& normal, const glm::vec3& rel) {
                Collision c;
                c.collider = other;
                c.gameObject = other->gameObject();
                c.rigidbody = other->attachedRigidbody();
                c.relativeVelocity = rel;
                c.contacts.push_back({e.point, normal, self, other, 0.f});
                return c;
            };
            Collision ca = make(a, b, e.normal, e.relVelocity);
            TellSide(a, ra, false, [&ca](Behaviour* x) { x->OnCollisionEnter(ca); });
            Collision cb = make(b, a, -e.normal, -e.relVelocity);
            TellSide(b, rbb, false, [&cb](Behaviour* x) { x->OnCollisionEnter(cb); });
            break;
        }
    }
}

// --- queries ---------------------------------------------------------------------------------------

bool World::Accept(const Proxy& p, int mask, QueryTriggerInteraction q) const {
    // Triggers count only when the query asks for them with Collide. A proxy that does not block,
    // such as a controller with detectCollisions off, is never found.
    return p.hasShape && (p.layerBit & mask) != 0 && (!p.trigger || q == QueryTriggerInteraction::Collide) &&
           p.blocks;
}

bool World::Raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDist, int mask,
                    QueryTriggerInteraction q, RaycastHit* hit) const {
    float len = glm::length(dir);
    // Refuses a zero or NaN direction, other values that are not finite, and a range of 0 or less.
    // The direction is then normalised, so its length does not scale the distance.
    if (!(len > 1e-12f) || !FiniteVec(origin) || !FiniteVec(dir) || !(maxDist > 0.f)) return false;
    glm::vec3 d = dir / len;
    float best = maxDist;
    int bestSlot = -1;
    glm::vec3 bestN(0.f);
    std::uint32_t st = NextStamp();
    auto test = [&](int s) {
        if (stamp_[s] == st) return;
        stamp_[s] = st;
        const Proxy& p = proxies_[s];
        if (!Accept(p, mask, q)) return;
        float t;
        glm::vec3 n;
        // The best distance so far is passed as the range, so farther shapes drop out early. Equal
        // distances go to the collider registered first, which keeps the result independent of the
        // order in which cells are read.
        if (RayShape(p.shape, origin, d, best, t, n) &&
            (bestSlot < 0 || t < best || (t == best && p.seq < proxies_[bestSlot].seq))) {
            best = t;
            bestSlot = s;
            bestN = n;
        }
    };
    // Shapes the grid keeps apart as large are not met in the cell walk, so they are tried first;
    // a hit among them also shortens the walk.
    grid_.ForLarge(test);
    grid_.Walk(origin.x, origin.z, d.x, d.z, std::isfinite(maxDist) ? maxDist : 1e30f,
               [&](const Grid::Cell& cell, float tEnter) {
                   // With a hit at distance 12 and the next cell entered at 16, nothing further on
                   // can be nearer, so the walk ends.
                   if (bestSlot >= 0 && best < tEnter) return false;
                   grid_.ForCell(cell, test);
                   return true;
               });
    if (bestSlot < 0) return false;
    if (hit) {
        hit->collider = proxies_[bestSlot].collider;
        hit->distance = best;
        hit->point = origin + d * best;
        hit->normal = bestN;
    }
    return true;
}

std::vector<RaycastHit> World::RaycastAll(const glm::vec3& origin, const glm::vec3& dir, float maxDist,
                                          int mask, QueryTriggerInteraction q) const {
    std::vector<RaycastHit> out;
    float len = glm::length(dir);
    if (!(len > 1e-12f) || !FiniteVec(origin) || !FiniteVec(dir) || !(maxDist > 0.f)) return out;
    glm::vec3 d = dir / len;
    std::vector<std::pair<int, RaycastHit>> hits;
    std::uint32_t st = NextStamp();
    auto test = [&](int s) {
        if (stamp_[s] == st) return;
        stamp_[s] = st;
        const Proxy& p = proxies_[s];
        if (!Accept(p, mask, q)) return;
        float t;
        glm::vec3 n;
        // Each collider gives at most one hit, and the range stays at maxDist, unlike in Raycast
        // where it shrinks.
        if (RayShape(p.shape, origin, d, maxDist, t, n))
            hits.push_back({s, {p.collider, origin + d * t, n, t}});
    };
    grid_.ForLarge(test);
    grid_.Walk(origin.x, origin.z, d.x, d.z, std::isfinite(maxDist) ? maxDist : 1e30f,
               [&](const Grid::Cell& cell, float) {
                   grid_.ForCell(cell, test);
                   return true;
               });
    // Nearest first; hits at the same distance follow registration order, so the list is the same
    // on each run.
    std::sort(hits.begin(), hits.end(), [this](const auto& x, const auto& y) {
        return x.second.distance != y.second.distance ? x.second.distance < y.second.distance
                                                      : proxies_[x.first].seq < proxies_[y.first].seq;
    });
    out.reserve(hits.size());
    for (auto& h : hits) out.push_back(h.second);
    return out;
}

bool World::SphereCast(const glm::vec3& origin, float radius, const glm::vec3& dir, float maxDist, int mask,
                       QueryTriggerInteraction q, RaycastHit* hit) const {
    float len = glm::length(dir);
    if (!(len > 1e-12f) || !FiniteVec(origin) || !FiniteVec(dir) || !(radius >= 0.f) || !(maxDist > 0.f))
        return false;
    glm::vec3 d = dir / len;
    // Far enough to leave any world we build; an unlimited cast stops there.
    float reach = std::min(maxDist, 1e5f);
    glm::vec3 end = origin + d * reach;
    glm::vec3 lo = glm::min(origin, end) - radius, hi = glm::max(origin, end) + radius;
    float best = reach;
    int bestSlot = -1;
    Contact bestC;
    // Also used as the margin of the contact test below. No contact within that margin means the
    // gap is larger than the step, so moving on by a whole step cannot pass through the shape.
    const float step = std::max(radius, 1.f);
    std::uint32_t st = NextStamp();
    ForCandidates(lo, hi, [&](int s) {
        if (stamp_[s] == st) return;
        stamp_[s] = st;
        const Proxy& p = proxies_[s];
        if (!Accept(p, mask, q) || !BoxesOverlap(lo, hi, p.shape.lo, p.shape.hi)) return;
        Contact k;
        if (ContactCapsule(origin, origin, radius, p.shape, 0.f, k)) return;  // already touching
        // Conservative advancement: never step further than the gap to the shape.
        float t = 0.f;
        // Ends once this shape can no longer beat the best hit. Using up the 96 rounds without
        // closing in counts as a miss for this shape.
        for (int it = 0; it < 96 && t <= best; ++it) {
            glm::vec3 c = origin + d * t;
            if (!ContactCapsule(c, c, radius, p.shape, step, k)) {
                t += step;
                continue;
            }
            // A separated contact has negative depth: -0.3 means a gap of 0.3, and the sphere
            // moves ahead by just that much. A gap under 0.0001 is a hit.
            float gap = -k.depth;
            if (gap < 1e-4f) {
                if (t < best || (t == best && (bestSlot < 0 || p.seq < proxies_[bestSlot].seq))) {
                    best = t;
                    bestSlot = s;
                    bestC = k;
                }
                return;
            }
            t += gap;
        }
    });
    if (bestSlot < 0) return false;
    if (hit) {
        hit->collider = proxies_[bestSlot].collider;
        hit->distance = best;
        hit->point = bestC.point;
        hit->normal = bestC.normal;
    }
    return true;
}

// Collects the colliders that overlap a sphere and returns their number; out may be null when only
// the count is wanted, and is emptied first otherwise. Hits are marked as bits at their seq, which
// removes duplicates and yields them in registration order without sorting the whole result.
int World::OverlapSphere(const glm::vec3& center, float radius, int mask, QueryTriggerInteraction q,
                         std::vector<Collider*>* out) const {
    if (out) out->clear();
    if (!(radius >= 0.f) || !FiniteVec(center)) return 0;
    const glm::vec3 lo = center - radius, hi = center + radius;
    // The query as a shape, for the few colliders without a shortcut below (built at most once:
    // filling a Shape costs more than a small query's whole search).
    std::optional<Shape> s;
    auto sphere = [&]() -> const Shape& {
        if (!s) {
            s.emplace();
            s->type = ShapeType::Sphere;
            s->a = s->b = center;
            s->radius = radius;
            ComputeBounds(*s);
        }
        return *s;
    };
    // One bit for each registration number, rounded up to whole words: 130 numbers need 3. The
    // bits must be all zero between calls, so each way out after a hit has to clear what it set.
    const std::size_t words = (bySeq_.size() + 63) / 64;
    if (bits_.size() < words) bits_.resize(words, 0);
    std::size_t minW = SIZE_MAX, maxW = 0;
    const bool triggers = q == QueryTriggerInteraction::Collide;
    const std::uint32_t need = Hot::kShape | Hot::kBlocks;
    const std::uint32_t skip = triggers ? 0u : Hot::kTrigger;
    const auto layers = static_cast<std::uint32_t>(mask);
    const float r2 = radius * radius;
    auto visit = [&](int i) __attribute__((always_inline)) {
        const Hot& h = hot_[static_cast<std::size_t>(i)];
        const std::uint64_t bit = std::uint64_t{1} << (h.seq & 63);
        std::uint64_t& w = bits_[static_cast<std::size_t>(h.seq) >> 6];
        if (w & bit) return;
        // The shift brings the collider's layer bit of the mask down to bit 0. Colliders that fail
        // a test are not marked, so one lying in several cells may be tested again, with the same
        // result.
        if ((h.bits & need) != need || (h.bits & skip) || ((layers >> (h.bits >> 8)) & 1u) == 0) return;
        if (!BoxesOverlap(lo, hi, h.lo, h.hi)) return;
        // Bounds wholly inside the sphere: a hit, without reading the shape (most hits of a
        // wide search).
        const float fx = std::max(std::fabs(h.lo.x - center.x), std::fabs(h.hi.x - center.x)),
                    fy = std::max(std::fabs(h.lo.y - center.y), std::fabs(h.hi.y - center.y)),
                    fz = std::max(std::fabs(h.lo.z - center.z), std::fabs(h.hi.z - center.z));
        // The body is empty on purpose: fx, fy and fz reach to the farthest corner of the bounds,
        // and if that lies within the radius the code goes straight on to marking the hit.
        if (fx * fx + fy * fy + fz * fz <= r2) {
        } else if (h.bits & Hot::kSphere) {
            const Shape& sh = proxies_[static_cast<std::size_t>(i)].shape;
            glm::vec3 dv = sh.a - center;
            float rr = radius + sh.radius;
            if (glm::dot(dv, dv) > rr * rr) return;
        } else if (h.bits & Hot::kBox) {
            const BoxHot& b = boxHot_[static_cast<std::size_t>(i)];
            // Turns the offset into the box's own axes and keeps only what sticks out past each
            // half size. At 3 along an axis with half size 2 the distance is 1, so a radius of 1.5
            // reaches it, as 1 is below 2.25.
            glm::vec3 d = center - b.center;
            glm::vec3 l(glm::dot(b.axes[0], d), glm::dot(b.axes[1], d), glm::dot(b.axes[2], d));
            const float ox = std::max(std::fabs(l.x) - b.half.x, 0.f),
                        oy = std::max(std::fabs(l.y) - b.half.y, 0.f),
                        oz = std::max(std::fabs(l.z) - b.half.z, 0.f);
            if (ox * ox + oy * oy + oz * oz > r2) return;
        } else if (!Overlap(sphere(), proxies_[static_cast<std::size_t>(i)].shape)) {
            return;
        }
        w |= bit;
        hitSeqs_.push_back(h.seq);
        minW = std::min(minW, static_cast<std::size_t>(h.seq) >> 6);
        maxW = std::max(maxW, static_cast<std::size_t>(h.seq) >> 6);
    };
    hitSeqs_.clear();
    grid_.QueryDisc(center.x, center.z, radius, visit);
    int count = 0;
    if (minW == SIZE_MAX) return 0;
    // A few hits spread over a big world: sorting them beats scanning the words between.
    const std::size_t n = hitSeqs_.size();
    // Three hits spread over 100 words give 24 < 100, so they are sorted. The same three within 10
    // words are read by scanning.
    if (n <= 32 && n * 8 < maxW - minW + 1) {
        std::sort(hitSeqs_.begin(), hitSeqs_.end());
        for (std::uint32_t seq : hitSeqs_) {
            // Clearing the whole word loses nothing, as the other hits in it are in hitSeqs_ too.
            bits_[seq >> 6] = 0;
            if (out) out->push_back(colliderBySeq_[seq]);
        }
        return static_cast<int>(n);
    }
    for (std::size_t wi = minW; wi <= maxW; ++wi) {
        std::uint64_t w = bits_[wi];
        bits_[wi] = 0;
        while (w) {
            // Takes the lowest set bit and then clears it with w & (w - 1), so 1010 in binary
            // yields 1 and then 3.
            int b = __builtin_ctzll(w);
            w &= w - 1;
            ++count;
            if (out) out->push_back(colliderBySeq_[wi * 64 + static_cast<std::size_t>(b)]);
        }
    }
    return count;
}

// --- character controllers ------------------------------------------------------------------------

CollisionFlags World::MoveController(CharacterController& cc, const glm::vec3& motion,
                                     std::vector<ControllerHit>& hits) {
    int slot = cc.proxy_;
    if (slot < 0 || !proxies_[slot].registered || !FiniteVec(motion)) return CollisionFlags::None;
    SyncProxy(slot);
    if (!proxies_[slot].hasShape) return CollisionFlags::None;
    // A copy, so the shape at the start of the move stays at hand whatever happens to the proxy.
    const Proxy self = proxies_[slot];
    Transform* tr = cc.transform();
    const float r = self.shape.radius;
    const glm::vec3 halfAxis = (self.shape.b - self.shape.a) * 0.5f;
    const glm::vec3 c0 = (self.shape.a + self.shape.b) * 0.5f;
    // The capsule's centre need not be at the transform's position; the difference is taken off
    // again when the result is written.
    const glm::vec3 offset = c0 - tr->position();
    glm::vec3 c = c0;
    const float skin = std::max(cc.skinWidth, 1e-3f);
    const float cosSlope = std::cos(glm::radians(std::clamp(cc.slopeLimit, 0.f, 90.f)));
    const glm::vec3 horiz(motion.x, 0.f, motion.z);
    const float hlen = glm::length(horiz);
    // The step lift is used only by a controller that stands on the ground and moves sideways, so
    // standing still or moving through the air does not raise it.
    const float lift = (cc.isGrounded() && hlen > 1e-6f) ? std::max(0.f, cc.stepOffset) : 0.f;
    // The lift is added to both ways so that it cancels. With a lift of 0.3 and motion.y of -0.05
    // the capsule goes up 0.3 and down 0.35.
    const float up = lift + std::max(0.f, motion.y), down = lift + std::max(0.f, -motion.y);

    // Everything the whole move could touch.
    glm::vec3 lo = glm::min(self.shape.a, self.shape.b) - (r + skin),
              hi = glm::max(self.shape.a, self.shape.b) + (r + skin);
    // Widened by the whole horizontal length on both axes and both sides, which is more than the
    // move needs but also leaves room for being pushed aside.
    lo.x -= hlen, lo.z -= hlen, hi.x += hlen, hi.z += hlen;
    lo.y -= down, hi.y += up;
    std::vector<int> cands;
    std::uint32_t st = NextStamp();
    Transform* selfT = self.object ? self.object->transform() : nullptr;
    grid_.Query(lo.x, lo.z, hi.x, hi.z, [&](int i) {
        if (i == slot || stamp_[i] == st) return;
        stamp_[i] = st;
        const Proxy& p = proxies_[i];
        if (!p.hasShape || p.trigger || !p.blocks || p.object == self.object) return;
        if (!BoxesOverlap(lo, hi, p.shape.lo, p.shape.hi)) return;
        if (IgnoredSlots(slot, i)) return;
        // Its own parts (hit boxes, children) never block it.
        if (selfT && p.object && p.object->transform()->IsChildOf(selfT)) return;
        cands.push_back(i);
    });
    // In resolve the first of two equally deep contacts wins, so a fixed order keeps the result
    // free of the order of the grid cells.
    std::sort(cands.begin(), cands.end());

    enum Pass { kUp, kSide, kDown };
    // Where the feet were: ledges up to stepOffset above them can be stood on.
    const float foot0 = std::min(self.shape.a.y, self.shape.b.y) - r;
    const float ledgeTop = foot0 + std::max(0.f, cc.stepOffset) + 1e-4f;
    float liftNow = 0.f;  // how much of the step lift is applied right now
    // Also guards the division by n.y in resolve: even with a slope limit of 90 degrees the normal
    // must point upwards a little. A limit of 45 degrees asks for n.y of about 0.707.
    auto walkable = [cosSlope](const glm::vec3& n) { return n.y > 1e-4f && n.y >= cosSlope - 1e-5f; };
    // How far straight up the bottom sphere must go to clear the point p, or -1 when p
    // is beside the capsule rather than under it.
    auto clearance = [&](const glm::vec3& p) {
        // Finds the height at which the bottom sphere just rests on p. With r = 0.5 and p 0.3 to
        // the side and 0.3 below the sphere's centre, the sphere reaches sqrt(0.25 - 0.09) = 0.4
        // down at that distance, so it must rise 0.1.
        glm::vec3 bottom = c - halfAxis;
        if (p.y >= bottom.y) return -1.f;
        float dx = p.x - bottom.x, dz = p.z - bottom.z;
        float dh2 = dx * dx + dz * dz;
        // Points near the rim are treated as beside the capsule, since standing on them would need
        // almost a full radius of rise.
        if (dh2 >= r * r * 0.98f) return -1.f;
        return std::max(0.f, p.y + std::sqrt(r * r - dh2) - bottom.y);
    };
    auto ledge = [&](const Contact& k, Pass pass) {
        // An edge can give a slanting contact normal although the surface itself is flat enough to
        // stand on, so k.surface is tested instead of k.normal. The contact must also be low
        // enough for stepOffset and lie under the capsule.
        return pass != kUp && walkable(k.surface) && k.point.y <= ledgeTop && clearance(k.point) >= 0.f;
    };
    CollisionFlags flags = CollisionFlags::None;
    auto record = [&](int i, const Contact& k, Pass pass) {
        bool stand = walkable(k.normal) || ledge(k, pass);
        CollisionFlags f = stand ? CollisionFlags::Below
                                 : (k.normal.y < -1e-3f ? CollisionFlags::Above : CollisionFlags::Sides);
        if (pass == kUp && f == CollisionFlags::Below) return;  // the ground it leaves
        flags |= f;
        Collider* col = proxies_[i].collider;
        // A collider is listed once, with its first contact, though later contacts still add their
        // flags above.
        for (const ControllerHit& h : hits)
            if (h.collider == col) return;
        // The lift still in force is taken off, so going up for a step does not count as distance
        // moved.
        hits.push_back({col, k.point, k.normal, glm::length(c - glm::vec3(0.f, liftNow, 0.f) - c0)});
    };
    auto resolve = [&](Pass pass) {
        // As with bodies, the deepest contact is resolved and all are tested again, up to four
        // times. Surfaces within the skin are recorded as touched even when nothing needs pushing.
        for (int iter = 0; iter < 4; ++iter) {
            Contact best;
            bool found = false;
            for (int i : cands) {
                Contact k;
                if (!ContactCapsule(c - halfAxis, c + halfAxis, r, proxies_[i].shape, skin, k)) continue;
                record(i, k, pass);
                if (k.depth > 1e-5f && (!found || k.depth > best.depth)) {
                    best = k;
                    found = true;
                }
            }
            if (!found) return;
            const glm::vec3& n = best.normal;
            const float d = best.depth;
            if (walkable(n)) {
                // Depth 0.08 with n.y 0.8 rises 0.1. On a very steep normal, possible with a high
                // slope limit, the cap of four times the depth prevents a sudden jump.
                c.y += std::min(d / n.y, d * 4.f);  // stand on it: straight up, no sliding
            } else if (ledge(best, pass)) {
                c.y += clearance(best.point) + 1e-5f;  // onto the edge of a step
            } else if (n.y < -1e-3f) {
                c += n * d;
            } else {
                // Too steep to stand on: a wall, pushed away from horizontally.
                glm::vec3 nh(n.x, 0.f, n.z);
                // The push is d / l because a sideways move counts only in part along the normal:
                // with l = 0.8 and depth 0.08 it is 0.1. When hardly any horizontal part is left,
                // the normal itself is used, which avoids dividing by almost nothing.
                float l = glm::length(nh);
                if (l < 1e-3f)
                    c += n * d;
                else
                    c += nh / l * std::min(d / l, d * 4.f);
            }
        }
    };
    auto run = [&](const glm::vec3& delta, Pass pass) {
        float len = glm::length(delta);
        if (len <= 0.f) {
            // Even without sideways motion the contacts are resolved once, so a controller
            // standing still is pushed out of something that moved into it.
            if (pass == kSide) resolve(pass);
            return;
        }
        // Keeps each step to half a radius, so thin walls are not jumped over: with r = 0.5 a move
        // of 0.6 takes ceil(0.6 / 0.25) = 3 steps of 0.2. The count stops at 64, so a very long
        // move has longer steps.
        int n = std::clamp(static_cast<int>(std::ceil(len / std::max(0.5f * r, 0.01f))), 1, 64);
        glm::vec3 stepV = delta / static_cast<float>(n);
        for (int s = 0; s < n; ++s) {
            float y = c.y;
            c += stepV;
            resolve(pass);
            // Count only the lift that was really gained (a ceiling may cut it short).
            if (pass == kUp) liftNow = std::min(lift, liftNow + std::max(0.f, c.y - y));
            // Coming down gives the lift back by the height really lost. On a step the descent is
            // cut short, and the rest stays counted as lift.
            if (pass == kDown) liftNow = std::max(0.f, liftNow - std::max(0.f, y - c.y));
        }
    };
    // The order matters: the capsule must be raised before it moves sideways to pass over a low
    // step, and lowered afterwards to settle on it.
    run(glm::vec3(0.f, up, 0.f), kUp);
    run(horiz, kSide);
    run(glm::vec3(0.f, -down, 0.f), kDown);

    tr->SetPosition(c - offset);
    // Updates the bounds and the grid at once, so queries and other controllers see the new place
    // before the next step.
    SyncProxy(slot);
    return flags;
}

}  // namespace engine::physics
