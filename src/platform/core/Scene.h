#pragma once
// The world of live scene objects: creation, look-up, cloning and removal.
//
// There is one world; loading a scene replaces every object that was not
// marked DontDestroyOnLoad. Removal is deferred to the end of the frame (or a
// game-time delay), so references stay valid for the rest of the frame.
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/SceneObject.h"

namespace engine {

class Scene {
  public:
    static Scene& Active();

    // A new, active, empty object (Awake/OnEnable of components added later run at once).
    SceneObject* CreateObject(std::string name, Transform* parent = nullptr);

    [[nodiscard]] SceneObject* FindWithTag(std::string_view tag) const;  // first active one
    [[nodiscard]] std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // An active object by name, or by path from a root ("UI/Panel/Button").
    [[nodiscard]] SceneObject* Find(std::string_view nameOrPath) const;
    // Like Find, but also inactive objects (content references, scripted clicks).
    [[nodiscard]] SceneObject* FindIncludingInactive(std::string_view nameOrPath) const;
    template <class T>
    [[nodiscard]] T* FindObjectOfType(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> FindObjectsOfType(bool includeInactive = false) const;

    // Deep copy of `original` (a scene object or a prefab asset). References inside the
    // copy that pointed into the original's hierarchy point to the copy's own parts.
    SceneObject* Instantiate(const SceneObject* original, const glm::vec3& position,
                             const glm::quat& rotation, Transform* parent = nullptr);
    SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr);

    // Removal at the end of this frame, or after `delay` seconds of game time.
    void Destroy(SceneObject* obj, float delay = 0.f);
    void Destroy(Component* c, float delay = 0.f);
    void DontDestroyOnLoad(SceneObject* obj);

    // Objects in creation order (live and pending removal), roots first per subtree.
    [[nodiscard]] const std::vector<std::unique_ptr<SceneObject>>& objects() const noexcept {
        return objects_;
    }
    [[nodiscard]] std::vector<SceneObject*> Roots() const;

    // --- for the engine ------------------------------------------------------
    struct Batch;
    // Objects created while a batch is open are invisible to look-ups and get no
    // lifecycle calls until Commit; Abort deletes them without any calls.
    Batch* BeginBatch();
    void CommitBatch(Batch* b);
    void AbortBatch(Batch* b);
    // Deep copy into the open batch (no lifecycle calls until it commits).
    SceneObject* CloneIntoBatch(const SceneObject* original, Transform* parent);
    // Deep copy as asset objects (a prefab inside a prefab).
    SceneObject* CloneAsset(const SceneObject* original, Transform* parent);
    SceneObject* CreateAsset(std::string name, Transform* parent = nullptr);  // prefab objects
    void DestroyAsset(SceneObject* obj);

    void RunStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void RunOnGUI();
    void EndOfFrame();
    // Removes every object not marked DontDestroyOnLoad, now (scene change).
    void DestroySceneObjects();
    // Removes everything, assets included, without waiting (tests, shutdown).
    void Clear();

  private:
    static std::uint64_t NextSceneOrder();
    friend class SceneObject;
    friend class Behaviour;
    friend class Component;
    Scene() = default;

    enum List { kUpdate, kLate, kFixed, kGUI, kListCount };
    void List_(Behaviour* b);
    void Unlist(Behaviour* b);
    void AddToLists(Behaviour* b);
    void QueueStart(Behaviour* b);
    template <class F>
    void Walk(List l, F&& f);
    void Compact(List l);
    void DestroyNow(SceneObject* obj);
    void DestroyComponentNow(Component* c);
    void SweepGone();
    SceneObject* CloneImpl(const SceneObject* original, Transform* parent, bool asset);
    SceneObject* MakeObject(std::string name, Transform* parent, bool asset);

    std::vector<std::unique_ptr<SceneObject>> objects_;
    std::vector<std::unique_ptr<SceneObject>> assets_;
    std::vector<Behaviour*> lists_[kListCount];
    bool listDirty_[kListCount] = {};
    int walking_[kListCount] = {};
    std::vector<InstanceId> startQueue_;
    std::vector<InstanceId> destroyQueue_;
    struct Delayed {
        double due;
        InstanceId id;
    };
    std::vector<Delayed> delayed_;
    std::vector<std::unique_ptr<Batch>> batches_;
    // Destroyed objects still in objects_: the sweep finds them by address, without
    // reading every object in the scene.
    std::vector<const SceneObject*> gone_;
};

// Shorthands for game code.
inline SceneObject* Instantiate(const SceneObject* original, const glm::vec3& pos, const glm::quat& rot,
                                Transform* parent = nullptr) {
    return Scene::Active().Instantiate(original, pos, rot, parent);
}
inline SceneObject* Instantiate(const SceneObject* original, Transform* parent = nullptr) {
    return Scene::Active().Instantiate(original, parent);
}
inline void Destroy(SceneObject* obj, float delay = 0.f) {
    Scene::Active().Destroy(obj, delay);
}
inline void Destroy(Component* c, float delay = 0.f) {
    Scene::Active().Destroy(c, delay);
}
inline void DontDestroyOnLoad(SceneObject* obj) {
    Scene::Active().DontDestroyOnLoad(obj);
}
inline SceneObject* FindWithTag(std::string_view tag) {
    return Scene::Active().FindWithTag(tag);
}
inline std::vector<SceneObject*> FindGameObjectsWithTag(std::string_view tag) {
    return Scene::Active().FindGameObjectsWithTag(tag);
}
template <class T>
T* FindObjectOfType(bool includeInactive = false) {
    return Scene::Active().FindObjectOfType<T>(includeInactive);
}
template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false) {
    return Scene::Active().FindObjectsOfType<T>(includeInactive);
}

template <class T>
T* Scene::FindObjectOfType(bool includeInactive) const {
    for (const auto& o : objects_) {
        if (o->destroyPending_ || (!includeInactive && !o->activeInHierarchy_)) continue;
        if (auto* c = o->GetComponent<T>()) {
            return c;
        }
    }
    return nullptr;
}

template <class T>
std::vector<T*> Scene::FindObjectsOfType(bool includeInactive) const {
    std::vector<T*> out;
    for (const auto& o : objects_) {
        if (o->destroyPending_ || (!includeInactive && !o->activeInHierarchy_)) continue;
        for (T* c : o->GetComponents<T>()) out.push_back(c);
    }
    return out;
}

}  // namespace engine
