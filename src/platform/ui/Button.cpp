/*
 * Loads and saves click bindings as JSON and carries out button clicks. Pointer clicks, ActionKey
 * and the reflected Click operation all go through Button::Click, which checks that the button is
 * usable, plays the sound and invokes onClick. That event first sends the bindings' operations to
 * their targets, then calls the listeners added in code. Enabled buttons are registered in
 * EnableOrder, from which Live builds a list in scene order.
 */
#include "platform/ui/Button.h"

#include "platform/ui/ClickSound.h"

#include <algorithm>
#include <limits>

#include "platform/core/EnableOrder.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"

namespace engine {
void Codec<ClickBinding>::Load(const nlohmann::json& j, ClickBinding& v, LoadContext& ctx) {
    if (!j.is_object())
        ctx.Fail("expected {\"target\": {\"ref\": ...}, \"op\": ..., \"arg\": ...}, got " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "target" && it.key() != "op" && it.key() != "arg")
            ctx.Fail("unknown field \"" + it.key() + "\" of a click binding");
    if (!j.contains("target")) ctx.Fail("a click binding needs a \"target\"");
    if (!j.contains("op") || !j["op"].is_string() || j["op"].get<std::string>().empty())
        ctx.Fail("a click binding needs an operation name in \"op\"");
    {
        PathScope s(ctx, "target");
        Codec<Ref<SceneObject>>::Load(j["target"], v.target, ctx);
    }
    v.op = j["op"].get<std::string>();
    {
        PathScope s(ctx, "op");
        // The check needs the target object itself, so it runs after loading. It holds v by
        // reference: the binding must stay at its address until then. A null target passes here;
        // Invoke warns about it.
        ctx.DeferCheck([&v]() -> std::string {
            const SceneObject* target = v.target.get();
            if (!target || target->Receives(v.op)) return {};
            return "no component of \"" + target->name + "\" has an operation \"" + v.op + "\"";
        });
    }
    v.arg = std::monostate{};
    if (!j.contains("arg")) return;
    PathScope s(ctx, "arg");
    const auto& a = j["arg"];
    if (a.is_null()) {
        v.arg = std::monostate{};
    } else if (a.is_boolean()) {
        v.arg = a.get<bool>();
    } else if (a.is_number_integer()) {
        long long x = a.get<long long>();
        // The unsigned value is compared separately because reading it as long long can wrap:
        // 18446744073709551615 would become -1 and pass the first two tests.
        if (x < std::numeric_limits<int>::min() || x > std::numeric_limits<int>::max() ||
            (a.is_number_unsigned() &&
             a.get<unsigned long long>() > static_cast<unsigned long long>(std::numeric_limits<int>::max())))
            ctx.Fail("integer " + a.dump() + " out of range");
        v.arg = static_cast<int>(x);
    } else if (a.is_number_float()) {
        v.arg = NumberIn<float>(a, ctx);
    } else if (a.is_string()) {
        v.arg = a.get<std::string>();
    } else {
        ctx.Fail("expected an int, float, string, bool or null argument, got " + JsonTypeName(a));
    }
}

void Codec<ClickBinding>::Save(const ClickBinding& v, nlohmann::json& out) {
    nlohmann::json j{{"target", Saved(v.target)}, {"op", v.op}};
    // An empty argument matches no branch and writes no "arg", which Load reads back as empty.
    if (auto* b = std::get_if<bool>(&v.arg))
        j["arg"] = *b;
    else if (auto* i = std::get_if<int>(&v.arg))
        j["arg"] = *i;
    else if (auto* f = std::get_if<float>(&v.arg))
        j["arg"] = *f;
    else if (auto* s = std::get_if<std::string>(&v.arg))
        j["arg"] = *s;
    out = std::move(j);
}

void Codec<ClickEvent>::Load(const nlohmann::json& j, ClickEvent& v, LoadContext& ctx) {
    Codec<std::vector<ClickBinding>>::Load(j, v.bindings, ctx);
}

void Codec<ClickEvent>::Save(const ClickEvent& v, nlohmann::json& out) {
    Codec<std::vector<ClickBinding>>::Save(v.bindings, out);
}

ListenerHandle ClickEvent::AddListener(std::function<void()> fn) {
    // An empty function is not stored, since calling it would throw; the caller gets 0.
    if (!fn) return 0;
    ListenerHandle h = next_++;
    listeners_.push_back({h, std::move(fn)});
    return h;
}

bool ClickEvent::RemoveListener(ListenerHandle h) {
    auto it =
        std::find_if(listeners_.begin(), listeners_.end(), [h](const Listener& l) { return l.handle == h; });
    if (it == listeners_.end()) return false;
    listeners_.erase(it);
    return true;
}

void ClickEvent::RemoveAllListeners() {
    listeners_.clear();
}

void ClickEvent::Invoke(const std::string& where) {
    // Copies: a handler may edit the bindings or listeners of this very event.
    std::vector<ClickBinding> bound = bindings;
    for (const ClickBinding& b : bound) {
        SceneObject* target = b.target.get();
        // Checked just before each send, because an operation sent earlier in this loop may have
        // destroyed the target.
        if (!target || target->destroyPending()) {
            Log::Warning(where + ": click target of \"" + b.op + "\" is gone; skipped");
            continue;
        }
        if (!target->Receives(b.op)) {
            Log::Warning(where + ": \"" + target->name + "\" has no operation \"" + b.op + "\"; skipped");
            continue;
        }
        target->SendMessage(b.op, b.arg);
    }
    // Only handles are copied, and each is looked up again before its call. With listeners 1, 2
    // and 3, if 1 removes 2 and adds 4, then 3 still runs, 2 does not, and 4 waits for the next
    // Invoke.
    std::vector<ListenerHandle> handles;
    handles.reserve(listeners_.size());
    for (const Listener& l : listeners_) handles.push_back(l.handle);
    for (ListenerHandle h : handles) {
        auto it = std::find_if(listeners_.begin(), listeners_.end(),
                               [h](const Listener& l) { return l.handle == h; });
        if (it == listeners_.end()) continue;  // removed by an earlier handler
        std::function<void()> fn = it->fn;     // it may remove itself while running
        fn();
    }
}

bool Button::IsInteractable() const {
    return interactable && isActiveAndEnabled() && !destroyPending();
}

// True means the click was accepted; bindings may still have been skipped with a warning.
bool Button::Click() {
    if (!IsInteractable()) return false;
    ClickSound::Play();
    onClick.Invoke(gameObject()->Path());
    return true;
}

void Button::OnPointerDown(const PointerEventData&) {
    if (IsInteractable()) ++pressedBy_;
}

void Button::OnPointerUp(const PointerEventData&) {
    // An up can arrive without a counted down: the press came while the button was not
    // interactable, or OnDisable has reset the count. The test keeps it from reaching -1.
    if (pressedBy_ > 0) --pressedBy_;
}

void Button::OnPointerClick(const PointerEventData&) {
    Click();
}

void Button::OnEnable() {
    EnableOrder<Button>::Add(this);
}

void Button::OnDisable() {
    pressedBy_ = 0;
    EnableOrder<Button>::Remove(this);
}

// The sorted copy is rebuilt only when EnableOrder's version has changed. Callers get a reference
// to the static list itself, so enabling or disabling a button and calling Live again inside a
// loop over it can invalidate the loop's iterators.
const std::vector<Button*>& Button::Live() {
    static std::vector<Button*> live;
    static std::uint64_t version = ~std::uint64_t{0};
    if (version != EnableOrder<Button>::Version()) {
        live = EnableOrder<Button>::Live();
        std::sort(live.begin(), live.end(), [](const Button* a, const Button* b) {
            return a->gameObject()->sceneOrder() < b->gameObject()->sceneOrder();
        });
        version = EnableOrder<Button>::Version();
    }
    return live;
}

// This only warns and keeps the binding; Invoke tests the target again at each click.
void Button::Awake() {
    // Broken bindings are content faults: say so at load, not only at the first click.
    for (const ClickBinding& b : onClick.bindings) {
        const SceneObject* target = b.target.get();
        if (target && !target->Receives(b.op))
            Log::Warning(gameObject()->Path() + ": click binding \"" + b.op + "\": \"" + target->name +
                         "\" has no such operation");
    }
}

// Registering Click as an operation lets another button's binding press this one.
void Button::Reflect(TypeInfo<Button>& t) {
    t.field("interactable", &Button::interactable)
        .field("onClick", &Button::onClick)
        .op("Click", &Button::Click);
}

ENGINE_COMPONENT(Button);

}  // namespace engine
