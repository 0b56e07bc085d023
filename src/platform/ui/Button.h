#pragma once
// A UI button. A click (press and release over it) does nothing unless the
// button is interactable, enabled and on an active object; then it runs its
// authored bindings in order, then its runtime listeners in the order added.
//
// An authored binding {"target": {"ref": "Path"}, "op": "Name", "arg": value}
// runs operation `op` on every component of the target that has one, like a
// message by name; `arg` may be an int, float, string, bool or absent. A target
// that is gone, or has no component with that operation, is logged and skipped.
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/PointerEvents.h"

namespace engine {

struct ClickBinding {
    Ref<SceneObject> target;
    std::string op;
    Value arg;  // monostate when absent
};

template <>
struct Codec<ClickBinding> {
    static void Load(const nlohmann::json& j, ClickBinding& v, LoadContext& ctx);
    static void Save(const ClickBinding& v, nlohmann::json& out);
    static void Visit(ClickBinding& v, const RefVisitor& f) { f(v.target); }
};

using ListenerHandle = std::uint64_t;  // 0 is never a valid handle

// The click event: authored bindings (content, copied with the object) and
// runtime listeners (code; never copied to a clone).
class ClickEvent {
  public:
    std::vector<ClickBinding> bindings;

    ClickEvent() = default;
    ClickEvent(const ClickEvent& o) : bindings(o.bindings) {}
    ClickEvent& operator=(const ClickEvent& o) {
        bindings = o.bindings;
        return *this;
    }

    ListenerHandle AddListener(std::function<void()> fn);
    // False when the handle is not (or no longer) registered.
    bool RemoveListener(ListenerHandle h);
    // Removes the runtime listeners; authored bindings stay (they are content).
    void RemoveAllListeners();
    [[nodiscard]] std::size_t listenerCount() const noexcept { return listeners_.size(); }

    // Runs bindings, then listeners. Listeners added or removed while it runs take effect
    // from the next invocation (a removed one is not called). `where` names the button in logs.
    void Invoke(const std::string& where);

  private:
    struct Listener {
        ListenerHandle handle;
        std::function<void()> fn;
    };
    std::vector<Listener> listeners_;
    ListenerHandle next_ = 1;
};

template <>
struct Codec<ClickEvent> {
    static void Load(const nlohmann::json& j, ClickEvent& v, LoadContext& ctx);
    static void Save(const ClickEvent& v, nlohmann::json& out);
    static void Visit(ClickEvent& v, const RefVisitor& f) {
        for (ClickBinding& b : v.bindings) Codec<ClickBinding>::Visit(b, f);
    }
};

class Button : public Behaviour,
               public IPointerDownHandler,
               public IPointerUpHandler,
               public IPointerClickHandler {
  public:
    bool interactable = true;
    ClickEvent onClick;

    // Held down by a pointer right now (for the renderer's pressed tint).
    [[nodiscard]] bool isPressed() const noexcept { return pressedBy_ != 0; }
    // Whether a click would do anything: interactable, enabled, object active.
    [[nodiscard]] bool IsInteractable() const;
    // A click as if from the pointer (false when it is not interactable).
    bool Click();

    void OnPointerDown(const PointerEventData& e) override;
    void OnPointerUp(const PointerEventData& e) override;
    void OnPointerClick(const PointerEventData& e) override;
    void OnEnable() override;
    void OnDisable() override;
    void Awake() override;

    // Enabled buttons on active objects, in the scene's order (as FindObjectsOfType lists
    // them), without a walk over the scene: kept until a button is enabled or disabled.
    [[nodiscard]] static const std::vector<Button*>& Live();

    static void Reflect(TypeInfo<Button>& t);

  private:
    int pressedBy_ = 0;  // pointers holding it
};

}  // namespace engine
