/*
 * Turns touches and scripted clicks into calls on UI handlers and world objects. RunFrame, hooked
 * into the input phase, clicks the requested paths first and then walks the current touches. A
 * press that hits a graphic records its handlers in the pointer's Track; a primary press that
 * misses the UI picks a world object instead. Later phases go to what the Track recorded, not to
 * what lies under the pointer then, until the end or cancel removes it. Tracks and pickers live in
 * one shared State that the reset hook restores.
 */
#include "platform/ui/EventSystem.h"

#include <cmath>
#include <map>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/physics/Physics.h"
#include "platform/physics/Physics2D.h"
#include "platform/ui/Button.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/PointerEvents.h"
#include "platform/ui/RectTransform.h"

namespace engine {
namespace {

// A scripted click by path is its own pointer, so it never disturbs a finger.
constexpr int kScriptedClickPointer = -2;

// One pointer from press to release. Refs are used because a target may be destroyed in between;
// get() then gives null and the deliver functions skip it.
struct Track {
    Ref<SceneObject> press;  // took the press (down handler, else click handler)
    Ref<SceneObject> click;  // click handler found at the press
    Ref<SceneObject> drag;   // drag handler found at the press
    Ref<SceneObject> world;  // world object under a primary press
    glm::vec2 pressPos{0.f}, lastPos{0.f};
    bool overUI = false;
};

struct State {
    std::map<int, Track> tracks;
    EventSystem::Picker2D picker2D;
    EventSystem::Picker3D picker3D;
};

State& S() {
    static State s;
    return s;
}

bool Listening(const Component* c) {
    auto* b = dynamic_cast<const Behaviour*>(c);
    return b && b->isActiveAndEnabled() && !b->destroyPending();
}

// The nearest object at or above `o` with a listening component of handler type I.
template <class I>
SceneObject* FindHandler(SceneObject* o) {
    // The climb lets a label inside a button lead to the button; a disabled handler is passed over
    // and the search goes on upward.
    for (; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr) {
        for (const auto& c : o->components())
            if (dynamic_cast<I*>(c.get()) && Listening(c.get())) return o;
    }
    return nullptr;
}

// Runs `f` on each listening handler of type I on `o`; the list is copied first, a
// handler may add or remove components.
template <class I, class F>
void Deliver(SceneObject* o, F&& f) {
    if (!o || o->destroyPending()) return;
    std::vector<Component*> comps;
    for (const auto& c : o->components()) comps.push_back(c.get());
    // Listening is asked just before each call, so a component disabled by an earlier handler is
    // skipped.
    for (Component* c : comps) {
        auto* h = dynamic_cast<I*>(c);
        if (h && Listening(c)) f(*h);
    }
}

enum class MouseEvent { Down, Drag, Up };

void DeliverMouse(SceneObject* o, MouseEvent e) {
    if (!o || o->destroyPending() || !o->activeInHierarchy()) return;
    std::vector<Component*> comps;
    for (const auto& c : o->components()) comps.push_back(c.get());
    for (Component* c : comps) {
        auto* b = dynamic_cast<Behaviour*>(c);
        if (!b || !Listening(c)) continue;
        switch (e) {
            case MouseEvent::Down:
                b->OnMouseDown();
                break;
            case MouseEvent::Drag:
                b->OnMouseDrag();
                break;
            case MouseEvent::Up:
                b->OnMouseUp();
                break;
        }
    }
}

PointerEventData Data(int id, glm::vec2 pos, glm::vec2 delta, const Track& t, SceneObject* hit) {
    PointerEventData d;
    d.pointerId = id;
    d.position = pos;
    d.delta = delta;
    d.pressPosition = t.pressPos;
    d.hit = hit;
    d.pressed = t.press.get();
    return d;
}

SceneObject* HitObject(glm::vec2 p) {
    Graphic* g = EventSystem::RaycastUI(p);
    return g ? g->gameObject() : nullptr;
}

void Press(int id, glm::vec2 pos, Track& t, SceneObject* hit) {
    t.pressPos = t.lastPos = pos;
    t.overUI = true;
    SceneObject* down = FindHandler<IPointerDownHandler>(hit);
    SceneObject* click = FindHandler<IPointerClickHandler>(hit);
    // Without a down handler the click handler's object stands in as the pressed one, and gets the
    // up event if it handles that.
    t.press = down ? down : click;
    t.click = click;
    t.drag = FindHandler<IDragHandler>(hit);
    PointerEventData d = Data(id, pos, {0.f, 0.f}, t, hit);
    Deliver<IPointerDownHandler>(down, [&](IPointerDownHandler& h) { h.OnPointerDown(d); });
}

void Release(int id, glm::vec2 pos, Track& t, bool canceled) {
    SceneObject* hit = HitObject(pos);
    PointerEventData d = Data(id, pos, pos - t.lastPos, t, hit);
    // Goes to the pressed object even if the pointer has left it, so a button's count of holding
    // pointers comes back down.
    Deliver<IPointerUpHandler>(t.press.get(), [&](IPointerUpHandler& h) { h.OnPointerUp(d); });
    if (canceled) return;
    SceneObject* click = t.click.get();
    // Handlers are compared, not graphics: pressing a button's label and releasing on its
    // background is still a click, while releasing on another button is not.
    if (click && FindHandler<IPointerClickHandler>(hit) == click)
        Deliver<IPointerClickHandler>(click, [&](IPointerClickHandler& h) { h.OnPointerClick(d); });
}

void ProcessPointers() {
    State& s = S();
    for (const Touch& touch : input_detail::AllTouches()) {
        const int id = touch.fingerId;
        const bool primary = id == 0;
        switch (touch.phase) {
            case TouchPhase::Began: {
                Track t;
                if (SceneObject* hit = HitObject(touch.position)) {
                    // The left button landed on the UI: it must not also strike in the world.
                    if (primary) Input::SuppressSource(DeviceInput::SourceId("mouse0"));
                    // Stored before the handlers run, so a down handler that asks IsPointerOverUI
                    // already sees this pointer. A std::map entry stays in place when others are
                    // added.
                    s.tracks[id] = t;
                    Press(id, touch.position, s.tracks[id], hit);
                } else {
                    t.pressPos = t.lastPos = touch.position;
                    if (primary) t.world = EventSystem::PickWorld(touch.position);
                    s.tracks[id] = t;
                    DeliverMouse(s.tracks[id].world.get(), MouseEvent::Down);
                }
                break;
            }
            case TouchPhase::Moved:
            case TouchPhase::Stationary: {
                // A pointer may have no track, as when state was reset while it was held; it is
                // then ignored until its next press.
                auto it = s.tracks.find(id);
                if (it == s.tracks.end()) break;
                Track& t = it->second;
                // UI drags are sent on movement alone, with the delta since the last position
                // seen: (100, 50) to (104, 50) gives (4, 0). OnMouseDrag below is also sent while
                // the pointer is still.
                if (t.overUI && touch.position != t.lastPos) {
                    PointerEventData d =
                        Data(id, touch.position, touch.position - t.lastPos, t, HitObject(touch.position));
                    Deliver<IDragHandler>(t.drag.get(), [&](IDragHandler& h) { h.OnDrag(d); });
                }
                t.lastPos = touch.position;
                DeliverMouse(t.world.get(), MouseEvent::Drag);
                break;
            }
            case TouchPhase::Ended:
            case TouchPhase::Canceled: {
                auto it = s.tracks.find(id);
                if (it == s.tracks.end()) break;
                // Copied and erased first, so the handlers run with this pointer no longer held,
                // and the copy outlives whatever they do to the map.
                Track t = it->second;
                s.tracks.erase(it);
                if (t.overUI) Release(id, touch.position, t, touch.phase == TouchPhase::Canceled);
                DeliverMouse(t.world.get(), MouseEvent::Up);
                break;
            }
        }
    }
}

void RunFrame() {
    for (const std::string& path : Input::TakeUiClicks()) EventSystem::ClickPath(path);
    ProcessPointers();
}

// Physics picking. 2D volumes lie in the world x-y plane: the ray is met at z = 0.
SceneObject* Default2D(glm::vec2 screen) {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0.f});
    glm::vec2 p{ray.origin.x, ray.origin.y};
    if (!cam->orthographic) {
        if (std::abs(ray.direction.z) < 1e-6f) return nullptr;
        // Solves origin.z + t * direction.z = 0. The centre ray of a camera at z -10 facing +Z
        // with near plane 0.3 starts at -9.7, so t is 9.7; a negative t means the plane is behind.
        float t = -ray.origin.z / ray.direction.z;
        if (t < 0.f) return nullptr;
        glm::vec3 hit = ray.GetPoint(t);
        p = {hit.x, hit.y};
    }
    Collider2D* c = Physics2D::OverlapPoint(p);
    return c ? c->gameObject() : nullptr;
}

// Triggers are left out: invisible volumes (zones, water) must not catch taps.
SceneObject* Default3D(glm::vec2 screen) {
    Camera* cam = Camera::main();
    if (!cam) return nullptr;
    Ray ray = cam->ScreenPointToRay({screen.x, screen.y, 0.f});
    auto hit = Physics::Raycast(ray, cam->farClipPlane, cam->cullingMask & Physics::kDefaultRaycastLayers);
    return hit ? hit->gameObject() : nullptr;
}

// Also puts the default pickers back, so a custom picker must be set again after a reset.
void ResetAll() {
    State& s = S();
    s.tracks.clear();
    s.picker2D = Default2D;
    s.picker3D = Default3D;
}

[[maybe_unused]] const bool g_hooks = [] {
    ResetAll();
    Engine::AddHook(
        Phase::Input, kEventSystemOrder, [] { RunFrame(); }, "ui.events");
    Engine::AddHook(
        Phase::Reset, 0, [] { ResetAll(); }, "ui.events.reset");
    return true;
}();

bool Contains(const SceneObject* ancestor, const SceneObject* o) {
    for (; o; o = o->transform()->parent() ? o->transform()->parent()->gameObject() : nullptr)
        if (o == ancestor) return true;
    return false;
}

}  // namespace

std::vector<Graphic*> EventSystem::RaycastAllUI(glm::vec2 p) {
    std::vector<Graphic*> out;
    std::vector<Canvas*> canvases = Canvas::SortedCanvases();
    // Both lists come bottom first, so reading them backwards yields the topmost graphic first.
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        std::vector<Graphic*> gs = (*c)->GraphicsInDrawOrder();
        for (auto g = gs.rbegin(); g != gs.rend(); ++g)
            if ((*g)->raycastTarget && (*g)->ScreenRect().Contains(p)) out.push_back(*g);
    }
    return out;
}

Graphic* EventSystem::RaycastUI(glm::vec2 p) {
    std::vector<Canvas*> canvases = Canvas::SortedCanvases();
    for (auto c = canvases.rbegin(); c != canvases.rend(); ++c) {
        std::vector<Graphic*> gs = (*c)->GraphicsInDrawOrder();
        for (auto g = gs.rbegin(); g != gs.rend(); ++g)
            if ((*g)->raycastTarget && (*g)->ScreenRect().Contains(p)) return *g;
    }
    return nullptr;
}

SceneObject* EventSystem::PickWorld(glm::vec2 p) {
    State& s = S();
    // A 2D hit wins over a 3D one whatever their depths; the 3D picker is asked when 2D finds
    // nothing.
    if (s.picker2D)
        if (SceneObject* o = s.picker2D(p)) return o;
    if (s.picker3D) return s.picker3D(p);
    return nullptr;
}

bool EventSystem::IsPointerOverUI(int pointerId) {
    // A press that began on the UI counts while it is held, even after sliding off. A negative id
    // matches any held pointer; ids of 0 and below then fall back to what is under the mouse,
    // while other fingers count only while held.
    for (const auto& [id, t] : S().tracks)
        if (t.overUI && (pointerId < 0 || id == pointerId)) return true;
    if (pointerId <= 0) return RaycastUI(Input::mousePosition()) != nullptr;
    return false;
}

bool EventSystem::ClickPath(std::string_view path) {
    const std::string where = "Click " + std::string(path);
    SceneObject* o = Scene::Active().FindIncludingInactive(path);
    if (!o) {
        Log::Warning(where + ": no such object; nothing clicked");
        return false;
    }
    if (!o->activeInHierarchy()) {
        Log::Warning(where + ": the object is inactive; nothing clicked");
        return false;
    }
    Rect r = ScreenRectOf(o);
    if (r.width <= 0.f || r.height <= 0.f) {
        Log::Warning(where + ": the object has no area on a canvas; nothing clicked");
        return false;
    }
    glm::vec2 p = r.center();
    SceneObject* hit = HitObject(p);
    // The hit must be the object or something inside it; a panel lying over its centre makes the
    // click fail, as it would for a finger.
    if (!hit || !Contains(o, hit)) {
        Log::Warning(
            where + ": " +
            (hit ? "covered by \"" + hit->Path() + "\"" : std::string("nothing there takes the pointer")) +
            "; nothing clicked");
        return false;
    }
    // This only warns: the press still goes ahead and the result is true, which tells that the
    // pointer was pressed and released there, not that a button acted. Click handlers other than
    // Button give no warning.
    if (SceneObject* click = FindHandler<IPointerClickHandler>(hit)) {
        bool any = false, live = false;
        for (Button* b : click->GetComponents<Button>()) {
            any = true;
            live = live || b->IsInteractable();
        }
        if (any && !live) Log::Warning(where + ": the button is not interactable");
    }
    // Kept out of the shared tracks, so no held pointer appears. Release tests the hit again, so a
    // down handler that hides the object stops the click.
    Track t;
    Press(kScriptedClickPointer, p, t, hit);
    Release(kScriptedClickPointer, p, t, false);
    return true;
}

void EventSystem::SetPicker2D(Picker2D fn) {
    // An empty function brings the default picker back.
    S().picker2D = fn ? std::move(fn) : Picker2D(Default2D);
}
void EventSystem::SetPicker3D(Picker3D fn) {
    S().picker3D = fn ? std::move(fn) : Picker3D(Default3D);
}

}  // namespace engine
