/*
 * Runs the 2D physics: colliders and bodies enter World2D when enabled, and each step moves the
 * bodies, refreshes the collider shapes, finds overlaps through the grid and compares them with
 * those of the step before. The differences become enter and exit events, delivered at the end of
 * the step; disabling a collider sends its trigger exits at once. Overlaps are reported, and the
 * step does not push bodies apart. The Physics2D point and circle queries skip the grid and build
 * shapes from the current transforms, so they see moves made since the last step.
 */
#include "platform/physics/Physics2D.h"

#include <algorithm>
#include <cmath>
#include <unordered_set>

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/physics/Grid.h"
#include "platform/physics/World.h"

namespace engine {
namespace physics {

// A collider in world space. Circles use c and r, boxes use c, u, v and half; lo and hi bound
// either kind for the grid, and z serves to order point queries.
struct Shape2D {
    bool circle = false;
    glm::vec2 c{0.f};
    float r = 0.f;
    glm::vec2 u{1.f, 0.f}, v{0.f, 1.f};  // box axes
    glm::vec2 half{0.f};
    glm::vec2 lo{0.f}, hi{0.f};
    float z = 0.f;
};

namespace {
bool Fin(float x) {
    return std::isfinite(x);
}

// Returns false for a collider that is neither circle nor box, or whose bounds or depth are not
// finite. The shape may already be partly written by then, so callers must not use it after a
// false.
bool Build(const Collider2D& col, Shape2D& s) {
    Transform* t = col.transform();
    glm::vec3 p = t->TransformPoint(glm::vec3(col.offset, 0.f));
    glm::vec3 sc = glm::abs(t->lossyScale());
    s.c = {p.x, p.y};
    s.z = p.z;
    if (const auto* circle = dynamic_cast<const CircleCollider2D*>(&col)) {
        s.circle = true;
        // A circle stays a circle under uneven scale by taking the larger axis: radius 0.5 at
        // scale (2, 3) gives 1.5.
        s.r = std::abs(circle->radius) * std::max(sc.x, sc.y);
        s.lo = s.c - s.r;
        s.hi = s.c + s.r;
    } else if (const auto* box = dynamic_cast<const BoxCollider2D*>(&col)) {
        s.circle = false;
        // The box's own x axis is projected on the x-y plane. If the object is turned so far that
        // this axis points along z, the projection has almost no length and world x takes its
        // place, which avoids dividing by zero.
        glm::vec3 x = glm::normalize(t->rotation()) * glm::vec3(1.f, 0.f, 0.f);
        glm::vec2 u(x.x, x.y);
        float l = glm::length(u);
        s.u = l > 1e-6f ? u / l : glm::vec2(1.f, 0.f);
        s.v = {-s.u.y, s.u.x};
        s.half = glm::abs(box->size * glm::vec2(sc.x, sc.y)) * 0.5f;
        // Half extents of the upright box around the rotated one: half sizes (1, 1) turned by 45
        // degrees give about 1.41 each way.
        glm::vec2 e = glm::abs(s.u) * s.half.x + glm::abs(s.v) * s.half.y;
        s.lo = s.c - e;
        s.hi = s.c + e;
    } else {
        return false;
    }
    return Fin(s.lo.x) && Fin(s.lo.y) && Fin(s.hi.x) && Fin(s.hi.y) && Fin(s.z);
}

bool Contains2D(const Shape2D& s, const glm::vec2& p) {
    glm::vec2 d = p - s.c;
    // Points on the edge count as inside, for circles and boxes alike.
    if (s.circle) return glm::dot(d, d) <= s.r * s.r;
    return std::abs(glm::dot(d, s.u)) <= s.half.x && std::abs(glm::dot(d, s.v)) <= s.half.y;
}

// A point inside the box comes back unchanged up to rounding, so its distance is about zero and a
// circle centred in a box overlaps whatever its radius.
glm::vec2 ClosestOnBox(const Shape2D& b, const glm::vec2& p) {
    glm::vec2 d = p - b.c;
    float x = std::clamp(glm::dot(d, b.u), -b.half.x, b.half.x),
          y = std::clamp(glm::dot(d, b.v), -b.half.y, b.half.y);
    return b.c + b.u * x + b.v * y;
}

bool Overlap2D(const Shape2D& a, const Shape2D& b) {
    if (a.circle && b.circle) {
        glm::vec2 d = a.c - b.c;
        float r = a.r + b.r;
        // Compares squares, which saves a root; shapes that just touch count as overlapping.
        return glm::dot(d, d) <= r * r;
    }
    if (a.circle || b.circle) {
        const Shape2D& c = a.circle ? a : b;
        const Shape2D& box = a.circle ? b : a;
        glm::vec2 d = c.c - ClosestOnBox(box, c.c);
        return glm::dot(d, d) <= c.r * c.r;
    }
    // Separating axes of two boxes.
    const glm::vec2 axes[4] = {a.u, a.v, b.u, b.v};
    glm::vec2 d = b.c - a.c;
    // Two boxes are apart exactly when their projections on one of these axes leave a gap. ra and
    // rb are the half lengths of the projections, so upright boxes with half widths 1 and 2
    // separate along x once their centres are more than 3 apart.
    for (const glm::vec2& L : axes) {
        float ra = a.half.x * std::abs(glm::dot(a.u, L)) + a.half.y * std::abs(glm::dot(a.v, L));
        float rb = b.half.x * std::abs(glm::dot(b.u, L)) + b.half.y * std::abs(glm::dot(b.v, L));
        if (std::abs(glm::dot(d, L)) > ra + rb) return false;
    }
    return true;
}
}  // namespace

class World2D {
  public:
    static World2D& Get() {
        static World2D* w = new World2D();  // never destroyed, like the 3D world
        return *w;
    }

    // The world's record of a collider. Its index in proxies_ is the slot, which is also the item
    // id in the grid and the value of the collider's proxy_. hasShape is true exactly while the
    // slot is in the grid, and body is a cached pointer that Step renews when bodiesDirty_ is set.
    struct Proxy {
        Collider2D* collider = nullptr;
        SceneObject* object = nullptr;
        Rigidbody2D* body = nullptr;
        std::uint64_t serial = 0;
        Shape2D shape;
        int layerBit = 1;
        bool registered = false, hasShape = false, trigger = false;
    };

    // Components can outlive a reset, so their indices go back to -1 before the lists are emptied;
    // a later disable then finds no slot and does nothing. The draw order source is kept.
    void Clear() {
        for (Proxy& p : proxies_)
            if (p.collider) p.collider->proxy_ = -1;
        for (Rigidbody2D* b : bodies_)
            if (b) b->slot_ = -1;
        proxies_.clear();
        free_.clear();
        bodies_.clear();
        grid_.Clear();
        pairs_.clear();
        queue_.clear();
        dispatching_ = false;
        ignored_.clear();
        gravity_ = {0.f, -9.81f};
    }

    void Register(Collider2D* c) {
        // A collider keeps its slot while disabled and gives it up in Forget, so enabling it again
        // comes back to the same record.
        if (c->proxy_ < 0) {
            int slot;
            if (!free_.empty()) {
                slot = free_.back();
                free_.pop_back();
            } else {
                slot = static_cast<int>(proxies_.size());
                proxies_.emplace_back();
            }
            c->proxy_ = slot;
            proxies_[slot] = Proxy{};
            proxies_[slot].collider = c;
            proxies_[slot].serial = c->serial_;
        }
        Proxy& p = proxies_[c->proxy_];
        if (p.registered) return;
        p.registered = true;
        p.object = c->gameObject();
        bodiesDirty_ = true;
        // The shape enters the grid right away, but contacts wait for the next Step.
        Sync(c->proxy_);
    }

    void Unregister(Collider2D* c, bool quiet) {
        int slot = c->proxy_;
        if (slot < 0 || !proxies_[slot].registered) return;
        Proxy& p = proxies_[slot];
        p.registered = false;
        if (p.hasShape) grid_.Remove(slot);
        p.hasShape = false;
        // Copying the remaining pairs in order keeps the list sorted by key, which the merge in
        // Step depends on. Collision pairs vanish without an event.
        std::vector<Pair> kept;
        for (const Pair& pr : pairs_) {
            if (pr.a != slot && pr.b != slot) {
                kept.push_back(pr);
            } else if (pr.trigger && !quiet) {
                // Ids are read now because Forget blanks the slot afterwards. The two flags mark
                // which side is going away.
                queue_.push_back({Kind::TriggerExit, Id(pr.a), Id(pr.b), pr.a == slot, pr.b == slot});
            }
        }
        // The pairs are replaced before the callbacks run, so a callback that disables the other
        // collider cannot queue the same exit twice.
        pairs_.swap(kept);
        if (!quiet) Dispatch();
    }

    void Forget(Collider2D* c, bool quiet) {
        // Must come before the slot is blanked, since it still needs the record to find the pairs
        // and remove the shape from the grid.
        Unregister(c, quiet);
        if (c->proxy_ >= 0) {
            proxies_[c->proxy_] = Proxy{};
            free_.push_back(c->proxy_);
            c->proxy_ = -1;
        }
        // The serial can sit in either half of a key, so both halves are compared.
        std::erase_if(ignored_,
                      [s = c->serial_](std::uint64_t k) { return (k >> 32) == s || (k & 0xFFFFFFFFu) == s; });
    }

    void AddBody(Rigidbody2D* b) {
        if (b->slot_ < 0) {
            b->slot_ = static_cast<int>(bodies_.size());
            bodies_.push_back(b);
        }
        bodiesDirty_ = true;
    }

    void RemoveBody(Rigidbody2D* b) {
        // Leaves a hole instead of erasing, because other bodies hold indices into this list; Step
        // closes the holes and renumbers.
        if (b->slot_ >= 0) bodies_[b->slot_] = nullptr;
        b->slot_ = -1;
        // Clears cached pointers at once so no record points to a body that may soon be destroyed.
        for (Proxy& p : proxies_)
            if (p.body == b) p.body = nullptr;
        bodiesDirty_ = true;
    }

    void Step(float dt) {
        // Written this way to reject NaN as well; the velocity computed from a target below also
        // divides by dt.
        if (!(dt > 0.f)) return;
        if (std::find(bodies_.begin(), bodies_.end(), nullptr) != bodies_.end()) {
            std::erase(bodies_, nullptr);
            for (std::size_t i = 0; i < bodies_.size(); ++i) bodies_[i]->slot_ = static_cast<int>(i);
        }
        for (Rigidbody2D* b : bodies_) {
            if (!b->isActiveAndEnabled()) continue;
            Transform* t = b->transform();
            glm::vec3 p = t->position();
            // A pending target wins over velocity and gravity for this step. Bodies that are not
            // dynamic take the velocity that explains the jump: from x = 1 to x = 3 in 0.02 s is
            // 100 per second. Dynamic ones keep the velocity they had.
            if (b->hasTarget_) {
                glm::vec2 was(p.x, p.y);
                p.x = b->target_.x, p.y = b->target_.y;
                b->hasTarget_ = false;
                if (b->bodyType != RigidbodyType2D::Dynamic) b->velocity = (b->target_ - was) / dt;
            } else if (b->bodyType == RigidbodyType2D::Dynamic) {
                // Velocity changes before position, so gravity acts in the same step: from rest
                // with scale 1 and dt = 0.02, the y velocity becomes -0.1962 and the body drops
                // 0.003924.
                b->velocity += gravity_ * b->gravityScale * dt;
                p += glm::vec3(b->velocity * dt, 0.f);
            } else if (b->bodyType == RigidbodyType2D::Kinematic) {
                p += glm::vec3(b->velocity * dt, 0.f);
            } else {
                continue;
            }
            if (std::isfinite(p.x) && std::isfinite(p.y)) t->SetPosition(p);
        }
        // Bodies have to be settled before the search below, which starts from colliders with a
        // body.
        if (bodiesDirty_) {
            for (Proxy& p : proxies_)
                if (p.registered) p.body = FindBody(p.collider);
            bodiesDirty_ = false;
        }
        // Runs after the bodies have moved, so the grid and the shapes describe the new positions.
        for (std::size_t i = 0; i < proxies_.size(); ++i)
            if (proxies_[i].registered) Sync(static_cast<int>(i));

        std::vector<Pair> now;
        // The grid may return an item several times. seen[b] holds the stamp of the last search
        // that met b, so raising the stamp resets the whole table without clearing it.
        std::vector<std::uint32_t> seen(proxies_.size(), 0);
        std::uint32_t stamp = 0;
        for (std::size_t ai = 0; ai < proxies_.size(); ++ai) {
            const Proxy& A = proxies_[ai];
            // Searching from colliders with a body alone means two colliders without one never
            // form a pair.
            if (!A.hasShape || !A.body) continue;
            const int a = static_cast<int>(ai);
            ++stamp;
            grid_.Query(A.shape.lo.x, A.shape.lo.y, A.shape.hi.x, A.shape.hi.y, [&](int b) {
                if (b == a || seen[b] == stamp) return;
                seen[b] = stamp;
                const Proxy& B = proxies_[b];
                if (!B.hasShape || B.object == A.object || B.body == A.body) return;
                if (B.body && b < a) return;  // two bodies: found from the lower slot
                if (!ignored_.empty() && ignored_.count(Key(A, B))) return;
                if (!Overlap2D(A.shape, B.shape)) return;
                // The older collider goes first whatever the slots are, as slots get reused and
                // would make the order of events depend on past removals.
                bool aFirst = A.serial < B.serial;
                now.push_back({Key(A, B), aFirst ? a : b, aFirst ? b : a, A.trigger || B.trigger});
            });
        }
        std::sort(now.begin(), now.end(), [](const Pair& x, const Pair& y) { return x.key < y.key; });
        std::size_t i = 0, j = 0;
        while (i < pairs_.size() || j < now.size()) {
            // Merges two lists sorted by key. With old keys 1 and 3 and new keys 3 and 5, pair 1
            // ends, pair 3 goes on without an event and pair 5 begins. A collision pair that ends
            // is dropped silently.
            if (j == now.size() || (i < pairs_.size() && pairs_[i].key < now[j].key)) {
                if (pairs_[i].trigger)
                    queue_.push_back({Kind::TriggerExit, Id(pairs_[i].a), Id(pairs_[i].b)});
                ++i;
            } else if (i == pairs_.size() || now[j].key < pairs_[i].key) {
                queue_.push_back(
                    {now[j].trigger ? Kind::TriggerEnter : Kind::CollisionEnter, Id(now[j].a), Id(now[j].b)});
                ++j;
            } else {
                ++i, ++j;
            }
        }
        // The new pairs must be in place before Dispatch, because callbacks can disable colliders
        // and so edit this list.
        pairs_.swap(now);
        Dispatch();
    }

    // Every registered volume whose current shape passes `keep`.
    template <class F>
    std::vector<std::pair<const Proxy*, Shape2D>> Current(int mask, F&& keep) const {
        // The returned pointers lead into proxies_, so they hold until a collider is registered or
        // forgotten.
        std::vector<std::pair<const Proxy*, Shape2D>> out;
        for (const Proxy& p : proxies_) {
            if (!p.registered || !p.object) continue;
            int layer = p.object->layer;
            // A layer outside 0..31 is treated as layer 0, which keeps the shift in range.
            if ((static_cast<int>(1u << (layer >= 0 && layer < 32 ? layer : 0)) & mask) == 0) continue;
            Shape2D s;
            if (Build(*p.collider, s) && keep(s)) out.push_back({&p, s});
        }
        return out;
    }

    void Ignore(Collider2D* a, Collider2D* b, bool ignore) {
        if (!a || !b || a == b) return;
        std::uint64_t lo = std::min(a->serial_, b->serial_), hi = std::max(a->serial_, b->serial_);
        // Must match the layout of Key: lower serial in the high half. Serials 7 and 3 give 3
        // above and 7 below, in either argument order. The next Step leaves the pair out, which
        // ends a trigger contact with an exit.
        std::uint64_t key = (lo << 32) | (hi & 0xFFFFFFFFu);
        if (ignore)
            ignored_.insert(key);
        else
            ignored_.erase(key);
    }

    Physics2D::DrawOrderSource drawOrder;
    glm::vec2 gravity_{0.f, -9.81f};

  private:
    enum class Kind : std::uint8_t { TriggerEnter, TriggerExit, CollisionEnter };
    // Stores ids, not pointers, because an earlier callback may destroy a collider that a later
    // event names.
    struct Event {
        Kind kind;
        InstanceId a, b;
        bool aLeaving = false, bLeaving = false;
    };
    // a is the slot of the older collider. The slots stay valid because Unregister drops the pairs
    // before Forget frees a slot.
    struct Pair {
        std::uint64_t key;
        int a, b;
        bool trigger;
    };

    static std::uint64_t Key(const Proxy& x, const Proxy& y) {
        std::uint64_t lo = std::min(x.serial, y.serial), hi = std::max(x.serial, y.serial);
        return (lo << 32) | (hi & 0xFFFFFFFFu);
    }
    InstanceId Id(int slot) const { return proxies_[slot].collider->GetInstanceID(); }

    // The nearest body up the parent chain decides, even when disabled: it then gives null and
    // bodies further up are not tried.
    static Rigidbody2D* FindBody(const Collider2D* c) {
        for (Transform* t = c->transform(); t; t = t->parent())
            for (const auto& comp : t->gameObject()->components())
                if (auto* rb = dynamic_cast<Rigidbody2D*>(comp.get()))
                    return rb->isActiveAndEnabled() ? rb : nullptr;
        return nullptr;
    }

    void Sync(int slot) {
        Proxy& p = proxies_[slot];
        // The trigger flag is read again at each sync, so a change made by game code counts from
        // the next step.
        p.trigger = p.collider->isTrigger;
        if (Build(*p.collider, p.shape)) {
            grid_.Set(slot, p.shape.lo.x, p.shape.lo.y, p.shape.hi.x, p.shape.hi.y);
            p.hasShape = true;
        } else if (p.hasShape) {
            // A shape that stopped being valid leaves the grid, or searches would still find it at
            // its old place.
            grid_.Remove(slot);
            p.hasShape = false;
        }
    }

    void Dispatch() {
        // A callback can disable a collider and land here again. The inner call returns, and the
        // outer loop, which checks the queue size on each turn, delivers the added events in
        // order.
        if (dispatching_) return;
        dispatching_ = true;
        for (std::size_t i = 0; i < queue_.size(); ++i) {
            // Copied because a callback may add to the queue and move its storage.
            Event e = queue_[i];
            Deliver(e);
        }
        queue_.clear();
        dispatching_ = false;
    }

    template <class F>
    static void Tell(Collider2D* self, bool leaving, F&& fn) {
        SceneObject* o = self->gameObject();
        // A side that is going away hears about it only while its object is still active and not
        // about to be destroyed.
        if (!o || (leaving && (!o->activeInHierarchy() || o->destroyPending()))) return;
        auto call = [&fn](SceneObject* obj) {
            // Goes by index and rereads the size, since a callback may add components and
            // invalidate iterators.
            for (std::size_t i = 0; i < obj->components().size(); ++i) {
                auto* b = dynamic_cast<Behaviour*>(obj->components()[i].get());
                if (b && b->isActiveAndEnabled()) fn(b);
            }
        };
        call(o);
        // For a collider on a child object, the object with the body is told too; the comparison
        // prevents telling the same object twice.
        Rigidbody2D* rb = self->attachedRigidbody();
        if (rb && rb->gameObject() != o) call(rb->gameObject());
    }

    void Deliver(const Event& e) {
        auto* a = dynamic_cast<Collider2D*>(detail::LookupObject(e.a));
        auto* b = dynamic_cast<Collider2D*>(detail::LookupObject(e.b));
        if (!a || !b) return;
        // An enter event is dropped if an earlier callback disabled either collider. Exits skip
        // this test because the leaving collider is already unregistered.
        if (e.kind != Kind::TriggerExit) {
            auto live = [this](const Collider2D* c) {
                return c->proxy_ >= 0 && proxies_[c->proxy_].collider == c && proxies_[c->proxy_].registered;
            };
            if (!live(a) || !live(b)) return;
        }
        switch (e.kind) {
            case Kind::TriggerEnter:
                Tell(a, false, [b](Behaviour* x) { x->OnTriggerEnter2D(b); });
                Tell(b, false, [a](Behaviour* x) { x->OnTriggerEnter2D(a); });
                break;
            case Kind::TriggerExit:
                Tell(a, e.aLeaving, [b](Behaviour* x) { x->OnTriggerExit2D(b); });
                Tell(b, e.bLeaving, [a](Behaviour* x) { x->OnTriggerExit2D(a); });
                break;
            case Kind::CollisionEnter: {
                // Builds the view of one side, with the velocity of self minus that of other: (3,
                // 0) against (-1, 0) gives (4, 0), and the other side gets (-4, 0). A missing body
                // counts as standing still.
                auto make = [](Collider2D* self, Collider2D* other) {
                    Collision2D c;
                    c.collider = other;
                    c.otherCollider = self;
                    c.gameObject = other->gameObject();
                    c.rigidbody = other->attachedRigidbody();
                    glm::vec2 vs =
                        self->attachedRigidbody() ? self->attachedRigidbody()->velocity : glm::vec2(0.f);
                    glm::vec2 vo = c.rigidbody ? c.rigidbody->velocity : glm::vec2(0.f);
                    c.relativeVelocity = vs - vo;
                    return c;
                };
                // Both views are made before anyone is told, so a callback that changes a velocity
                // does not alter what the second side receives.
                Collision2D ca = make(a, b), cb = make(b, a);
                Tell(a, false, [&ca](Behaviour* x) { x->OnCollisionEnter2D(ca); });
                Tell(b, false, [&cb](Behaviour* x) { x->OnCollisionEnter2D(cb); });
                break;
            }
        }
    }

    std::vector<Proxy> proxies_;
    std::vector<int> free_;
    std::vector<Rigidbody2D*> bodies_;
    bool bodiesDirty_ = false;
    Grid grid_{2.f};
    std::vector<Pair> pairs_;
    std::vector<Event> queue_;
    bool dispatching_ = false;
    std::unordered_set<std::uint64_t> ignored_;
};

namespace {
// The value itself does not matter: initialising it at program start registers the step and reset
// hooks.
[[maybe_unused]] const bool kHooked2D = [] {
    Engine::AddHook(
        Phase::PhysicsStep, 1, [] { World2D::Get().Step(Time::fixedDeltaTime); }, "physics2d");
    Engine::AddHook(
        Phase::Reset, 1, [] { World2D::Get().Clear(); }, "physics2d");
    return true;
}();
}  // namespace

}  // namespace physics

using physics::World2D;

// Serials rise with creation, so a lower one means an older collider; pair order and query order
// rest on this.
Collider2D::Collider2D() : serial_(++physics::ColliderSerial()) {}

// Takes the nearest body whether or not it is enabled, unlike the cached body used for contacts.
Rigidbody2D* Collider2D::attachedRigidbody() const {
    for (Transform* t = transform(); t; t = t->parent())
        if (auto* rb = t->gameObject()->GetComponent<Rigidbody2D>()) return rb;
    return nullptr;
}

bool Collider2D::OverlapPoint(const glm::vec2& worldPoint) const {
    physics::Shape2D s;
    // The object is checked first because building the shape reads its transform. No registration
    // is needed, so this works on a disabled collider too.
    return gameObject() && physics::Build(*this, s) && physics::Contains2D(s, worldPoint);
}

void Collider2D::OnEnable() {
    World2D::Get().Register(this);
}
void Collider2D::OnDisable() {
    World2D::Get().Unregister(this, false);
}
void Collider2D::OnDestroy() {
    World2D::Get().Forget(this, false);
}

Collider2D::~Collider2D() {
    // Covers a collider that still holds a slot at this point. It is quiet so that no behaviour is
    // handed an object being torn down.
    if (proxy_ >= 0) World2D::Get().Forget(this, true);
}

void Collider2D::Reflect(TypeInfo<Collider2D>& t) {
    t.field("offset", &Collider2D::offset).field("isTrigger", &Collider2D::isTrigger);
}

void BoxCollider2D::Reflect(TypeInfo<BoxCollider2D>& t) {
    t.base<Collider2D>().field("size", &BoxCollider2D::size);
}

void CircleCollider2D::Reflect(TypeInfo<CircleCollider2D>& t) {
    t.base<Collider2D>().field("radius", &CircleCollider2D::radius);
}

void Rigidbody2D::MovePosition(const glm::vec2& position) {
    // Non-finite targets are ignored and leave an earlier one standing. The move happens in the
    // next Step, and the last call before it wins.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    target_ = position;
    hasTarget_ = true;
}

void Rigidbody2D::OnEnable() {
    World2D::Get().AddBody(this);
}
void Rigidbody2D::OnDisable() {
    World2D::Get().RemoveBody(this);
    // Without this, a target set before disabling would make the body jump when it is enabled
    // again.
    hasTarget_ = false;
}

void Rigidbody2D::Reflect(TypeInfo<Rigidbody2D>& t) {
    t.field("bodyType", &Rigidbody2D::bodyType)
        .field("gravityScale", &Rigidbody2D::gravityScale)
        .field("freezeRotation", &Rigidbody2D::freezeRotation)
        .field("velocity", &Rigidbody2D::velocity);
}

Transform* Collision2D::transform() const {
    return gameObject ? gameObject->transform() : nullptr;
}

glm::vec2 Physics2D::gravity() {
    return World2D::Get().gravity_;
}
void Physics2D::SetGravity(const glm::vec2& g) {
    World2D::Get().gravity_ = g;
}

std::vector<Collider2D*> Physics2D::OverlapPointAll(const glm::vec2& point, int layerMask) {
    World2D& w = World2D::Get();
    auto found =
        w.Current(layerMask, [&point](const physics::Shape2D& s) { return physics::Contains2D(s, point); });
    struct Entry {
        int order;
        float z;
        std::uint64_t serial;
        Collider2D* c;
    };
    std::vector<Entry> e;
    e.reserve(found.size());
    for (const auto& [p, s] : found)
        e.push_back({w.drawOrder ? w.drawOrder(*p->object) : 0, s.z, p->serial, p->collider});
    std::sort(e.begin(), e.end(), [](const Entry& a, const Entry& b) {
        // Front to back: higher draw order, then smaller z, then the newer collider. At equal
        // order, z = -2 comes before z = 1.
        if (a.order != b.order) return a.order > b.order;
        if (a.z != b.z) return a.z < b.z;
        return a.serial > b.serial;
    });
    std::vector<Collider2D*> out;
    out.reserve(e.size());
    for (const Entry& x : e) out.push_back(x.c);
    return out;
}

Collider2D* Physics2D::OverlapPoint(const glm::vec2& point, int layerMask) {
    auto all = OverlapPointAll(point, layerMask);
    return all.empty() ? nullptr : all.front();
}

std::vector<Collider2D*> Physics2D::OverlapCircleAll(const glm::vec2& center, float radius, int layerMask) {
    physics::Shape2D q;
    q.circle = true;
    q.c = center;
    q.r = radius;
    std::vector<Collider2D*> out;
    // The negated test also rejects a NaN radius. A radius of 0 is allowed and tests the centre
    // point.
    if (!(radius >= 0.f) || !std::isfinite(center.x) || !std::isfinite(center.y)) return out;
    auto found = World2D::Get().Current(layerMask,
                                        [&q](const physics::Shape2D& s) { return physics::Overlap2D(q, s); });
    // The candidates come in slot order, which depends on reuse, so they are sorted by age to give
    // a stable result.
    std::sort(found.begin(), found.end(),
              [](const auto& a, const auto& b) { return a.first->serial < b.first->serial; });
    for (const auto& f : found) out.push_back(f.first->collider);
    return out;
}

void Physics2D::SetDrawOrderSource(DrawOrderSource source) {
    World2D::Get().drawOrder = std::move(source);
}

void Physics2D::IgnoreCollision(Collider2D* a, Collider2D* b, bool ignore) {
    World2D::Get().Ignore(a, b, ignore);
}

ENGINE_COMPONENT(BoxCollider2D);
ENGINE_COMPONENT(CircleCollider2D);
ENGINE_COMPONENT(Rigidbody2D);

}  // namespace engine
