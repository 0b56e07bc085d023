#pragma once
// A scene object: name, tag, layer, active flag, a Transform and components.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Transform.h"

namespace engine {

class Scene;

namespace detail {
int CastSlot(const TypeInfoBase& type);
// Whether the components made from `type` (c is one of them) are T's. The cast is made once
// for each type and T and remembered, so a look-up reads the object's list of types instead
// of every component on it.
template <class T>
bool IsA(const TypeInfoBase& type, Component* c) {
    static std::vector<signed char> known;  // by cast slot: -1 not yet asked
    const auto slot = static_cast<std::size_t>(type.castSlot >= 0 ? type.castSlot : CastSlot(type));
    if (slot >= known.size()) known.resize(slot + 1, -1);
    if (known[slot] < 0) known[slot] = dynamic_cast<T*>(c) != nullptr ? 1 : 0;
    return known[slot] != 0;
}
}  // namespace detail

class SceneObject final : public Object {
  public:
    std::string name;
    std::string tag = "Untagged";
    int layer = 0;

    ~SceneObject() override;

    [[nodiscard]] bool activeSelf() const noexcept { return activeSelf_; }
    [[nodiscard]] bool activeInHierarchy() const noexcept { return activeInHierarchy_; }
    // Activating runs Awake/OnEnable of the components that become active (Awake only the
    // first time); deactivating runs OnDisable. Children follow.
    void SetActive(bool active);
    [[nodiscard]] bool CompareTag(std::string_view t) const { return tag == t; }

    [[nodiscard]] Transform* transform() const noexcept { return transform_; }
    [[nodiscard]] const std::vector<std::unique_ptr<Component>>& components() const noexcept {
        return components_;
    }
    // Changes whenever a component is added or removed: what was found among them at one
    // number still holds while the number stays.
    [[nodiscard]] std::uint32_t componentsVersion() const noexcept { return componentsVersion_; }

    template <class T>
    T* AddComponent();
    Component* AddComponent(const TypeInfoBase& type);

    template <class T>
    [[nodiscard]] T* GetComponent() const {
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (T* t = ComponentAs<T>(i); t && !components_[i]->destroyPending_) return t;
        return nullptr;
    }
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (std::size_t i = 0; i < components_.size(); ++i)
            if (T* t = ComponentAs<T>(i); t && !components_[i]->destroyPending_) out.push_back(t);
        return out;
    }
    [[nodiscard]] Component* GetComponent(std::string_view typeName) const;
    // Depth first, this object first; inactive objects only when asked.
    template <class T>
    [[nodiscard]] T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    [[nodiscard]] std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const;
    // This object, then its parents.
    template <class T>
    [[nodiscard]] T* GetComponentInParent() const;

    // Runs the operation `op` on every component of this object that has one; no receiver needed.
    void SendMessage(std::string_view op, const Value& arg = {}) const;
    // Whether a component here has operation `op` that a message can call (at most one argument).
    [[nodiscard]] bool Receives(std::string_view op) const;

    // "Parent/Child/Grandchild" from the root of its hierarchy.
    [[nodiscard]] std::string Path() const;
    [[nodiscard]] Scene* scene() const noexcept { return scene_; }
    [[nodiscard]] bool isAsset() const noexcept { return asset_; }
    [[nodiscard]] bool destroyPending() const noexcept { return destroyPending_; }
    // Orders objects as the scene lists them (FindObjectsOfType's order): a later object in the
    // scene has a larger number.
    [[nodiscard]] std::uint64_t sceneOrder() const noexcept { return sceneOrder_; }

  private:
    friend class Scene;
    friend class Component;
    friend class Behaviour;
    friend class Transform;
    SceneObject();

    void AttachComponent(Component* c, const TypeInfoBase& type);
    // The i-th component as a T, or nullptr; only a match is read.
    template <class T>
    T* ComponentAs(std::size_t i) const {
        Component* c = components_[i].get();
        if (!detail::IsA<T>(*types_[i], c)) return nullptr;
        if constexpr (std::is_base_of_v<Component, T>)
            return static_cast<T*>(c);
        else
            return dynamic_cast<T*>(c);
    }
    void RefreshActive(bool parentActive);
    void Activate();
    void Deactivate();

    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<const TypeInfoBase*> types_;  // of each component, side by side with them
    std::uint32_t componentsVersion_ = 1;
    Scene* scene_ = nullptr;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool asset_ = false;         // a template (prefab): never awoken, never found
    bool lifecycleHeld_ = true;  // set while a scene or clone is still being built
    bool destroyPending_ = false;
    bool dontDestroyOnLoad_ = false;
    bool gone_ = false;  // destroyed; freed by the scene's sweep
    std::uint64_t sceneOrder_ = 0;
};

template <class T>
TypeInfoBase& TypeOf();

template <class T>
T* SceneObject::AddComponent() {
    return static_cast<T*>(AddComponent(TypeOf<T>()));
}

template <class T>
T* SceneObject::GetComponentInChildren(bool includeInactive) const {
    if (!includeInactive && !activeInHierarchy_ && !asset_) return nullptr;
    if (auto* c = GetComponent<T>()) return c;
    for (Transform* child : transform_->children()) {
        SceneObject* o = child->gameObject();
        if (!includeInactive && !o->activeInHierarchy_ && !o->asset_) continue;
        if (auto* c = o->GetComponentInChildren<T>(includeInactive)) return c;
    }
    return nullptr;
}

template <class T>
std::vector<T*> SceneObject::GetComponentsInChildren(bool includeInactive) const {
    std::vector<T*> out;
    if (!includeInactive && !activeInHierarchy_ && !asset_) return out;
    for (T* c : GetComponents<T>()) out.push_back(c);
    for (Transform* child : transform_->children()) {
        for (T* c : child->gameObject()->GetComponentsInChildren<T>(includeInactive)) out.push_back(c);
    }
    return out;
}

template <class T>
T* SceneObject::GetComponentInParent() const {
    for (const Transform* t = transform_; t; t = t->parent())
        if (auto* c = t->gameObject()->GetComponent<T>()) return c;
    return nullptr;
}

template <class T>
T* Component::GetComponent() const {
    return owner_ ? owner_->GetComponent<T>() : nullptr;
}

// Shows or hides a referenced object; an empty reference or a destroyed object is left alone.
inline void SetActive(const Ref<SceneObject>& o, bool active) {
    if (SceneObject* p = o.get()) p->SetActive(active);
}
// A referenced object exists and is shown itself (its parents aside).
inline bool IsActive(const Ref<SceneObject>& o) {
    const SceneObject* p = o.get();
    return p && p->activeSelf();
}

}  // namespace engine
