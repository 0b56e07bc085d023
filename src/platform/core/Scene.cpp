/*
 * Runs the world of objects: creates them singly or in batches, clones trees, calls the frame
 * hooks of behaviours and removes objects in stages. A new object lands in objects_, in assets_ or
 * in the newest open batch, whose members reach objects_ through CommitBatch and are then woken.
 * An enabled behaviour is first queued; RunStarts calls its Start and puts it on the hook lists
 * that the Run methods walk. Destroy only marks and queues, EndOfFrame drains the queue and
 * SweepGone frees the objects. The queues hold ids, not pointers, so an entry can outlive its
 * object.
 */
#include "platform/core/Scene.h"

#include <algorithm>
#include <unordered_map>

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"

namespace engine {

struct Scene::Batch {
    std::vector<std::unique_ptr<SceneObject>> objects;
};

Scene& Scene::Active() {
    static Scene s;
    return s;
}

// The newest open batch takes a non-asset object; assets go to assets_ even while a batch is open.
SceneObject* Scene::MakeObject(std::string name, Transform* parent, bool asset) {
    auto obj = std::unique_ptr<SceneObject>(new SceneObject());
    SceneObject* o = obj.get();
    o->name = std::move(name);
    o->scene_ = this;
    o->asset_ = asset;
    auto* t = new Transform();
    o->AttachComponent(t, TypeOf<Transform>());
    t->awoken_ = true;
    o->transform_ = t;
    Batch* b = batches_.empty() ? nullptr : batches_.back().get();
    // While held, an object only keeps its flags current: RefreshActive and AddComponent skip the
    // hooks until CommitBatch lifts the hold.
    o->lifecycleHeld_ = asset || b != nullptr;
    if (parent) t->SetParent(parent, false);
    o->activeInHierarchy_ = !asset && o->activeSelf_ && (!parent || parent->gameObject()->activeInHierarchy_);
    if (asset)
        assets_.push_back(std::move(obj));
    else if (b)
        b->objects.push_back(std::move(obj));
    else
        objects_.push_back(std::move(obj));
    // Batch members get their number in CommitBatch, so the order follows entry into the scene,
    // not construction.
    if (!asset && !b) o->sceneOrder_ = NextSceneOrder();
    return o;
}

std::uint64_t Scene::NextSceneOrder() {
    static std::uint64_t next = 0;
    return ++next;
}

SceneObject* Scene::CreateObject(std::string name, Transform* parent) {
    return MakeObject(std::move(name), parent, false);
}

SceneObject* Scene::CreateAsset(std::string name, Transform* parent) {
    return MakeObject(std::move(name), parent, true);
}

// Frees the whole subtree, children first, without lifecycle calls. The child list is copied
// because each child leaves it through SetParent.
void Scene::DestroyAsset(SceneObject* obj) {
    if (!obj) return;
    for (Transform* c : std::vector<Transform*>(obj->transform_->children())) DestroyAsset(c->gameObject());
    obj->transform_->SetParent(nullptr, false);
    std::erase_if(assets_, [obj](const auto& p) { return p.get() == obj; });
}

// --- look-ups ----------------------------------------------------------------

SceneObject* Scene::FindWithTag(std::string_view tag) const {
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag == tag) return o.get();
    return nullptr;
}

std::vector<SceneObject*> Scene::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (o->activeInHierarchy_ && !o->destroyPending_ && o->tag == tag) out.push_back(o.get());
    return out;
}

// A plain name matches at any depth, while a path must start at a root: "UI/Panel/Button" splits
// into rootName "UI" and rest "Panel/Button".
static SceneObject* FindIn(const std::vector<std::unique_ptr<SceneObject>>& objects, std::string_view path,
                           bool includeInactive) {
    auto ok = [&](const SceneObject* o) {
        return !o->destroyPending() && (includeInactive || o->activeInHierarchy());
    };
    auto slash = path.find('/');
    if (slash == std::string_view::npos) {
        for (const auto& o : objects)
            if (o->name == path && ok(o.get())) return o.get();
        return nullptr;
    }
    std::string_view rootName = path.substr(0, slash), rest = path.substr(slash + 1);
    for (const auto& o : objects) {
        if (o->transform()->parent() || o->name != rootName) continue;
        // An unusable match does not end the search; a later root of the same name may hold a
        // usable one.
        if (Transform* t = o->transform()->Find(rest); t && ok(t->gameObject())) return t->gameObject();
    }
    return nullptr;
}

SceneObject* Scene::Find(std::string_view path) const {
    return FindIn(objects_, path, false);
}
SceneObject* Scene::FindIncludingInactive(std::string_view path) const {
    return FindIn(objects_, path, true);
}

std::vector<SceneObject*> Scene::Roots() const {
    std::vector<SceneObject*> out;
    for (const auto& o : objects_)
        if (!o->transform()->parent() && !o->destroyPending_) out.push_back(o.get());
    return out;
}

// --- batches (scene loading, cloning) ---------------------------------------------

Scene::Batch* Scene::BeginBatch() {
    // Batches nest: the last one opened receives new objects. The scene owns it, so the pointer
    // dies with CommitBatch or AbortBatch.
    batches_.push_back(std::make_unique<Batch>());
    return batches_.back().get();
}

void Scene::CommitBatch(Batch* b) {
    auto it = std::find_if(batches_.begin(), batches_.end(), [b](const auto& p) { return p.get() == b; });
    if (it == batches_.end()) return;
    auto owned = std::move(*it);
    // Closed before any hook runs, so objects created in an Awake do not land in this batch.
    batches_.erase(it);
    std::vector<SceneObject*> created;
    for (auto& o : owned->objects) {
        created.push_back(o.get());
        o->sceneOrder_ = NextSceneOrder();
        objects_.push_back(std::move(o));
    }
    // Every hold is lifted before the first Awake, so a hook can switch another member on or off.
    // Reading the parent's flag relies on a parent standing before its child in the batch, and so
    // being refreshed first.
    for (SceneObject* o : created) {
        o->lifecycleHeld_ = false;
        Transform* p = o->transform_->parent();
        o->activeInHierarchy_ = o->activeSelf_ && (!p || p->gameObject()->activeInHierarchy_);
    }
    // Awake (and OnEnable) of the whole batch, parents before children, before any Start.
    for (SceneObject* o : created) {
        // An earlier member's Awake may have changed this one; a repeated Activate skips whatever
        // is already awake and listed.
        if (o->activeInHierarchy_ && !o->destroyPending_) o->Activate();
    }
}

void Scene::AbortBatch(Batch* b) {
    auto it = std::find_if(batches_.begin(), batches_.end(), [b](const auto& p) { return p.get() == b; });
    if (it == batches_.end()) return;
    auto owned = std::move(*it);
    batches_.erase(it);
    // Children first, so no transform points at a freed parent.
    for (auto o = owned->objects.rbegin(); o != owned->objects.rend(); ++o) {
        (*o)->transform_->SetParent(nullptr, false);
        o->reset();
    }
}

// --- cloning ------------------------------------------------------------------------

namespace {
// Copies parent before children and records two things for CloneImpl: map leads from each original
// id to its copy, and pairs lists the components whose fields are still to be copied.
void CloneTree(Scene& scene, const SceneObject* src, Transform* parent,
               std::unordered_map<InstanceId, Object*>& map,
               std::vector<std::pair<const Component*, Component*>>& pairs, bool asset) {
    SceneObject* dst = asset ? scene.CreateAsset(src->name, parent) : scene.CreateObject(src->name, parent);
    dst->tag = src->tag;
    dst->layer = src->layer;
    if (!src->activeSelf()) dst->SetActive(false);
    Transform* st = src->transform();
    Transform* dt = dst->transform();
    dt->SetLocalPosition(st->localPosition());
    dt->SetLocalRotation(st->localRotation());
    dt->SetLocalScale(st->localScale());
    map[src->GetInstanceID()] = dst;
    // The Transform came with the new object and has its values already, so it enters map but not
    // pairs.
    map[st->GetInstanceID()] = dt;
    for (const auto& c : src->components()) {
        if (c.get() == st || !c->type() || c->destroyPending()) continue;
        Component* nc = dst->AddComponent(*c->type());
        if (!nc) continue;
        map[c->GetInstanceID()] = nc;
        pairs.emplace_back(c.get(), nc);
    }
    for (Transform* child : st->children()) CloneTree(scene, child->gameObject(), dt, map, pairs, asset);
}
}  // namespace

SceneObject* Scene::Instantiate(const SceneObject* original, Transform* parent) {
    if (!original) return nullptr;
    const Transform* t = original->transform();
    return Instantiate(original, t->position(), t->rotation(), parent);
}

SceneObject* Scene::Instantiate(const SceneObject* original, const glm::vec3& position,
                                const glm::quat& rotation, Transform* parent) {
    if (!original) {
        Log::Warning("Instantiate: no template");
        return nullptr;
    }
    Batch* b = BeginBatch();
    SceneObject* root = CloneIntoBatch(original, parent);
    // Placed before the commit, so Awake and OnEnable already see the final position and rotation.
    root->transform()->SetPosition(position);
    root->transform()->SetRotation(rotation);
    CommitBatch(b);
    return root;
}

// Needs an open batch: without one, an active copy would get its Awake before CloneImpl has copied
// the fields.
SceneObject* Scene::CloneIntoBatch(const SceneObject* original, Transform* parent) {
    return CloneImpl(original, parent, false);
}

SceneObject* Scene::CloneAsset(const SceneObject* original, Transform* parent) {
    return CloneImpl(original, parent, true);
}

SceneObject* Scene::CloneImpl(const SceneObject* original, Transform* parent, bool asset) {
    std::unordered_map<InstanceId, Object*> map;
    std::vector<std::pair<const Component*, Component*>> pairs;
    CloneTree(*this, original, parent, map, pairs, asset);
    auto* root = static_cast<SceneObject*>(map[original->GetInstanceID()]);
    // Copy authored fields, then point references into the original at the copy's parts.
    for (auto& [src, dst] : pairs) {
        const TypeInfoBase* type = src->type();
        void* s = type->self(const_cast<Component*>(src));
        void* d = type->self(dst);
        for (const FieldInfo& f : type->fields) {
            // The plain copy still points into the original. If map leads from id 11 to a copy
            // with id 21, a reference to 11 becomes 21, while one to an id not in map, such as 99,
            // stays as it was.
            f.copy(d, s);
            f.visitRefs(d, [&map](RefBase& r) {
                if (auto it = map.find(r.id()); it != map.end())
                    RefAccess::Set(r, it->second->GetInstanceID());
            });
        }
    }
    return root;
}

// --- removal ------------------------------------------------------------------------

void Scene::Destroy(SceneObject* obj, float delay) {
    if (!obj || obj->asset_) return;
    if (delay > 0.f) {
        // Not marked yet, so look-ups still find it. At time 12.0 a delay of 1.5 gives due 13.5,
        // and the first EndOfFrame at or past that removes it.
        delayed_.push_back({Time::timeAsDouble() + delay, obj->GetInstanceID()});
        return;
    }
    if (obj->destroyPending_) return;
    // The mark hides the object from look-ups at once and prevents a second queue entry. Children
    // are marked when DestroyNow reaches them.
    obj->destroyPending_ = true;
    destroyQueue_.push_back(obj->GetInstanceID());
}

void Scene::Destroy(Component* c, float delay) {
    if (!c || !c->owner_ || c->owner_->asset_) return;
    // Other methods read transform_ without a null check, so it must live as long as its object.
    if (c == c->owner_->transform_) {
        Log::Warning("cannot remove the Transform of \"" + c->owner_->name + "\"; remove the object instead");
        return;
    }
    if (delay > 0.f) {
        delayed_.push_back({Time::timeAsDouble() + delay, c->GetInstanceID()});
        return;
    }
    if (c->destroyPending_) return;
    destroyQueue_.push_back(c->GetInstanceID());
    // Marked at once so GetComponent no longer finds it; hooks still run until the frame ends.
    c->destroyPending_ = true;
}

void Scene::DontDestroyOnLoad(SceneObject* obj) {
    if (!obj) return;
    // DestroySceneObjects tests the flag on roots alone, so marking a child keeps its whole tree.
    obj->transform_->root()->gameObject()->dontDestroyOnLoad_ = true;
}

void Scene::DestroyComponentNow(Component* c) {
    SceneObject* o = c->owner_;
    if (auto* b = dynamic_cast<Behaviour*>(c); b && b->listed_) {
        Unlist(b);
        b->OnDisable();
    }
    if (c->awoken_) c->OnDestroy();
    Sequencer::ComponentGone(c);
    auto& v = o->components_;
    // Searched for after the hooks, which may have added components. types_ runs parallel to
    // components_, so both lose the same index.
    auto it = std::find_if(v.begin(), v.end(), [c](const auto& p) { return p.get() == c; });
    if (it != v.end()) {
        o->types_.erase(o->types_.begin() + (it - v.begin()));
        v.erase(it);
        ++o->componentsVersion_;
    }
}

// Takes the tree apart but frees no object: each stays in objects_ until SweepGone, so its address
// remains valid meanwhile. The child list is copied because every child detaches itself.
void Scene::DestroyNow(SceneObject* obj) {
    // Children first: they may still read their parent in OnDestroy.
    for (Transform* child : std::vector<Transform*>(obj->transform_->children())) {
        child->gameObject()->destroyPending_ = true;
        DestroyNow(child->gameObject());
    }
    obj->destroyPending_ = true;
    for (auto& c : obj->components_) {
        if (auto* b = dynamic_cast<Behaviour*>(c.get()); b && b->listed_) {
            Unlist(b);
            b->OnDisable();
        }
    }
    for (auto& c : obj->components_)
        if (c->awoken_) c->OnDestroy();
    for (auto& c : obj->components_) Sequencer::ComponentGone(c.get());
    obj->transform_->SetParent(nullptr, false);
    obj->gone_ = true;
    gone_.push_back(obj);
}

void Scene::SweepGone() {
    if (gone_.empty()) return;
    std::sort(gone_.begin(), gone_.end());
    // Children were detached first, so no parent is freed before its child.
    // Only a listed address is read (a freed one may have been handed out again).
    std::erase_if(objects_, [this](const auto& p) {
        return std::binary_search(gone_.begin(), gone_.end(), p.get()) && p->gone_;
    });
    gone_.clear();
}

void Scene::EndOfFrame() {
    double now = Time::timeAsDouble();
    // Due entries pass through Destroy into destroyQueue_ and are removed in this same call. After
    // an erase i stays put, because the next entry has moved into its place.
    for (std::size_t i = 0; i < delayed_.size();) {
        if (delayed_[i].due <= now) {
            InstanceId id = delayed_[i].id;
            delayed_.erase(delayed_.begin() + static_cast<std::ptrdiff_t>(i));
            Object* o = detail::LookupObject(id);
            if (auto* so = dynamic_cast<SceneObject*>(o))
                Destroy(so);
            else if (auto* c = dynamic_cast<Component*>(o))
                Destroy(c);
        } else {
            ++i;
        }
    }
    // OnDestroy may remove more; keep going until nothing is queued.
    while (!destroyQueue_.empty()) {
        // Taken over whole, so a Destroy called from a hook fills the next round's queue, not the
        // one being iterated.
        auto queue = std::move(destroyQueue_);
        destroyQueue_.clear();
        for (InstanceId id : queue) {
            Object* o = detail::LookupObject(id);
            if (auto* so = dynamic_cast<SceneObject*>(o))
                DestroyNow(so);
            else if (auto* c = dynamic_cast<Component*>(o))
                DestroyComponentNow(c);
        }
    }
    SweepGone();
    for (int l = 0; l < kListCount; ++l)
        if (listDirty_[l] && walking_[l] == 0) Compact(static_cast<List>(l));
}

// Acts at once instead of queuing. Roots are gathered first, since DestroyNow runs hooks that may
// grow objects_ and turns children into roots by detaching them.
void Scene::DestroySceneObjects() {
    std::vector<SceneObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform_->parent() && !o->dontDestroyOnLoad_) roots.push_back(o.get());
    for (SceneObject* r : roots) DestroyNow(r);
    SweepGone();
    delayed_.clear();
    std::erase_if(startQueue_, [](InstanceId id) { return detail::LookupObject(id) == nullptr; });
    for (int l = 0; l < kListCount; ++l)
        if (walking_[l] == 0) Compact(static_cast<List>(l));
}

void Scene::Clear() {
    for (auto& b : batches_) AbortBatch(b.get());
    batches_.clear();
    std::vector<SceneObject*> roots;
    for (const auto& o : objects_)
        if (!o->transform_->parent()) roots.push_back(o.get());
    for (SceneObject* r : roots) DestroyNow(r);
    SweepGone();
    // Assets get no OnDestroy. All are unlinked before the first is freed, so no transform points
    // at a freed one.
    for (auto it = assets_.rbegin(); it != assets_.rend(); ++it) (*it)->transform_->SetParent(nullptr, false);
    assets_.clear();
    for (auto& l : lists_) l.clear();
    for (auto& d : listDirty_) d = false;
    startQueue_.clear();
    destroyQueue_.clear();
    delayed_.clear();
}

// --- hook lists -------------------------------------------------------------------

static constexpr unsigned kListHook[] = {kHookUpdate, kHookLateUpdate, kHookFixedUpdate, kHookOnGUI};

void Scene::List_(Behaviour* b) {
    b->listed_ = true;
    // Not on the hook lists until it has started: the walks then need no per-item check.
    if (b->started_) AddToLists(b);
}

void Scene::AddToLists(Behaviour* b) {
    unsigned hooks = b->type_ ? b->type_->hooks : 0;
    for (int l = 0; l < kListCount; ++l) {
        // kListHook is indexed by List, so its entries must keep the enum's order. A behaviour
        // with Update and OnGUI hooks, added when those lists hold 5 and 2 entries, gets indices 5
        // and 2; a negative index means not on that list.
        if (!(hooks & kListHook[l]) || b->listIndex_[l] >= 0) continue;
        b->listIndex_[l] = static_cast<int>(lists_[l].size());
        lists_[l].push_back(b);
    }
}

void Scene::Unlist(Behaviour* b) {
    b->listed_ = false;
    for (int l = 0; l < kListCount; ++l) {
        int i = b->listIndex_[l];
        if (i < 0) continue;
        // Emptied, not erased, so a running Walk and the indices stored in other behaviours stay
        // right.
        lists_[l][static_cast<std::size_t>(i)] = nullptr;  // compacted once no walk is running
        b->listIndex_[l] = -1;
        listDirty_[l] = true;
    }
}

// Closes the gaps and keeps the order: with slot 1 of three empty, the last entry moves from index
// 2 to 1 and its listIndex_ follows. Must not run during a walk, whose fixed count could then pass
// the end.
void Scene::Compact(List l) {
    auto& v = lists_[l];
    std::size_t w = 0;
    for (std::size_t r = 0; r < v.size(); ++r) {
        if (!v[r]) continue;
        v[r]->listIndex_[l] = static_cast<int>(w);
        v[w++] = v[r];
    }
    v.resize(w);
    listDirty_[l] = false;
}

void Scene::QueueStart(Behaviour* b) {
    if (b->startQueued_ || b->started_) return;
    b->startQueued_ = true;
    startQueue_.push_back(b->GetInstanceID());
}

template <class F>
void Scene::Walk(List l, F&& f) {
    constexpr std::size_t kFetchAhead = 4;
    // A count, not a flag, so a nested walk does not compact the list under the outer one.
    ++walking_[l];
    // Behaviours listed during the walk wait for the next frame.
    const std::size_t n = lists_[l].size();
    for (std::size_t i = 0; i < n; ++i) {
        // The behaviours a few places on are fetched while this one runs: with thousands
        // listed they are no longer in cache, and each hook would first wait for its object.
        if (i + kFetchAhead < n)
            if (const Behaviour* next = lists_[l][i + kFetchAhead]) {
                // With 10 entries, i from 0 to 5 fetches entries 4 to 9.
                __builtin_prefetch(next);
                __builtin_prefetch(reinterpret_cast<const char*>(next) + 64);
            }
        if (Behaviour* b = lists_[l][i]) f(b);
    }
    if (--walking_[l] == 0 && listDirty_[l]) Compact(l);
}

void Scene::RunStarts() {
    // Start may enable more behaviours; they start in this pass too.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        // Looked up by id, since the behaviour may have been freed while it waited.
        auto* b = dynamic_cast<Behaviour*>(detail::LookupObject(startQueue_[i]));
        if (!b) continue;
        b->startQueued_ = false;
        if (b->started_ || !b->listed_) continue;  // disabled again before its first frame
        // Removed before its first frame (a second copy of a persistent service removing itself in
        // Awake): it never starts, so it does none of its start-up work.
        if (b->destroyPending() || b->gameObject()->destroyPending()) continue;
        // Set before the call: if Start switches the behaviour off and on, it is not queued again
        // and List_ puts it on the hook lists directly.
        b->started_ = true;
        b->Start();
        // Start may have disabled it; if it is already on the lists, AddToLists changes nothing.
        if (b->listed_) AddToLists(b);
    }
    startQueue_.clear();
}

void Scene::RunFixedUpdate() {
    Walk(kFixed, [](Behaviour* b) { b->FixedUpdate(); });
}
void Scene::RunUpdate() {
    Walk(kUpdate, [](Behaviour* b) { b->Update(); });
}
void Scene::RunLateUpdate() {
    Walk(kLate, [](Behaviour* b) { b->LateUpdate(); });
}
void Scene::RunOnGUI() {
    Walk(kGUI, [](Behaviour* b) { b->OnGUI(); });
}

}  // namespace engine
