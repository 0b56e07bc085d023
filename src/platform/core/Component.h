#pragma once
// Components and their lifecycle.
//
// The engine calls, on a component of an object:
//   Awake      once, when the object is first active in the hierarchy (for a loaded
//              scene or a clone: after the whole scene/clone exists and its
//              references are bound, before any Start). Also for disabled behaviours.
//   OnEnable   each time the behaviour becomes enabled and its object active.
//   Start      once, at the start of the first frame in which it is active and enabled
//              (so after every Awake of its scene, before its first Update).
//   FixedUpdate every physics step (0.02 s of game time; none at time scale 0).
//   Update     every frame, LateUpdate after every Update and the sequences.
//   OnGUI      every frame, for immediate-mode drawing.
//   OnDisable  when disabled, deactivated or destroyed while enabled.
//   OnDestroy  at removal (end of frame), if it had been awoken; then its sequences end.
// A behaviour is on the Update/LateUpdate/FixedUpdate/OnGUI lists only if its
// class overrides that hook; lists are walked safely while objects come and go.
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Object.h"
#include "platform/core/Reflection.h"
#include "platform/core/Sequence.h"

namespace engine {

class SceneObject;
class Transform;
class Collider;
class Collider2D;
struct ControllerColliderHit;
struct Collision;
struct Collision2D;

class Component : public Object {
  public:
    ~Component() override;

    [[nodiscard]] SceneObject* gameObject() const noexcept { return owner_; }
    [[nodiscard]] Transform* transform() const noexcept;
    [[nodiscard]] const TypeInfoBase* type() const noexcept { return type_; }
    [[nodiscard]] const std::string& name() const;
    [[nodiscard]] const std::string& tag() const;
    [[nodiscard]] bool CompareTag(std::string_view t) const;
    // Destroy() was called on it (or its object); it goes at the end of the frame.
    [[nodiscard]] bool destroyPending() const noexcept { return destroyPending_; }

    template <class T>
    T* GetComponent() const;

    // Timed sequences this component runs (it owns them; see Sequence.h). They end when it
    // is destroyed, and so do its member sequences running on other components.
    // StopAllSequences stops the ones it runs, not its members that others run.
    SequenceHandle StartSequence(Sequence seq);
    void StopSequence(SequenceHandle h);
    void StopAllSequences();

    // Runs operation `op` by name on every component of this object.
    void SendMessage(std::string_view op, const Value& arg = {}) const;

    // Lifecycle hooks (see above). Public so the engine can tell who overrides them.
    virtual void Awake() {}
    virtual void OnDestroy() {}

  private:
    friend class SceneObject;
    friend class Scene;
    friend class Behaviour;
    SceneObject* owner_ = nullptr;
    const TypeInfoBase* type_ = nullptr;
    bool awoken_ = false;
    bool destroyPending_ = false;
};

class Behaviour : public Component {
  public:
    [[nodiscard]] bool enabled() const noexcept { return enabled_; }
    void SetEnabled(bool e);
    // Enabled, and its object active in the hierarchy.
    [[nodiscard]] bool isActiveAndEnabled() const noexcept { return listed_; }

    virtual void OnEnable() {}
    virtual void OnDisable() {}
    virtual void Start() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void FixedUpdate() {}
    virtual void OnGUI() {}

    // Contacts, from physics (other is the collider touched).
    virtual void OnTriggerEnter(Collider* /*other*/) {}
    virtual void OnTriggerStay(Collider* /*other*/) {}
    virtual void OnTriggerExit(Collider* /*other*/) {}
    virtual void OnCollisionEnter(const Collision& /*c*/) {}
    virtual void OnControllerColliderHit(const ControllerColliderHit& /*hit*/) {}
    virtual void OnTriggerEnter2D(Collider2D* /*other*/) {}
    virtual void OnTriggerExit2D(Collider2D* /*other*/) {}
    virtual void OnCollisionEnter2D(const Collision2D& /*c*/) {}
    // Pointer on this object's collider (world objects; UI has its own events).
    virtual void OnMouseDown() {}
    virtual void OnMouseDrag() {}
    virtual void OnMouseUp() {}

    [[nodiscard]] bool started() const noexcept { return started_; }

  private:
    friend class SceneObject;
    friend class Scene;
    bool enabled_ = true;
    bool listed_ = false;  // on the scene's hook lists (active and enabled)
    bool started_ = false;
    bool startQueued_ = false;
    int listIndex_[4] = {-1, -1, -1, -1};
};

}  // namespace engine
