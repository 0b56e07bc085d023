// Physics against Bullet 3.24 on the same scenes, in the same run. Each pair checks that
// both give the same results before it times anything.
//   Overlap/<colliders>/<radius>:  64 sphere queries among spheres and turned boxes.
//   Controllers:                   1,000 controllers walking 600 steps over hills.
//   Triggers:                      2,000 moving bodies and 500 trigger volumes, 250 steps.
#include <benchmark/benchmark.h>
#include <btBulletCollisionCommon.h>
#include <btBulletDynamicsCommon.h>

#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>
#include <BulletDynamics/Character/btKinematicCharacterController.h>
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/physics/CharacterController.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Heightfield.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Rigidbody.h"

using namespace engine;

namespace {

// One physics step in seconds, 50 steps to the second; both engines are stepped by it.
constexpr float kDt = 0.02f;

// Both sides read their scene from this generator, so they get identical input.
struct Rng {
    std::uint64_t s;
    float Next() {
        s = s * 6364136223846793005ull + 1442695040888963407ull;
        // The shift leaves the top 24 bits of the state, which a float holds exactly. The largest
        // result is 0xFFFFFF / 0x1000000, just under 1, so 1 itself is never returned.
        return static_cast<float>((s >> 40) & 0xFFFFFF) / static_cast<float>(0x1000000);
    }
    float Range(float a, float b) { return a + (b - a) * Next(); }
};

btVector3 Bt(const glm::vec3& v) {
    return {v.x, v.y, v.z};
}

// Which scene the engine holds now: the overlap scenes by collider count, or one below.
int g_scene = 0;
// Negative, so they can't be mistaken for an overlap scene, whose number is its collider count.
constexpr int kControllerScene = -1, kTriggerScene = -2;

// Starts the engine over for a new scene (once per scene, not per iteration).
void FreshEngine(int scene) {
    Log::SetLevel(LogLevel::Warning);
    Engine::Reset(1);
    // The reset drops the engine objects of the previous scene. The cached worlds below compare
    // this number with their own to learn whether their engine side still stands.
    g_scene = scene;
}

// --- OverlapSphere -----------------------------------------------------------------------------

struct Item {
    bool box;
    glm::vec3 pos;
    float r;         // sphere
    glm::vec3 half;  // box
    float yaw;       // box, radians about y
};

constexpr float kArea = 1000.f;

std::vector<Item> MakeItems(int n) {
    // The seed comes from the count, so each count has its own layout and asking again for the
    // same count gives the same items.
    Rng rng{static_cast<std::uint64_t>(n) * 7919u};
    std::vector<Item> v(static_cast<std::size_t>(n));
    for (Item& it : v) {
        // About 40% are boxes. Every field is drawn for both kinds, so each item uses nine random
        // numbers whichever kind it turns out to be.
        it.box = rng.Next() < 0.4f;
        it.pos = {rng.Range(0, kArea), rng.Range(0, 20), rng.Range(0, kArea)};
        it.r = rng.Range(0.3f, 1.5f);
        it.half = {rng.Range(0.25f, 1.5f), rng.Range(0.25f, 1.5f), rng.Range(0.25f, 1.5f)};
        it.yaw = rng.Range(0, 6.2831853f);
    }
    return v;
}

// Rotation about y, given to glm column by column. A quarter turn (c = 0, s = 1) takes +x to (0,
// 0, -1) and +z to (1, 0, 0). The engine's boxes, the bounds and the exact test all use this one
// matrix, so they agree on the direction of the turn.
glm::mat3 Yaw(float a) {
    float c = std::cos(a), s = std::sin(a);
    return glm::mat3(glm::vec3(c, 0, -s), glm::vec3(0, 1, 0), glm::vec3(s, 0, c));
}

// The axis-aligned bounds given to Bullet's tree. They must enclose the shape entirely: an item
// whose bounds are too small would not come up as a candidate, and the results would differ.
void ItemBounds(const Item& it, glm::vec3& lo, glm::vec3& hi) {
    if (!it.box) {
        lo = it.pos - it.r;
        hi = it.pos + it.r;
        return;
    }
    glm::mat3 m = Yaw(it.yaw);
    // Each world axis sums the box's three half sizes, weighted by how far each turned side points
    // along it. With half sizes of 1 and a turn of 45 degrees, x and z reach 0.707 + 0.707 = 1.414
    // and y stays 1.
    glm::vec3 e = glm::abs(m[0]) * it.half.x + glm::abs(m[1]) * it.half.y + glm::abs(m[2]) * it.half.z;
    lo = it.pos - e;
    hi = it.pos + e;
}

// The exact test applied to Bullet's candidates (touching counts, as in ours).
bool Touches(const Item& it, const glm::vec3& c, float r) {
    if (!it.box) {
        glm::vec3 d = it.pos - c;
        float rr = r + it.r;
        // Compares squares to avoid the root; the equality is what lets touching count.
        return glm::dot(d, d) <= rr * rr;
    }
    glm::mat3 m = Yaw(it.yaw);
    // The transpose of a rotation is its inverse, so this puts the query centre in the box's own
    // frame, where the box is axis-aligned about the origin.
    glm::vec3 l = glm::transpose(m) * (c - it.pos);
    // How far the centre lies outside the box on each axis, 0 where it is within. For half sizes
    // of 1 and a centre at (3, 0, 0.5) this is (2, 0, 0), so a query of radius 2 just touches.
    glm::vec3 d = glm::max(glm::abs(l) - it.half, glm::vec3(0.f));
    return glm::dot(d, d) <= r * r;
}

std::vector<glm::vec3> QueryCentres() {
    Rng rng{42};
    std::vector<glm::vec3> v(64);
    // The margin of 120 is wider than the largest query radius, 118, so no query sphere reaches
    // past the sides of the field in x or z.
    for (glm::vec3& c : v) c = {rng.Range(120, kArea - 120), rng.Range(0, 20), rng.Range(120, kArea - 120)};
    return v;
}

// Bullet's broadphase does not own the proxies made on it: they go before it does.
struct BulletBroadphase {
    btDbvtBroadphase tree;
    std::vector<btBroadphaseProxy*> proxies;
    ~BulletBroadphase() {
        for (btBroadphaseProxy* p : proxies) tree.destroyProxy(p, nullptr);
    }
};

// One overlap scene held twice: as engine colliders, found through index, and as proxies in
// Bullet's tree. Both name an item by its position in items, which is what makes the answers
// comparable.
struct OverlapWorlds {
    int n = 0;
    std::vector<Item> items;
    std::unordered_map<const Collider*, int> index;
    // Held by pointer, so that a whole OverlapWorlds can be moved over the old one without copying
    // Bullet's tree.
    std::unique_ptr<BulletBroadphase> bullet;
};

OverlapWorlds& Overlap(int n) {
    static OverlapWorlds w;
    if (w.n == n && g_scene == n) return w;
    FreshEngine(n);
    // Lets go of the old index, whose collider pointers died with the reset, and frees the old
    // Bullet tree.
    w = OverlapWorlds{};
    w.n = n;
    w.items = MakeItems(n);
    w.bullet = std::make_unique<BulletBroadphase>();
    for (int i = 0; i < n; ++i) {
        const Item& it = w.items[static_cast<std::size_t>(i)];
        SceneObject* o = Scene::Active().CreateObject("c");
        o->transform()->SetLocalPosition(it.pos);
        Collider* c;
        if (it.box) {
            o->transform()->SetLocalRotation(glm::quat_cast(Yaw(it.yaw)));
            auto* b = o->AddComponent<BoxCollider>();
            // The collider takes full side lengths, the item holds half of them.
            b->size = it.half * 2.f;
            c = b;
        } else {
            auto* s = o->AddComponent<SphereCollider>();
            s->radius = it.r;
            c = s;
        }
        w.index[c] = i;
        glm::vec3 lo, hi;
        ItemBounds(it, lo, hi);
        // The item's number travels in the proxy's client pointer, one higher so that item 0 is
        // not a null pointer; BulletSphereQuery takes the one off again.
        w.bullet->proxies.push_back(w.bullet->tree.createProxy(
            Bt(lo), Bt(hi), it.box ? BOX_SHAPE_PROXYTYPE : SPHERE_SHAPE_PROXYTYPE,
            reinterpret_cast<void*>(static_cast<std::intptr_t>(i + 1)), 1, -1, nullptr));
    }
    // Called once every object is placed and sized, ahead of the first query.
    Physics::SyncTransforms();
    // Rebuilds the tree as a whole after the insertions one by one, so the timed queries don't
    // depend on the order in which items were added.
    w.bullet->tree.optimize();
    return w;
}

// Bullet calls process for each proxy whose bounds meet the query box. That is only a candidate,
// so the exact test decides whether its number goes to out.
struct BulletSphereQuery : btBroadphaseAabbCallback {
    const std::vector<Item>* items;
    glm::vec3 c;
    float r;
    std::vector<int>* out;
    bool process(const btBroadphaseProxy* p) override {
        int i = static_cast<int>(reinterpret_cast<std::intptr_t>(p->m_clientObject)) - 1;
        if (Touches((*items)[static_cast<std::size_t>(i)], c, r)) out->push_back(i);
        return true;
    }
};

// The box from c - r to c + r encloses the query sphere; items that lie only in its corners are
// dropped by Touches. Clearing out keeps its memory, so a caller that passes the same vector again
// seldom allocates.
void BulletOverlap(OverlapWorlds& w, const glm::vec3& c, float r, std::vector<int>& out) {
    out.clear();
    BulletSphereQuery q;
    q.items = &w.items;
    q.c = c;
    q.r = r;
    q.out = &out;
    w.bullet->tree.aabbTest(Bt(c - r), Bt(c + r), q);
}

// Runs all 64 queries on both sides and compares the sets of item numbers. On success hits is the
// total over all queries; on the first difference it returns early and hits covers only the
// queries before it.
bool OverlapResultsAgree(OverlapWorlds& w, float r, std::size_t& hits) {
    std::vector<Collider*> ours;
    std::vector<int> theirs, mine;
    hits = 0;
    for (const glm::vec3& c : QueryCentres()) {
        Physics::OverlapSphere(c, r, ours);
        mine.clear();
        for (Collider* col : ours) mine.push_back(w.index.at(col));
        BulletOverlap(w, c, r, theirs);
        // The two trees report in orders of their own, so the lists are sorted before they are
        // compared.
        std::sort(mine.begin(), mine.end());
        std::sort(theirs.begin(), theirs.end());
        if (mine != theirs) return false;
        hits += mine.size();
    }
    return true;
}

// The check runs before the timed loop, so its cost is not counted, and it also supplies the hit
// count for the report. A difference ends the benchmark without a timing.
void BM_Overlap_Wildkin(benchmark::State& state) {
    OverlapWorlds& w = Overlap(static_cast<int>(state.range(0)));
    const float r = static_cast<float>(state.range(1));
    std::size_t hits = 0;
    if (!OverlapResultsAgree(w, r, hits)) {
        state.SkipWithError("results differ from Bullet's");
        return;
    }
    const auto centres = QueryCentres();
    // One vector serves all queries, as on Bullet's side, so neither pays for a new one each time.
    std::vector<Collider*> out;
    for (auto _ : state) {
        for (const glm::vec3& c : centres) {
            Physics::OverlapSphere(c, r, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["hits_per_query"] = static_cast<double>(hits) / static_cast<double>(centres.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(centres.size()));
}

// Times BulletOverlap on the same centres and radius: the tree walk together with the exact test,
// since the engine's query also returns exact hits.
void BM_Overlap_Bullet(benchmark::State& state) {
    OverlapWorlds& w = Overlap(static_cast<int>(state.range(0)));
    const float r = static_cast<float>(state.range(1));
    std::size_t hits = 0;
    if (!OverlapResultsAgree(w, r, hits)) {
        state.SkipWithError("results differ from Bullet's");
        return;
    }
    const auto centres = QueryCentres();
    std::vector<int> out;
    for (auto _ : state) {
        for (const glm::vec3& c : centres) {
            BulletOverlap(w, c, r, out);
            benchmark::DoNotOptimize(out.data());
        }
    }
    state.counters["hits_per_query"] = static_cast<double>(hits) / static_cast<double>(centres.size());
    state.SetItemsProcessed(state.iterations() * static_cast<std::int64_t>(centres.size()));
}

void OverlapArgs(benchmark::internal::Benchmark* b) {
    // Six cases for each engine. The radius is the inner loop, so both radii of one count run in
    // succession and share the scene that Overlap keeps.
    for (int n : {1000, 5000, 20000})
        for (int r : {15, 118}) b->Args({n, r});
}
BENCHMARK(BM_Overlap_Wildkin)->Apply(OverlapArgs)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_Overlap_Bullet)->Apply(OverlapArgs)->Unit(benchmark::kMicrosecond);

// --- Character controllers over a heightfield ----------------------------------------------------

constexpr int kTerrainRes = 257;
constexpr float kTerrainSize = 512.f, kTerrainHeight = 20.f;
// 600 steps of 0.02 s are 12 s, at 4 m/s a walk of 48 m.
constexpr int kWalkers = 1000, kWalkSteps = 600;
constexpr float kWalkSpeed = 4.f;

struct Walk {
    glm::vec3 start;  // capsule centre
    glm::vec3 dir;
};

std::vector<Walk> MakeWalks(const physics::Heightfield& hf) {
    std::vector<Walk> v;
    for (int i = 0; i < kWalkers; ++i) {
        // A grid 32 wide at 12 m spacing, from 64 to 436 on both axes. After 48 m a walker is
        // still between 16 and 484, inside the terrain's 512.
        float x = 64.f + static_cast<float>(i % 32) * 12.f, z = 64.f + static_cast<float>(i / 32) * 12.f;
        // Each walker is turned 2.4 radians from the one before, so the directions spread around
        // the circle.
        float a = static_cast<float>(i) * 2.3999632f;
        // The capsule's centre is 1 m above its foot; the extra 0.02 starts it just clear of the
        // ground.
        v.push_back({{x, hf.Height(x, z) + 1.02f, z}, {std::cos(a), 0.f, std::sin(a)}});
    }
    return v;
}

// The Bullet side is built once and survives engine resets; ours points at engine objects and is
// filled again after each reset. Members are destroyed in reverse order, so the world goes before
// the solver, broadphase and dispatcher it was given pointers to. Keep that order when adding
// members.
struct ControllerWorlds {
    bool built = false;
    std::vector<float> normalised;
    physics::Heightfield hf;
    std::vector<Walk> walks;
    std::vector<CharacterController*> ours;
    // Bullet: a dynamics world with the controllers as actions.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btGhostPairCallback> ghostCallback;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;
    std::unique_ptr<btHeightfieldTerrainShape> terrainShape;
    std::unique_ptr<btCollisionObject> terrain;
    std::unique_ptr<btCapsuleShape> capsule;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btKinematicCharacterController>> kccs;
    // -1 until the check has run, then 1 for agreement or 0 for a difference.
    int agree = -1;  // the check's answer, once made
    double worstApart = 0.0;

    // Bullet's world must let go of its objects before they are freed.
    ~ControllerWorlds() {
        // Nothing was ever added if the scene was never built.
        if (!world) return;
        for (auto& k : kccs) world->removeAction(k.get());
        for (auto& g : ghosts) world->removeCollisionObject(g.get());
        world->removeCollisionObject(terrain.get());
    }
};

// Three cases: everything is still there and is returned; the engine was reset for another scene,
// and only its side is made again; or it is the first call, and both sides are built from the same
// height samples.
ControllerWorlds& Controllers() {
    static ControllerWorlds w;
    if (w.built && g_scene == kControllerScene) return w;
    FreshEngine(kControllerScene);
    if (!w.built) {
        w.normalised = physics::NoiseHeights(kTerrainRes, kTerrainSize, kTerrainSize, 5, 3, 0.008f, 0.45f);
        w.hf.SetSamples(kTerrainRes, kTerrainSize, kTerrainHeight, kTerrainSize, w.normalised);
        // Must follow SetSamples, as each walker's start height is read from the terrain.
        w.walks = MakeWalks(w.hf);

        w.config = std::make_unique<btDefaultCollisionConfiguration>();
        w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
        w.broadphase = std::make_unique<btDbvtBroadphase>();
        w.ghostCallback = std::make_unique<btGhostPairCallback>();
        // Ghost objects get their own lists of overlapping pairs only through this callback.
        // Without it the lists stay empty and the character controllers find no ground under them.
        w.broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(w.ghostCallback.get());
        w.solver = std::make_unique<btSequentialImpulseConstraintSolver>();
        w.world = std::make_unique<btDiscreteDynamicsWorld>(w.dispatcher.get(), w.broadphase.get(),
                                                            w.solver.get(), w.config.get());
        w.world->setGravity(btVector3(0, -9.81f, 0));
        // Bullet keeps the pointer and does not copy the samples, so w.hf must outlive the shape
        // and must not be given new samples while it is in use. Heights run from 0 to 20 with y
        // (axis 1) up.
        w.terrainShape = std::make_unique<btHeightfieldTerrainShape>(kTerrainRes, kTerrainRes, w.hf.h.data(),
                                                                     0.f, kTerrainHeight, 1, false);
        // 257 samples span 256 cells, so 512 m gives cells of 2 m. Only x and z are scaled by it.
        float cell = kTerrainSize / static_cast<float>(kTerrainRes - 1);
        w.terrainShape->setLocalScaling(btVector3(cell, 1.f, cell));
        w.terrain = std::make_unique<btCollisionObject>();
        w.terrain->setCollisionShape(w.terrainShape.get());
        btTransform tt;
        tt.setIdentity();
        // Bullet centres a heightfield on its bounds.
        tt.setOrigin(btVector3(kTerrainSize * 0.5f, kTerrainHeight * 0.5f, kTerrainSize * 0.5f));
        w.terrain->setWorldTransform(tt);
        w.world->addCollisionObject(w.terrain.get(), btBroadphaseProxy::StaticFilter,
                                    btBroadphaseProxy::AllFilter ^ btBroadphaseProxy::StaticFilter);
        // Radius 0.5 and 1.0 between the centres of the caps, so 2 m tall in all. One shape serves
        // all walkers.
        w.capsule = std::make_unique<btCapsuleShape>(0.5f, 1.0f);
        for (const Walk& wk : w.walks) {
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            btTransform t;
            t.setIdentity();
            t.setOrigin(Bt(wk.start));
            ghost->setWorldTransform(t);
            ghost->setCollisionShape(w.capsule.get());
            ghost->setCollisionFlags(btCollisionObject::CF_CHARACTER_OBJECT);
            // Climbs steps of up to 0.3 m, with y as its up direction.
            auto kcc = std::make_unique<btKinematicCharacterController>(ghost.get(), w.capsule.get(), 0.3f,
                                                                        btVector3(0, 1, 0));
            kcc->setGravity(btVector3(0, -9.81f, 0));
            kcc->setMaxSlope(glm::radians(45.f));
            // Controllers pass through each other, as Bullet's own demo filters them.
            w.world->addCollisionObject(ghost.get(), btBroadphaseProxy::CharacterFilter,
                                        btBroadphaseProxy::StaticFilter | btBroadphaseProxy::DefaultFilter);
            // As an action, the controller is moved by the world's own stepSimulation; WalkBullet
            // only sets its direction.
            w.world->addAction(kcc.get());
            // The world holds plain pointers; moving the unique_ptr into the vector leaves the
            // object where it is, so they stay valid.
            w.ghosts.push_back(std::move(ghost));
            w.kccs.push_back(std::move(kcc));
        }
        w.built = true;
    }
    // Our side: the same heights and walkers.
    SceneObject* t = Scene::Active().CreateObject("Terrain");
    // Kept inactive until size, octaves and resolution are set. The heights are then put in
    // explicitly, the same samples that Bullet's terrain was made from.
    t->SetActive(false);
    auto* tc = t->AddComponent<TerrainCollider>();
    tc->terrain.size = {kTerrainSize, kTerrainHeight, kTerrainSize};
    tc->terrain.octaves = 0;
    tc->terrain.resolution = kTerrainRes;
    t->SetActive(true);
    tc->SetHeights(kTerrainRes, w.normalised);
    // The old pointers belong to objects the reset has removed.
    w.ours.clear();
    for (const Walk& wk : w.walks) {
        SceneObject* o = Scene::Active().CreateObject("Walker");
        o->transform()->SetLocalPosition(wk.start);
        auto* cc = o->AddComponent<CharacterController>();
        // The counterpart of the filter on Bullet's side: walkers are no obstacle to each other.
        cc->detectCollisions = false;
        w.ours.push_back(cc);
    }
    return w;
}

// Puts both sides back at the start, so that every walk begins alike. Needed before each run, as a
// walk leaves the walkers where it ended.
void ResetWalkers(ControllerWorlds& w) {
    for (std::size_t i = 0; i < w.walks.size(); ++i) {
        // The controller is off while its transform is set from outside and comes back on at the
        // new place.
        w.ours[i]->SetEnabled(false);
        w.ours[i]->transform()->SetLocalPosition(w.walks[i].start);
        w.ours[i]->SetEnabled(true);
        btTransform t;
        t.setIdentity();
        t.setOrigin(Bt(w.walks[i].start));
        w.ghosts[i]->setWorldTransform(t);
        // Clears the fall speed and the overlapping pairs left from the last walk; warp then sets
        // the position.
        w.kccs[i]->reset(w.world.get());
        w.kccs[i]->warp(Bt(w.walks[i].start));
    }
}

void WalkOurs(ControllerWorlds& w) {
    // The walk steps physics directly and not through Engine::Frame, so the frame time has to be
    // set by hand.
    Time::deltaTime = kDt;
    for (int s = 0; s < kWalkSteps; ++s) {
        // SimpleMove is given a velocity in metres per second, whereas Bullet's walk direction is
        // the distance for one step, 4 * 0.02 = 0.08 m. Hence the extra kDt in WalkBullet.
        for (std::size_t i = 0; i < w.ours.size(); ++i) w.ours[i]->SimpleMove(w.walks[i].dir * kWalkSpeed);
        Physics::Simulate(kDt);
    }
}

void WalkBullet(ControllerWorlds& w) {
    for (int s = 0; s < kWalkSteps; ++s) {
        for (std::size_t i = 0; i < w.kccs.size(); ++i)
            w.kccs[i]->setWalkDirection(Bt(w.walks[i].dir * kWalkSpeed * kDt));
        // With 0 substeps Bullet advances by exactly the time given, in one step, without saving
        // up or interpolating time.
        w.world->stepSimulation(kDt, 0, kDt);
    }
}

// Same end points: horizontally within a few centimetres per metre walked, and both on the ground.
bool WalksAgree(ControllerWorlds& w, double& worstApart) {
    ResetWalkers(w);
    WalkOurs(w);
    WalkBullet(w);
    // Grows to the largest distance seen; if a walker fails, it covers only those compared up to
    // then.
    worstApart = 0.0;
    for (std::size_t i = 0; i < w.walks.size(); ++i) {
        glm::vec3 a = w.ours[i]->transform()->position();
        btVector3 bb = w.ghosts[i]->getWorldTransform().getOrigin();
        glm::vec3 b(bb.x(), bb.y(), bb.z());
        float apart = glm::length(glm::vec2(a.x - b.x, a.z - b.z));
        worstApart = std::max(worstApart, static_cast<double>(apart));
        // Each end point is measured against the ground below itself, as the two may stand on
        // different spots of a slope.
        float groundA = w.hf.Height(a.x, a.z), groundB = w.hf.Height(b.x, b.z);
        // 0.05 * 4 * 0.02 * 600 = 2.4 m allowed after a walk of 48 m.
        if (apart > 0.05f * kWalkSpeed * kDt * kWalkSteps) return false;
        // Taking 1 m off the centre gives the foot of the capsule, which may be at most 0.2 m
        // above or below the terrain.
        if (std::abs(a.y - 1.f - groundA) > 0.2f || std::abs(b.y - 1.f - groundB) > 0.2f) return false;
    }
    return true;
}

// The walk takes Bullet half a minute, so both benchmarks share one check.
bool CheckWalks(ControllerWorlds& w, double& apart) {
    // The answer is kept in w, which outlives engine resets. That holds because every rebuild uses
    // the same heights and walkers.
    if (w.agree < 0) w.agree = WalksAgree(w, w.worstApart) ? 1 : 0;
    apart = w.worstApart;
    return w.agree == 1;
}

// Both sides walk the same checked scene; only the stepping differs.
void RunControllers(benchmark::State& state, bool ours) {
    ControllerWorlds& w = Controllers();
    double apart = 0.0;
    if (!CheckWalks(w, apart)) {
        state.SkipWithError("walks differ from Bullet's");
        return;
    }
    for (auto _ : state) {
        state.PauseTiming();
        // Done with the timer stopped: the check, or the iteration before, has left the walkers at
        // their end points.
        ResetWalkers(w);
        state.ResumeTiming();
        if (ours)
            WalkOurs(w);
        else
            WalkBullet(w);
    }
    state.counters["worst_apart_m"] = apart;
    // Counts one item for each walker and step, 600,000 an iteration.
    state.SetItemsProcessed(state.iterations() * kWalkers * kWalkSteps);
}

void BM_Controllers_Wildkin(benchmark::State& state) {
    RunControllers(state, true);
}
void BM_Controllers_Bullet(benchmark::State& state) {
    RunControllers(state, false);
}
BENCHMARK(BM_Controllers_Wildkin)->Unit(benchmark::kMillisecond)->Iterations(3);
// A single iteration, against three on our side, because of how long Bullet's walk takes.
BENCHMARK(BM_Controllers_Bullet)->Unit(benchmark::kMillisecond)->Iterations(1);

// --- Trigger contacts --------------------------------------------------------------------------------

constexpr int kBodies = 2000, kTriggers = 500, kTriggerSteps = 250;
constexpr float kField = 400.f;

struct Mover {
    glm::vec3 start, vel;
};
struct Zone {
    glm::vec3 pos;
    float r;
};

// step, +1 enter / -1 exit, trigger, body
using ContactEvent = std::tuple<int, int, int, int>;

// The input for both engines, made once; positions at a given step are worked out by MoverAt.
struct TriggerScene {
    std::vector<Mover> movers;
    std::vector<Zone> zones;
};

TriggerScene MakeTriggerScene() {
    Rng rng{2024};
    TriggerScene s;
    for (int i = 0; i < kTriggers; ++i)
        s.zones.push_back({{rng.Range(0, kField), 0, rng.Range(0, kField)}, rng.Range(2, 5)});
    for (int i = 0; i < kBodies; ++i) {
        // At 3 to 8 m/s a body moves 0.06 to 0.16 m a step, little against a zone's radius of 2 to
        // 5 m, so it is inside for a number of steps and cannot jump across the middle of a zone.
        float a = rng.Range(0, 6.2831853f), v = rng.Range(3, 8);
        s.movers.push_back({{rng.Range(0, kField), rng.Range(-1, 1), rng.Range(0, kField)},
                            {std::cos(a) * v, 0, std::sin(a) * v}});
    }
    return s;
}

// Works the position out from the step number alone, without adding up earlier moves. Both engines
// thus see exactly the same positions, and a run can start at any step.
glm::vec3 MoverAt(const Mover& m, int step) {
    glm::vec3 p = m.start + m.vel * (kDt * static_cast<float>(step));
    p.x = std::fmod(p.x, kField);
    p.z = std::fmod(p.z, kField);
    // fmod keeps the sign of its input: -3 stays -3 and becomes 397 here, so a body leaving one
    // side of the field comes back on the other.
    if (p.x < 0) p.x += kField;
    if (p.z < 0) p.z += kField;
    return p;
}

// Set only while a run is being recorded; when it is null the handlers drop what they are told.
std::vector<ContactEvent>* g_events = nullptr;
// Set before each Simulate, so the handlers can stamp their events with the step.
int g_step = 0;

// Writes down the trigger's enters and exits, as a game handler would react to them.
class ZoneRecorder : public Behaviour {
  public:
    int index = 0;
    const std::unordered_map<const Collider*, int>* bodies = nullptr;
    void OnTriggerEnter(Collider* other) override {
        // Throws if other is not one of the registered bodies, so a zone must never be told of
        // anything else.
        if (g_events) g_events->emplace_back(g_step, 1, index, bodies->at(other));
    }
    void OnTriggerExit(Collider* other) override {
        if (g_events) g_events->emplace_back(g_step, -1, index, bodies->at(other));
    }
};

// As with the controllers, the Bullet side is built once, while ours and bodyIndex are refilled
// for each new engine scene. The shapes are declared before the objects using them and so are
// destroyed after them.
struct TriggerWorlds {
    bool built = false;
    TriggerScene scene;
    std::vector<Transform*> ours;
    std::unordered_map<const Collider*, int> bodyIndex;
    // Bullet: a collision world of kinematic spheres and ghost triggers.
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btGhostPairCallback> ghostCallback;
    std::unique_ptr<btCollisionWorld> world;
    std::unique_ptr<btSphereShape> bodyShape;
    std::vector<std::unique_ptr<btSphereShape>> zoneShapes;
    std::vector<std::unique_ptr<btPairCachingGhostObject>> ghosts;
    std::vector<std::unique_ptr<btCollisionObject>> bodies;
    // What each zone touched at the last step run. The next step is compared with it to find
    // enters and exits, so it must be emptied before a run that starts afresh.
    std::vector<std::vector<int>> touching;  // per ghost, sorted body indices
    btManifoldArray manifolds;

    ~TriggerWorlds() {
        // Objects are declared after the world and are freed first, so they have to be taken out
        // of it here.
        if (!world) return;
        for (auto& g : ghosts) world->removeCollisionObject(g.get());
        for (auto& b : bodies) world->removeCollisionObject(b.get());
    }
};

TriggerWorlds& Triggers() {
    // Always fresh: the check compares both worlds from their first step.
    static TriggerWorlds w;
    FreshEngine(kTriggerScene);
    if (!w.built) {
        w.scene = MakeTriggerScene();
        w.config = std::make_unique<btDefaultCollisionConfiguration>();
        w.dispatcher = std::make_unique<btCollisionDispatcher>(w.config.get());
        w.broadphase = std::make_unique<btDbvtBroadphase>();
        w.ghostCallback = std::make_unique<btGhostPairCallback>();
        // Needed here too: RunBulletTriggers reads its candidates from the pair lists of the
        // ghosts.
        w.broadphase->getOverlappingPairCache()->setInternalGhostPairCallback(w.ghostCallback.get());
        w.world = std::make_unique<btCollisionWorld>(w.dispatcher.get(), w.broadphase.get(), w.config.get());
        w.bodyShape = std::make_unique<btSphereShape>(0.5f);
        for (int i = 0; i < kTriggers; ++i) {
            const Zone& z = w.scene.zones[static_cast<std::size_t>(i)];
            auto shape = std::make_unique<btSphereShape>(z.r);
            auto ghost = std::make_unique<btPairCachingGhostObject>();
            btTransform t;
            t.setIdentity();
            t.setOrigin(Bt(z.pos));
            ghost->setWorldTransform(t);
            ghost->setCollisionShape(shape.get());
            // A zone stays in place and pushes nothing; it only reports overlaps.
            ghost->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     btCollisionObject::CF_STATIC_OBJECT);
            // Zone numbers match ZoneRecorder's index, and body numbers match bodyIndex, so events
            // from both sides can be compared directly.
            ghost->setUserIndex(i);
            // A pair is made only if each side's mask accepts the other's group. Zones accept
            // bodies and bodies accept zones, so no pairs arise among zones or among bodies.
            w.world->addCollisionObject(ghost.get(), btBroadphaseProxy::SensorTrigger,
                                        btBroadphaseProxy::DefaultFilter);
            w.zoneShapes.push_back(std::move(shape));
            w.ghosts.push_back(std::move(ghost));
        }
        for (int i = 0; i < kBodies; ++i) {
            auto body = std::make_unique<btCollisionObject>();
            btTransform t;
            t.setIdentity();
            t.setOrigin(Bt(MoverAt(w.scene.movers[static_cast<std::size_t>(i)], 0)));
            body->setWorldTransform(t);
            body->setCollisionShape(w.bodyShape.get());
            body->setCollisionFlags(btCollisionObject::CF_KINEMATIC_OBJECT);
            body->setUserIndex(i);
            // Bodies meet triggers only, as ours do.
            w.world->addCollisionObject(body.get(), btBroadphaseProxy::DefaultFilter,
                                        btBroadphaseProxy::SensorTrigger);
            w.bodies.push_back(std::move(body));
        }
        w.built = true;
    }
    w.touching.assign(kTriggers, {});
    w.ours.clear();
    w.bodyIndex.clear();
    for (int i = 0; i < kTriggers; ++i) {
        const Zone& z = w.scene.zones[static_cast<std::size_t>(i)];
        SceneObject* o = Scene::Active().CreateObject("Zone");
        o->transform()->SetLocalPosition(z.pos);
        auto* s = o->AddComponent<SphereCollider>();
        s->radius = z.r;
        s->isTrigger = true;
        auto* rec = o->AddComponent<ZoneRecorder>();
        rec->index = i;
        // The map is still empty here and is filled with the bodies below. The pointer stays good
        // because w is static.
        rec->bodies = &w.bodyIndex;
    }
    for (int i = 0; i < kBodies; ++i) {
        SceneObject* o = Scene::Active().CreateObject("Body");
        o->transform()->SetLocalPosition(MoverAt(w.scene.movers[static_cast<std::size_t>(i)], 0));
        auto* rb = o->AddComponent<Rigidbody>();
        rb->isKinematic = true;
        auto* s = o->AddComponent<SphereCollider>();
        s->radius = 0.5f;
        // Lets the recorder turn the collider it is handed back into a body number.
        w.bodyIndex[s] = i;
        w.ours.push_back(o->transform());
    }
    return w;
}

// Runs steps from (included) to to (excluded). Events don't come back from here but reach g_events
// through the ZoneRecorder handlers.
void RunOurTriggers(TriggerWorlds& w, int from, int to) {
    for (int s = from; s < to; ++s) {
        g_step = s;
        for (std::size_t i = 0; i < w.ours.size(); ++i)
            w.ours[i]->SetLocalPosition(MoverAt(w.scene.movers[i], s));
        Physics::Simulate(kDt);
    }
}

// Bullet reports who overlaps, not who came or went, so enters and exits are found by comparing
// each zone's bodies with those of the step before. A null events skips the recording but still
// updates touching.
void RunBulletTriggers(TriggerWorlds& w, int from, int to, std::vector<ContactEvent>* events) {
    std::vector<int> now;
    for (int s = from; s < to; ++s) {
        for (std::size_t i = 0; i < w.bodies.size(); ++i) {
            btTransform t;
            t.setIdentity();
            t.setOrigin(Bt(MoverAt(w.scene.movers[i], s)));
            w.bodies[i]->setWorldTransform(t);
        }
        // Refreshes the bounds, finds the pairs and computes contacts for the new positions, so
        // the bodies have to be moved first.
        w.world->performDiscreteCollisionDetection();
        btOverlappingPairCache* cache = w.world->getPairCache();
        for (std::size_t g = 0; g < w.ghosts.size(); ++g) {
            // These pairs only say that the bounds overlap; whether the shapes do is found below.
            btBroadphasePairArray& pairs = w.ghosts[g]->getOverlappingPairCache()->getOverlappingPairArray();
            now.clear();
            for (int p = 0; p < pairs.size(); ++p) {
                // The contact data hangs on the world's own pair, not on the ghost's copy, so the
                // pair is looked up there.
                btBroadphasePair* pair = cache->findPair(pairs[p].m_pProxy0, pairs[p].m_pProxy1);
                if (!pair || !pair->m_algorithm) continue;
                // The manifolds of a pair are appended to the array, so those of the pair before
                // must go.
                w.manifolds.resize(0);
                pair->m_algorithm->getAllContactManifolds(w.manifolds);
                bool touch = false;
                for (int m = 0; m < w.manifolds.size() && !touch; ++m)
                    for (int c = 0; c < w.manifolds[m]->getNumContacts(); ++c)
                        if (w.manifolds[m]->getContactPoint(c).getDistance() <= 0.f) {
                            touch = true;
                            break;
                        }
                if (!touch) continue;
                const btCollisionObject* o0 =
                    static_cast<const btCollisionObject*>(pairs[p].m_pProxy0->m_clientObject);
                const btCollisionObject* o1 =
                    static_cast<const btCollisionObject*>(pairs[p].m_pProxy1->m_clientObject);
                // The ghost can be either half of the pair.
                const btCollisionObject* other = o0 == w.ghosts[g].get() ? o1 : o0;
                now.push_back(other->getUserIndex());
            }
            // The walk below needs both lists in ascending order.
            std::sort(now.begin(), now.end());
            std::vector<int>& was = w.touching[g];
            std::size_t a = 0, b = 0;
            // Walks both lists together. With was {2, 5} and now {5, 9}: 2 is smaller and only in
            // was, an exit; 5 is in both, no event; was is then used up, so 9 is an enter.
            while (a < was.size() || b < now.size()) {
                // The ends are tested first, so neither list is read past its last entry.
                if (b == now.size() || (a < was.size() && was[a] < now[b])) {
                    if (events) events->emplace_back(s, -1, static_cast<int>(g), was[a]);
                    ++a;
                } else if (a == was.size() || now[b] < was[a]) {
                    if (events) events->emplace_back(s, 1, static_cast<int>(g), now[b]);
                    ++b;
                } else {
                    ++a, ++b;
                }
            }
            // Keeps this step's list for the next one; now takes over the old storage and is
            // cleared before use.
            was.swap(now);
        }
    }
}

bool TriggerStreamsAgree(TriggerWorlds& w, std::size_t& count) {
    // Both worlds fresh from step 0.
    std::vector<ContactEvent> ours, theirs;
    g_events = &ours;
    RunOurTriggers(w, 0, kTriggerSteps);
    g_events = nullptr;
    // Bullet's run starts from step 0 with nothing touched, as the fresh engine scene did.
    w.touching.assign(kTriggers, {});
    RunBulletTriggers(w, 0, kTriggerSteps, &theirs);
    // Within a step the two sides report in different orders. Sorting goes by step, then exits
    // before enters, then zone and body.
    std::sort(ours.begin(), ours.end());
    std::sort(theirs.begin(), theirs.end());
    count = ours.size();
    // Two empty streams would be equal without proving anything, so at least one event is
    // required.
    return !ours.empty() && ours == theirs;
}

// Both sides run the same checked scene; only the detection differs.
void RunTriggers(benchmark::State& state, bool ours) {
    TriggerWorlds& w = Triggers();
    std::size_t count = 0;
    if (!TriggerStreamsAgree(w, count)) {
        state.SkipWithError("event streams differ from Bullet's");
        return;
    }
    std::vector<ContactEvent> events;
    for (auto _ : state) {
        events.clear();
        if (ours) {
            g_events = &events;
            // Steps 250 to 499, which carry on from where the check stopped; each iteration runs
            // this same stretch.
            RunOurTriggers(w, kTriggerSteps, 2 * kTriggerSteps);
            g_events = nullptr;
        } else {
            RunBulletTriggers(w, kTriggerSteps, 2 * kTriggerSteps, &events);
        }
    }
    // The number of events matched in the check, not of those in the timed steps.
    state.counters["events_checked"] = static_cast<double>(count);
    state.SetItemsProcessed(state.iterations() * kTriggerSteps);
}

void BM_Triggers_Wildkin(benchmark::State& state) {
    RunTriggers(state, true);
}
void BM_Triggers_Bullet(benchmark::State& state) {
    RunTriggers(state, false);
}
BENCHMARK(BM_Triggers_Wildkin)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Triggers_Bullet)->Unit(benchmark::kMillisecond);

}  // namespace

// Stands in for BENCHMARK_MAIN because work remains after the last benchmark. An unknown argument
// ends the program with 1 before any scene is built.
int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    // Engine objects must go before static destruction takes the object table away.
    Engine::Reset();
    return 0;
}
