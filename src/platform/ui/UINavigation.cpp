/*
 * Runs one focus step per frame from an Input hook and keeps what it remembers in a single State,
 * which a Reset hook replaces. RunFrame hands over to RunGui while there are immediate-mode
 * buttons. Otherwise it checks that the focus is still usable, lets primary controls claim it,
 * finishes a text entry ended the frame before, and then acts on direction, submit and back.
 * Canvas focus moves through SetFocus, because that also starts and stops typing in text fields.
 * The public queries read what the last step left behind.
 */
#include "platform/ui/UINavigation.h"

#include <cmath>
#include <limits>
#include <set>
#include <vector>

#include "platform/core/EnableOrder.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/input/InputModule.h"
#include "platform/ui/Button.h"
#include "platform/ui/EventSystem.h"
#include "platform/ui/FocusRole.h"
#include "platform/ui/GUI.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/InputField.h"
#include "platform/ui/RectTransform.h"

namespace engine {
namespace {

// After the keys are fixed for the frame.
constexpr int kNavigationOrder = kInputFinishOrder + 10;
constexpr float kStick = 0.5f;          // an axis past this is a push
constexpr float kRepeatDelay = 0.45f;   // seconds held before the focus moves again
constexpr float kRepeatPeriod = 0.12f;  // then once every this many seconds

struct State {
    Ref<SceneObject> focus;
    // Kept when the focus is cleared, so the next key press resumes at the control nearest to
    // where the focus was.
    glm::vec2 lastCenter{0.f};
    std::set<InstanceId> primariesShown;  // reachable primary controls last frame
    glm::ivec2 heldDir{0};
    float nextRepeat = 0.f;
    bool back = false;
    Ref<SceneObject> afterEntry;  // a text field whose entry Return ended last frame
    // Immediate-mode buttons have no object to refer to, so focus and press are remembered as
    // rectangles.
    std::optional<Rect> guiFocus, guiPress;
};

State& S() {
    static State s;
    return s;
}

SceneObject* ParentOf(const SceneObject* o) {
    const Transform* p = o->transform()->parent();
    return p ? p->gameObject() : nullptr;
}

bool Inside(const SceneObject* ancestor, const SceneObject* o) {
    for (; o; o = ParentOf(o))
        if (o == ancestor) return true;
    return false;
}

// A role on an ancestor covers everything under it; a disabled role has no effect.
bool Skipped(const SceneObject* o) {
    for (; o; o = ParentOf(o))
        if (const auto* r = o->GetComponent<FocusRole>(); r && r->skip && r->enabled()) return true;
    return false;
}

bool IsControl(const SceneObject* o) {
    if (!o || o->destroyPending() || !o->activeInHierarchy()) return false;
    for (const Button* b : o->GetComponents<Button>())
        if (b->IsInteractable()) return true;
    const auto* f = o->GetComponent<InputField>();
    return f && f->isActiveAndEnabled();
}

// The pointer could press it: its centre is on it and not under something else.
bool Reachable(const SceneObject* o, Rect* rect = nullptr) {
    Rect r = ScreenRectOf(o);
    if (r.width <= 0.f || r.height <= 0.f) return false;
    // Written before the raycast, so a covered object still fills `rect` although the result is
    // false.
    if (rect) *rect = r;
    const Graphic* g = EventSystem::RaycastUI(r.center());
    // The topmost graphic may be a child of the control, such as a button's label, so a hit
    // anywhere inside `o` counts.
    return g && Inside(o, g->gameObject());
}

struct Control {
    SceneObject* obj;
    glm::vec2 center;
};

std::vector<Control> Controls() {
    std::vector<Control> out;
    auto consider = [&](SceneObject* o) {
        Rect r;
        if (!IsControl(o) || Skipped(o) || !Reachable(o, &r)) return;
        // An object with several buttons, or with a button and a text field, is listed once.
        for (const Control& c : out)
            if (c.obj == o) return;
        out.push_back({o, r.center()});
    };
    for (Button* b : Button::Live()) consider(b->gameObject());
    for (InputField* f : EnableOrder<InputField>::Live()) consider(f->gameObject());
    return out;
}

InputField* EditingField(SceneObject* o) {
    auto* f = o ? o->GetComponent<InputField>() : nullptr;
    return f && f->isFocused() ? f : nullptr;
}

// The nearest control in direction `d` from `from`: distance along it, sideways drift
// counting double, so a control straight ahead wins over a closer one off to the side.
SceneObject* Nearest(const std::vector<Control>& controls, const SceneObject* skip, glm::vec2 from,
                     glm::vec2 d) {
    SceneObject* best = nullptr;
    float bestScore = std::numeric_limits<float>::max();
    for (const Control& c : controls) {
        if (c.obj == skip) continue;
        glm::vec2 v = c.center - from;
        float along = glm::dot(v, d);
        // A control must lie more than one pixel ahead, so neighbours in the same row do not
        // answer an up or down press.
        if (along <= 1.f) continue;
        float side = std::abs(v.x * d.y - v.y * d.x);
        // Going right, a control at offset (100, 0) scores 100, while one at (60, 30) scores 60 +
        // 2 * 30 = 120 and loses.
        float score = along + 2.f * side;
        if (score < bestScore) {
            bestScore = score;
            best = c.obj;
        }
    }
    return best;
}

// Gives nullptr for an empty list; on equal distances the earlier entry wins.
SceneObject* Closest(const std::vector<Control>& controls, glm::vec2 from) {
    SceneObject* best = nullptr;
    float bestDist = std::numeric_limits<float>::max();
    for (const Control& c : controls) {
        float dist = glm::length(c.center - from);
        if (dist < bestDist) {
            bestDist = dist;
            best = c.obj;
        }
    }
    return best;
}

// Primary controls reachable now; `fresh` gets the ones that were not last frame.
std::vector<SceneObject*> ShownPrimaries(std::vector<SceneObject*>& fresh) {
    State& s = S();
    std::vector<SceneObject*> shown;
    std::set<InstanceId> ids;
    for (FocusRole* r : EnableOrder<FocusRole>::Live()) {
        SceneObject* o = r->gameObject();
        if (!r->primary || !IsControl(o) || Skipped(o) || !Reachable(o)) continue;
        shown.push_back(o);
        ids.insert(o->GetInstanceID());
        if (!s.primariesShown.count(o->GetInstanceID())) fresh.push_back(o);
    }
    // The set is replaced rather than added to, so a primary control that was hidden and comes
    // back counts as fresh again.
    s.primariesShown = std::move(ids);
    return shown;
}

// One step a frame: an edge moves at once, a hold repeats after a delay.
glm::ivec2 Direction() {
    State& s = S();
    const float x = Input::GetAxisRaw("UI Horizontal"), y = Input::GetAxisRaw("UI Vertical");
    glm::ivec2 dir{0};
    // Only one axis is ever set; on an exact diagonal the horizontal one wins.
    if (std::abs(x) >= std::abs(y) && std::abs(x) >= kStick) dir.x = x > 0.f ? 1 : -1;
    if (std::abs(y) > std::abs(x) && std::abs(y) >= kStick) dir.y = y > 0.f ? 1 : -1;
    const float now = Time::unscaledTime;
    if (dir == glm::ivec2{0}) {
        // Letting go forgets the held direction, so the next push moves at once even if it goes
        // the same way.
        s.heldDir = dir;
        return dir;
    }
    if (dir != s.heldDir) {
        s.heldDir = dir;
        // Changing direction without letting go also counts as a new push. One made at 10.00 s
        // moves then, again at 10.45 s and from there about every 0.12 s.
        s.nextRepeat = now + kRepeatDelay;
        return dir;
    }
    if (now >= s.nextRepeat) {
        s.nextRepeat = now + kRepeatPeriod;
        return dir;
    }
    return glm::ivec2{0};
}

void FocusUnderPointer() {
    for (const Touch& t : input_detail::AllTouches()) {
        if (t.phase != TouchPhase::Began) continue;
        const Graphic* g = EventSystem::RaycastUI(t.position);
        for (SceneObject* o = g ? g->gameObject() : nullptr; o; o = ParentOf(o)) {
            // The innermost control under the pointer ends the walk even when it is skipped, so a
            // press on it does not focus a control around it.
            if (IsControl(o)) {
                if (!Skipped(o)) UINavigation::SetFocus(o);
                break;
            }
        }
    }
}

void Press(SceneObject* o) {
    if (auto* f = o->GetComponent<InputField>(); f && f->isActiveAndEnabled()) {
        f->ActivateInputField();
        return;
    }
    // Only the first button that accepts the click is pressed.
    for (Button* b : o->GetComponents<Button>())
        if (b->Click()) return;
}

// The tolerance lets a button that shifted by less than a pixel since the press still match it.
bool SameRect(const Rect& a, const Rect& b) {
    return std::abs(a.x - b.x) < 1.f && std::abs(a.y - b.y) < 1.f && std::abs(a.width - b.width) < 1.f &&
           std::abs(a.height - b.height) < 1.f;
}

// An immediate-mode screen: its buttons, y flipped to point up like the canvases'.
void RunGui(const std::vector<Rect>& rects) {
    State& s = S();
    std::vector<Control> controls;
    // Entries are numbered from 1 because a 0 would be nullptr, which Nearest returns when it
    // finds nothing. These pointers are only compared and turned back into indices, never
    // dereferenced.
    for (std::size_t i = 0; i < rects.size(); ++i) {
        const Rect& r = rects[i];
        // The index stands in for an object: these buttons are only rects.
        controls.push_back(
            {reinterpret_cast<SceneObject*>(i + 1), {r.x + r.width * 0.5f, -(r.y + r.height * 0.5f)}});
    }
    std::size_t current = 0;
    if (s.guiFocus) {
        const glm::vec2 was{s.guiFocus->x + s.guiFocus->width * 0.5f,
                            -(s.guiFocus->y + s.guiFocus->height * 0.5f)};
        // The focus is found again by position each frame, so when its button moves or vanishes
        // the nearest one takes over.
        current = reinterpret_cast<std::size_t>(Closest(controls, was)) - 1;
    }
    const glm::ivec2 dir = Direction();
    if (dir != glm::ivec2{0})
        if (SceneObject* next =
                Nearest(controls, controls[current].obj, controls[current].center, glm::vec2(dir)))
            current = reinterpret_cast<std::size_t>(next) - 1;
    s.guiFocus = rects[current];
    // A press that no button has taken by the next step is dropped.
    s.guiPress.reset();
    if (Input::GetKeyDown(KeyCode::Return) || Input::GetButtonDown("Submit")) s.guiPress = rects[current];
    s.back = Input::GetKeyUp(KeyCode::Escape) || Input::GetButtonUp("Cancel");
}

void RunFrame() {
    State& s = S();
    s.back = false;
    if (const std::vector<Rect>& gui = GUI::ButtonRects(); !gui.empty()) {
        RunGui(gui);
        return;
    }
    s.guiFocus.reset();
    s.guiPress.reset();
    FocusUnderPointer();

    SceneObject* focus = s.focus.get();
    Rect rect;
    // `rect` is filled whenever the focus passes these tests, which the line updating lastCenter
    // relies on.
    if (focus && (!IsControl(focus) || Skipped(focus) || !Reachable(focus, &rect))) {
        UINavigation::SetFocus(nullptr);
        focus = nullptr;
    }
    // Follows a control that moves or resizes while it has the focus.
    if (focus) s.lastCenter = rect.center();

    std::vector<SceneObject*> fresh;
    std::vector<SceneObject*> primaries = ShownPrimaries(fresh);
    // A newly shown primary control takes the focus even from another control, while one already
    // on show only fills an empty focus. Among several, the last in enable order wins.
    if (!fresh.empty())
        UINavigation::SetFocus(fresh.back());
    else if (!focus && !primaries.empty())
        UINavigation::SetFocus(primaries.back());
    focus = s.focus.get();

    // Applies only if the field still has the focus; a pointer press or a new primary control may
    // have moved it earlier in this step.
    if (SceneObject* field = s.afterEntry.get(); field && field == focus) {
        if (auto* f = EditingField(field)) f->DeactivateInputField();  // pad A: no Return reached it
        // Canvas rectangles have y pointing up, so (0, -1) looks below the field. With nothing
        // there the field keeps the focus but no longer takes typing.
        if (SceneObject* next = Nearest(Controls(), focus, s.lastCenter, {0.f, -1.f}))
            UINavigation::SetFocus(next);
        focus = s.focus.get();
    }
    s.afterEntry = nullptr;

    const glm::ivec2 dir = Direction();
    const bool submit = Input::GetKeyDown(KeyCode::Return) || Input::GetButtonDown("Submit");
    s.back = Input::GetKeyUp(KeyCode::Escape) || (focus && Input::GetButtonUp("Cancel"));

    // Listing the controls costs a raycast for each candidate, so it is done only on frames with
    // something to act on.
    if (dir != glm::ivec2{0} || submit || s.back) {
        std::vector<Control> controls = Controls();
        // Back on its own goes past this test, because a cancel control can be pressed without a
        // focus.
        if (!focus && (dir != glm::ivec2{0} || submit)) {
            // The first key press only shows where the focus is.
            UINavigation::SetFocus(Closest(controls, s.lastCenter));
            return;
        }
        // A direction wins over a submit in the same frame.
        if (focus && dir != glm::ivec2{0}) {
            if (SceneObject* next = Nearest(controls, focus, s.lastCenter, glm::vec2(dir)))
                UINavigation::SetFocus(next);
        } else if (focus && submit) {
            if (EditingField(focus)) {
                // The field ends its entry itself (taking what was typed this frame too);
                // the control below it, its panel's confirm, is next.
                s.afterEntry = focus;
            } else {
                Press(focus);
            }
        }
        if (s.back) {
            SceneObject* cancel = nullptr;
            float best = std::numeric_limits<float>::max();
            // With several cancel controls reachable, the one closest to the last focus position
            // is pressed.
            for (FocusRole* r : EnableOrder<FocusRole>::Live()) {
                SceneObject* o = r->gameObject();
                Rect cr;
                if (!r->cancel || !IsControl(o) || Skipped(o) || !Reachable(o, &cr)) continue;
                float dist = glm::length(cr.center() - s.lastCenter);
                if (dist < best) {
                    best = dist;
                    cancel = o;
                }
            }
            if (cancel) {
                // The focus is read again here because the move or press above may have changed
                // it. Typing stops before the cancel control acts.
                if (auto* f = EditingField(s.focus.get())) f->DeactivateInputField();
                Press(cancel);
                // The request has been used up, so BackPressed() stays false for the screens.
                s.back = false;
            }
        }
    }
}

void ResetAll() {
    S() = State{};
}

// The variable exists for its initialiser, which registers both hooks during static
// initialisation.
[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::Input, kNavigationOrder, [] { RunFrame(); }, "ui.navigation");
    Engine::AddHook(
        Phase::Reset, 0, [] { ResetAll(); }, "ui.navigation.reset");
    return true;
}();

}  // namespace

SceneObject* UINavigation::Focused() {
    return S().focus.get();
}

void UINavigation::SetFocus(SceneObject* control) {
    State& s = S();
    SceneObject* old = s.focus.get();
    // Setting the same control again changes nothing, so it does not restart typing in a field
    // whose entry has ended.
    if (old == control) return;
    // The old field stops before the new one starts, so two fields are not left typing together.
    if (auto* f = EditingField(old)) f->DeactivateInputField();
    s.focus = control ? Ref<SceneObject>(control) : Ref<SceneObject>();
    if (!control) return;
    Rect r = ScreenRectOf(control);
    // A control without an area keeps the earlier position as the starting point for navigation.
    if (r.width > 0.f && r.height > 0.f) s.lastCenter = r.center();
    if (auto* f = control->GetComponent<InputField>(); f && f->isActiveAndEnabled()) f->ActivateInputField();
}

std::optional<Rect> UINavigation::GuiFocus() {
    return S().guiFocus;
}

bool UINavigation::TakeGuiPress(const Rect& rect) {
    State& s = S();
    if (!s.guiPress || !SameRect(*s.guiPress, rect)) return false;
    // Cleared on the first match, so one key press cannot click a second button with the same
    // rectangle.
    s.guiPress.reset();
    return true;
}

bool UINavigation::BackPressed() {
    return S().back;
}

bool UINavigation::CanFocus(const SceneObject* o) {
    // The cheap tests come first; Reachable does a raycast.
    return IsControl(o) && !Skipped(o) && Reachable(o);
}

}  // namespace engine
