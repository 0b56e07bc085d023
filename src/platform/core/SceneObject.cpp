/*
 * Keeps an object's components and active state, and calls the lifecycle hooks as either changes.
 * SetActive sends a change down the tree through RefreshActive, which calls Activate or Deactivate
 * where the effective state flips. Both tell the scene which behaviours to list or unlist, and the
 * scene later runs Start and the frame hooks. Held objects, assets and objects pending removal
 * change flags only.
 */
#include "platform/core/SceneObject.h"

#include "platform/core/Log.h"
#include "platform/core/Scene.h"

namespace engine {

namespace detail {
int CastSlot(const TypeInfoBase& type) {
    static int next = 0;
    // A negative slot means none given yet; types get 0, 1, 2 and so on in order of first use.
    if (type.castSlot < 0) type.castSlot = next++;
    return type.castSlot;
}
}  // namespace detail

SceneObject::SceneObject() = default;
SceneObject::~SceneObject() {
    // Components go before the object id is released, in reverse order of addition.
    while (!components_.empty()) {
        components_.pop_back();
        types_.pop_back();
    }
}

void SceneObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    Transform* p = transform_->parent();
    RefreshActive(p ? p->gameObject()->activeInHierarchy_ : true);
}

void SceneObject::RefreshActive(bool parentActive) {
    bool now = parentActive && activeSelf_;
    // Children depend on this object only through activeInHierarchy_, so when it stays the same
    // the whole subtree can be skipped.
    if (now == activeInHierarchy_) return;
    activeInHierarchy_ = now;
    if (!lifecycleHeld_ && !asset_ && !destroyPending_) {
        if (now)
            Activate();
        else
            Deactivate();
    }
    // Children see the state of this object as it is now, even if a hook changed it.
    for (Transform* c : std::vector<Transform*>(transform_->children()))
        c->gameObject()->RefreshActive(activeInHierarchy_);
}

void SceneObject::Activate() {
    // Index-based: Awake may add components to this object.
    for (std::size_t i = 0; i < components_.size(); ++i) {
        Component* c = components_[i].get();
        if (c->destroyPending_) continue;
        if (!c->awoken_) {
            // Set before the call, so an Activate nested inside Awake does not call it a second
            // time.
            c->awoken_ = true;
            c->Awake();
            if (!activeInHierarchy_) return;  // Awake deactivated us
        }
        if (auto* b = dynamic_cast<Behaviour*>(c); b && b->enabled_ && !b->listed_) {
            scene_->List_(b);
            b->OnEnable();
            if (!b->started_) scene_->QueueStart(b);
            if (!activeInHierarchy_) return;
        }
    }
}

void SceneObject::Deactivate() {
    for (std::size_t i = 0; i < components_.size(); ++i) {
        if (auto* b = dynamic_cast<Behaviour*>(components_[i].get()); b && b->listed_) {
            // Unlisted first, so a nested Deactivate from OnDisable does not call the hook again.
            scene_->Unlist(b);
            b->OnDisable();
        }
    }
}

void SceneObject::AttachComponent(Component* c, const TypeInfoBase& type) {
    c->owner_ = this;
    c->type_ = &type;
    // Takes ownership of the raw pointer; types_ must grow in step, as removal uses one index for
    // both.
    components_.emplace_back(c);
    types_.push_back(&type);
    ++componentsVersion_;
}

Component* SceneObject::AddComponent(const TypeInfoBase& type) {
    if (!type.create) {
        Log::Error("cannot add " + type.name + " to \"" + name + "\": not a creatable component");
        return nullptr;
    }
    Component* c = type.create();
    AttachComponent(c, type);
    // Otherwise Awake waits for a later Activate, which lets CloneImpl fill in the fields of held
    // copies first.
    if (!lifecycleHeld_ && !asset_ && activeInHierarchy_ && !destroyPending_) {
        c->awoken_ = true;
        c->Awake();
        if (auto* b = dynamic_cast<Behaviour*>(c); b && b->enabled_ && activeInHierarchy_ && !b->listed_) {
            scene_->List_(b);
            b->OnEnable();
            scene_->QueueStart(b);
        }
    }
    return c;
}

Component* SceneObject::GetComponent(std::string_view typeName) const {
    const TypeInfoBase* t = TypeRegistry::Find(typeName);
    for (const auto& c : components_) {
        if (c->destroyPending_) continue;
        if (t ? t->isInstance(c.get()) : (c->type_ && c->type_->name == typeName)) return c.get();
    }
    return nullptr;
}

void SceneObject::SendMessage(std::string_view op, const Value& arg) const {
    // Snapshot: an operation may add or remove components.
    std::vector<Component*> targets;
    targets.reserve(components_.size());
    for (const auto& c : components_) targets.push_back(c.get());
    for (Component* c : targets) {
        // Checked per call, since an earlier operation may have marked this component.
        if (c->destroyPending_ || !c->type_) continue;
        if (const OpInfo* o = c->type_->FindOp(op)) InvokeOp(*o, c->type_->self(c), arg, name);
    }
}

bool SceneObject::Receives(std::string_view op) const {
    for (const auto& c : components_) {
        if (c->destroyPending_ || !c->type_) continue;
        if (const OpInfo* o = c->type_->FindOp(op); o && o->args.size() <= 1) return true;
    }
    return false;
}

std::string SceneObject::Path() const {
    // Built from the leaf up: "Button", "Panel/Button", "UI/Panel/Button", the form Scene::Find
    // accepts.
    std::string p = name;
    for (Transform* t = transform_->parent(); t; t = t->parent()) p = t->gameObject()->name + "/" + p;
    return p;
}

}  // namespace engine
