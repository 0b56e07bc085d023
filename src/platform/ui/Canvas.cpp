/*
 * Works out where a canvas lies on the screen, how many pixels its units take, and which graphics
 * it draws in what order. World-space canvases get position, scale and visibility from one
 * projection through the main camera, recomputed on each call rather than cached. Enabled canvases
 * sit in a shared EnableOrder list, which SortedCanvases filters and sorts, while
 * GraphicsInDrawOrder walks the objects under a single canvas.
 */
#include "platform/ui/Canvas.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "platform/core/EnableOrder.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace engine {
namespace {

// Adds an object's own graphics before its children's, so children and later siblings land on top.
// An early return drops the whole subtree, not just this object.
void Collect(const SceneObject* o, const Canvas* self, std::vector<Graphic*>& out) {
    if (!o->activeInHierarchy()) return;
    // Comparing with self lets the walk start at a canvas that overrides sorting; otherwise it
    // would collect nothing.
    if (auto* c = o->GetComponent<Canvas>(); c && c != self) {
        if (!c->enabled() || c->overrideSorting) return;  // hidden, or drawn in its own turn
    }
    for (Graphic* g : o->GetComponents<Graphic>())
        if (g->isActiveAndEnabled()) out.push_back(g);
    for (Transform* child : o->transform()->children()) Collect(child->gameObject(), self, out);
}

}  // namespace

namespace {

constexpr float kNearestWorldCanvas = 2.f;  // metres in front of the camera

struct WorldView {
    glm::vec3 screen{0.f};  // pixels, bottom-left origin; z the depth
    float pixelsPerMetre = 0.f;
    bool visible = false;
};

WorldView Project(const Canvas& c) {
    WorldView v;
    const Camera* cam = Camera::main();
    if (!cam) return v;
    v.screen = cam->WorldToScreenPoint(c.transform()->position());
    // Right beside the camera (an animal brushing past it) a floating bar would be drawn huge,
    // over the screen's interface: it shows again once it is a little further away.
    if (!(v.screen.z > std::max(cam->nearClipPlane, kNearestWorldCanvas))) return v;
    const float h = cam->pixelRect().height;
    // At depth z a perspective view is 2 * z * tan(fov / 2) metres high: for 1080 pixels, 60
    // degrees and z = 10 that is 11.5 m, or about 93.5 pixels per metre. The orthographic scale
    // ignores depth.
    v.pixelsPerMetre = cam->orthographic
                           ? h / (2.f * std::max(cam->orthographicSize, 1e-4f))
                           : h / (2.f * v.screen.z * std::tan(glm::radians(cam->fieldOfView) * 0.5f));
    // A zero field of view makes the division infinite, which leaves the canvas hidden.
    v.visible = std::isfinite(v.pixelsPerMetre);
    return v;
}

}  // namespace

bool Canvas::inView() const {
    return renderMode != RenderMode::WorldSpace || Project(*this).visible;
}

float Canvas::scaleFactor() const {
    if (renderMode == RenderMode::WorldSpace) {
        const WorldView v = Project(*this);
        return v.visible ? v.pixelsPerMetre * worldScale : 0.f;
    }
    if (!scaleWithScreenSize || referenceResolution.x <= 0.f || referenceResolution.y <= 0.f) return 1.f;
    // The ratios blend as logarithms, so at 0.5 a doubled width and a halved height cancel out. A
    // 3840x1080 screen against 1920x1080 gives lw = 1, lh = 0 and a factor of 2^0.5, about 1.41.
    float lw = std::log2(static_cast<float>(Screen::width) / referenceResolution.x);
    float lh = std::log2(static_cast<float>(Screen::height) / referenceResolution.y);
    float m = std::clamp(matchWidthOrHeight, 0.f, 1.f);
    return std::exp2(lw + (lh - lw) * m);
}

Rect Canvas::ScreenRect() const {
    if (renderMode == RenderMode::WorldSpace) {
        const WorldView v = Project(*this);
        if (!v.visible) return {};
        const auto* rt = GetComponent<RectTransform>();
        const glm::vec2 size = (rt ? rt->sizeDelta : glm::vec2(100.f)) * v.pixelsPerMetre * worldScale;
        return {v.screen.x - size.x * 0.5f, v.screen.y - size.y * 0.5f, size.x, size.y};
    }
    return {0.f, 0.f, static_cast<float>(Screen::width), static_cast<float>(Screen::height)};
}

bool Canvas::isRootCanvas() const {
    if (renderMode == RenderMode::WorldSpace) return true;
    // An ancestor's canvas counts here even while it is disabled.
    for (Transform* t = transform()->parent(); t; t = t->parent())
        if (t->gameObject()->GetComponent<Canvas>()) return false;
    return true;
}

Canvas* Canvas::rootCanvas() const {
    const Canvas* c = this;
    // When isRootCanvas is false some ancestor holds a canvas, so parent() is not null here.
    while (!c->isRootCanvas() && !c->overrideSorting)
        c = c->transform()->parent()->gameObject()->GetComponentInParent<Canvas>();
    return const_cast<Canvas*>(c);
}

std::vector<Graphic*> Canvas::GraphicsInDrawOrder() const {
    std::vector<Graphic*> out;
    if (isActiveAndEnabled()) Collect(gameObject(), this, out);
    return out;
}

std::vector<Canvas*> Canvas::SortedCanvases() {
    std::vector<Canvas*> out;
    for (Canvas* c : EnableOrder<Canvas>::Live()) {
        if (c->destroyPending() || c->gameObject()->destroyPending()) continue;
        if ((c->isRootCanvas() || c->overrideSorting) && c->inView()) out.push_back(c);
    }
    // Canvases in the world (an animal's floating bar) lie under the screen's interface
    // whatever their sorting order; each group is ordered by its sorting order.
    auto key = [](const Canvas* c) {
        // A world canvas of order 50 gets (0, 50) and sorts below a screen canvas of order -5,
        // which gets (1, -5).
        return std::pair(c->renderMode == RenderMode::WorldSpace ? 0 : 1, c->sortingOrder);
    };
    // The sort must be stable: equal keys keep the order of the live list.
    std::stable_sort(out.begin(), out.end(),
                     [&](const Canvas* a, const Canvas* b) { return key(a) < key(b); });
    return out;
}

void Canvas::OnEnable() {
    EnableOrder<Canvas>::Add(this);
}
void Canvas::OnDisable() {
    EnableOrder<Canvas>::Remove(this);
}

void Canvas::Reflect(TypeInfo<Canvas>& t) {
    t.field("renderMode", &Canvas::renderMode)
        .field("worldScale", &Canvas::worldScale)
        .field("sortingOrder", &Canvas::sortingOrder)
        .field("overrideSorting", &Canvas::overrideSorting)
        .field("referenceResolution", &Canvas::referenceResolution)
        .field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .field("scaleWithScreenSize", &Canvas::scaleWithScreenSize);
}

ENGINE_COMPONENT(Canvas);

}  // namespace engine
