#pragma once
// The 3D physics world: registered colliders in slots, the grid over them, bodies,
// contact pairs and the event queue. One world; cleared on Engine::Reset.
//
// Colliders get a registration number when they first enter the world (kept while
// disabled), which orders OverlapSphere results and breaks ties. Their slots are laid
// out by grid cell, so that queries read neighbours from neighbouring memory.
#include <cstdint>
#include <glm/glm.hpp>
#include <optional>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "platform/physics/CharacterController.h"
#include "platform/physics/Geometry.h"
#include "platform/physics/Grid.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"
#include "platform/physics/Shape.h"

namespace engine::physics {

// Creation order of colliders, 2D volumes included; starts over on every reset so runs repeat.
std::uint64_t& ColliderSerial();

// What a proxy's shape was last built from: the collider's settings, then the local
// position, rotation and scale of its transform and of each parent. The same numbers
// give the same shape, so thousands of colliders that stand still are not rebuilt at
// every step. Deeper hierarchies than fit are rebuilt every time.
struct ShapeInputs {
    static constexpr int kLevels = 5;
    static constexpr int kSize = Collider::kMaxShapeSettings + 10 * kLevels;
    float values[kSize];
    int count = 0;  // 0: nothing recorded, rebuild at the next sync
};

struct Proxy {
    Collider* collider = nullptr;  // nullptr: a free slot
    CharacterController* controller = nullptr;
    Rigidbody* body = nullptr;  // the attached, enabled body
    SceneObject* object = nullptr;
    std::uint64_t serial = 0;
    std::uint32_t seq = 0;  // registration order (the order of overlap results)
    Shape shape;
    int layerBit = 1;
    bool registered = false;  // enabled and active
    bool hasShape = false;    // registered with a usable shape: in the grid
    bool trigger = false;
    bool blocks = true;    // seen by queries, bodies and controllers
    bool watched = false;  // static: synced only when its transforms or settings change
    int movingIndex = -1;  // in World::moving_ while registered and not static
    ShapeInputs inputs;

    [[nodiscard]] bool bodyLike() const { return body != nullptr || controller != nullptr; }
};

class World {
  public:
    static World& Get();

    void Clear();

    // Collider life.
    void Register(Collider* c);
    // Leaves the world; its trigger contacts end with OnTriggerExit unless `quiet`.
    void Unregister(Collider* c, bool quiet = false);
    void Forget(Collider* c, bool quiet = false);  // destroyed
    void BodyChanged();                            // a Rigidbody was enabled or disabled
    void AddBody(Rigidbody* b);
    void RemoveBody(Rigidbody* b);

    // Re-reads every pose from the transforms (Physics::SyncTransforms).
    void SyncAll();
    // What a step reads: every body and controller, and the static colliders whose
    // transforms or settings changed since the last step.
    void SyncChanged();
    // A collider's settings changed (see Collider::SettingsChanged).
    void SettingsChanged(Collider* c);
    // Retunes the grid and lays the slots out again if much has changed (not while
    // contacts are being told).
    void Tidy() {
        if (dispatching_) return;
        grid_.Retune();
        Compact();
    }
    void SyncProxy(int slot);
    void SyncBodyColliders(const Rigidbody* b);

    void Step(float dt);

    // Queries.
    bool Raycast(const glm::vec3& origin, const glm::vec3& dir, float maxDist, int mask,
                 QueryTriggerInteraction q, RaycastHit* hit) const;
    std::vector<RaycastHit> RaycastAll(const glm::vec3& origin, const glm::vec3& dir, float maxDist, int mask,
                                       QueryTriggerInteraction q) const;
    bool SphereCast(const glm::vec3& origin, float radius, const glm::vec3& dir, float maxDist, int mask,
                    QueryTriggerInteraction q, RaycastHit* hit) const;
    int OverlapSphere(const glm::vec3& center, float radius, int mask, QueryTriggerInteraction q,
                      std::vector<Collider*>* out) const;

    void Ignore(Collider* a, Collider* b, bool ignore);
    [[nodiscard]] bool Ignored(const Collider* a, const Collider* b) const;

    struct ControllerHit {
        Collider* collider;
        glm::vec3 point, normal;
        float moveLength;
    };
    CollisionFlags MoveController(CharacterController& cc, const glm::vec3& motion,
                                  std::vector<ControllerHit>& hits);

    [[nodiscard]] const Proxy* ProxyOf(const Collider* c) const;
    [[nodiscard]] TerrainCollider* ActiveTerrain() const;
    [[nodiscard]] glm::vec3 gravity() const { return gravity_; }
    void SetGravity(const glm::vec3& g) { gravity_ = g; }

  private:
    World();

    enum class EventKind : std::uint8_t { TriggerEnter, TriggerStay, TriggerExit, CollisionEnter };
    struct Event {
        EventKind kind{};
        InstanceId a = 0, b = 0;                // colliders
        Collider *pa = nullptr, *pb = nullptr;  // the same, valid while the ids still name them
        bool aLeaving = false;                  // a is going away: its object is told only if still active
        bool bLeaving = false;
        glm::vec3 point{0.f}, normal{0.f};  // collisions: normal from b towards a
        glm::vec3 relVelocity{0.f};         // a's velocity minus b's
        bool cancelled = false;
    };
    struct Pair {
        std::uint64_t key;  // lower serial in the high half
        int a, b;           // slots, a with the lower serial
        glm::vec3 point{0.f}, normal{0.f};
        friend bool operator<(const Pair& x, const Pair& y) { return x.key < y.key; }
    };

    static std::uint64_t PairKey(const Proxy& x, const Proxy& y);
    [[nodiscard]] Event MakeEvent(EventKind kind, int a, int b) const;
    [[nodiscard]] bool Accept(const Proxy& p, int mask, QueryTriggerInteraction q) const;
    [[nodiscard]] bool IgnoredSlots(int a, int b) const;
    Rigidbody* FindBody(const Collider* c) const;
    void BodyMoved(Transform* root);
    // Files the slot as static (watched through its transforms) or moving, as it is now.
    void Classify(int slot);
    void RefreshBodies();
    // Calls f(slot) for every registered collider on `root` or below it.
    template <class F>
    void ForCollidersUnder(Transform* root, F&& f);
    void Compact();
    void Reorder();
    void IntegrateBodies(float dt);
    void FindTriggerPairs(std::vector<Pair>& out);
    void FindCollisionPairs(std::vector<Pair>& out);
    void DiffTriggers(std::vector<Pair>& now);
    void DiffCollisions(std::vector<Pair>& now);
    void DropPairsOf(int slot, bool quiet);
    bool CancelPendingEnter(InstanceId a, InstanceId b);
    void Dispatch();
    void Deliver(const Event& e);
    template <class F>
    void ForCandidates(const glm::vec3& lo, const glm::vec3& hi, F&& f) const;
    [[nodiscard]] std::uint32_t NextStamp() const;

    // What the overlap query reads of each slot, packed two to a cache line so a big
    // query stays in cache.
    struct alignas(32) Hot {
        static constexpr std::uint32_t kShape = 1, kTrigger = 2, kBlocks = 4, kSphere = 8, kBox = 16,
                                       kBody = 32, kKinematic = 64, kBodyLike = 128;
        glm::vec3 lo{0.f};
        std::uint32_t seq = 0;
        glm::vec3 hi{0.f};
        std::uint32_t bits = 0;  // flags in the low byte, the layer from bit 8
    };
    struct BoxHot {
        glm::vec3 center{0.f}, half{0.f};
        glm::mat3 axes{1.f};
    };

    std::vector<Proxy> proxies_;
    std::vector<Hot> hot_;                  // by slot, beside proxies_
    std::vector<BoxHot> boxHot_;            // by slot, for boxes
    std::vector<int> bySeq_;                // slot of each registration number, -1 once destroyed
    std::vector<Collider*> colliderBySeq_;  // the same, for handing out query results
    int seqHoles_ = 0;
    int unordered_ = 0;  // slots added since the last reorder
    int churn_ = 0;      // grid cell changes since the last reorder
    int holes_ = 0;
    Grid grid_;
    std::vector<Rigidbody*> bodies_;
    std::vector<std::vector<int>> bodySlots_;  // by body slot: the colliders moving with it
    std::vector<TerrainCollider*> terrains_;   // in the order they were enabled
    bool bodiesDirty_ = false;
    std::vector<Ref<Transform>> bodyRoots_;  // objects whose body came or went since the last step
    std::vector<Transform*> scratchTransforms_;
    std::vector<int> moving_;  // slots of registered bodies and controllers
    bool movingUnsorted_ = false;
    std::vector<InstanceId> settingsChanged_;          // colliders to sync at the next step
    std::vector<Transform*> moved_;                    // scratch of SyncChanged
    std::vector<Pair> triggerPairs_, collisionPairs_;  // sorted by key
    std::vector<int> standingTriggers_;                // scratch of FindTriggerPairs
    std::vector<Event> queue_;
    bool dispatching_ = false;
    std::size_t dispatchNext_ = 0;               // first queued event not yet delivered
    std::unordered_set<std::uint64_t> ignored_;  // by serials
    std::unordered_map<std::uint64_t, std::vector<std::uint64_t>> ignoredBy_;
    glm::vec3 gravity_{0.f, -9.81f, 0.f};

    // Per-query scratch (queries are const to callers but reuse these).
    mutable std::vector<std::uint32_t> stamp_;
    mutable std::uint32_t stampNow_ = 0;
    mutable std::vector<std::uint64_t> bits_;
    mutable std::vector<std::uint32_t> hitSeqs_;  // OverlapSphere's hits, in the order found
    mutable std::vector<int> scratch_;
};

}  // namespace engine::physics
