/*
 * Finds where a scene object lies on the screen by climbing its parents to the root canvas, then
 * applying anchors, offset, size and local scale level by level on the way back down. Nothing is
 * cached: a layout query repeats the walk, so a changed anchor or scale shows in the next call.
 * The pixel results are turned back into canvas units where a caller works in those.
 */
#include "platform/ui/RectTransform.h"

#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Transform.h"
#include "platform/ui/Canvas.h"

namespace engine {

void Rect::Reflect(TypeInfo<Rect>& t) {
    t.field("x", &Rect::x).field("y", &Rect::y).field("width", &Rect::width).field("height", &Rect::height);
}
namespace {

struct Layout {
    Rect rect;           // pixels
    glm::vec2 ppu{1.f};  // pixels per canvas unit
    bool onCanvas = false;
};

// Walks up to the root canvas; nested canvases lay out like any other child.
Layout LayoutOf(const SceneObject* o) {
    if (!o) return {};
    Transform* parentT = o->transform()->parent();
    if (auto* c = o->GetComponent<Canvas>(); c && c->isRootCanvas()) {
        float f = c->scaleFactor();
        return {c->ScreenRect(), {f, f}, true};
    }
    // The top was reached without a root canvas; the levels below pass this empty layout on
    // unchanged.
    if (!parentT) return {};
    Layout p = LayoutOf(parentT->gameObject());
    if (!p.onCanvas) return p;
    auto* rt = o->GetComponent<RectTransform>();
    if (!rt) return p;
    glm::vec2 pmin = p.rect.min(), psize = p.rect.size();
    glm::vec2 amin = pmin + rt->anchorMin * psize;
    glm::vec2 amax = pmin + rt->anchorMax * psize;
    glm::vec2 scale{o->transform()->localScale().x, o->transform()->localScale().y};
    glm::vec2 size = (amax - amin) + rt->sizeDelta * p.ppu;
    // For a parent 200 pixels wide at x 0, ppu 2, anchors 0 and 1, pivot 0.5 and sizeDelta -20,
    // the size is 200 - 40 = 160, the pivot lands at 100 and the left edge at 100 - 80 = 20.
    glm::vec2 pivotAt = amin + (amax - amin) * rt->pivot + rt->anchoredPosition * p.ppu;
    size *= scale;
    glm::vec2 mn = pivotAt - size * rt->pivot;
    // A negative scale mirrors; the rectangle is still the same area.
    Rect r{mn.x, mn.y, size.x, size.y};
    if (r.width < 0.f) {
        r.x += r.width;
        r.width = -r.width;
    }
    if (r.height < 0.f) {
        r.y += r.height;
        r.height = -r.height;
    }
    // Children get the scale through ppu as a magnitude, so a mirrored parent does not flip their
    // offsets.
    return {r, p.ppu * glm::abs(scale), true};
}

}  // namespace

Rect RectTransform::ScreenRect() const {
    return ScreenRectOf(gameObject());
}

Rect RectTransform::rect() const {
    Layout l = LayoutOf(gameObject());
    if (!l.onCanvas) return {};
    glm::vec2 ppu = glm::max(l.ppu, glm::vec2(1e-6f));
    // ppu already includes this object's own scale, so the division gives its size before that
    // scale.
    glm::vec2 size = l.rect.size() / ppu;
    return {-pivot.x * size.x, -pivot.y * size.y, size.x, size.y};
}

Canvas* RectTransform::canvas() const {
    return gameObject()->GetComponentInParent<Canvas>();
}

void RectTransform::SetSizeWithCurrentAnchors(bool horizontal, float size) {
    // Keeps the anchors; sizeDelta absorbs the difference from the anchor rectangle.
    const SceneObject* o = gameObject();
    Transform* parentT = o->transform()->parent();
    float anchorSpan = 0.f;
    if (parentT) {
        Layout p = LayoutOf(parentT->gameObject());
        if (p.onCanvas) {
            int i = horizontal ? 0 : 1;
            float ppu = std::max(p.ppu[i], 1e-6f);
            // Must use the parent's ppu, as LayoutOf does for sizeDelta. A 400 pixel parent at ppu
            // 2 with anchors 0 and 1 spans 200 units, so asking for 150 stores -50.
            anchorSpan = (anchorMax[i] - anchorMin[i]) * p.rect.size()[i] / ppu;
        }
    }
    (horizontal ? sizeDelta.x : sizeDelta.y) = size - anchorSpan;
}

Rect ScreenRectOf(const SceneObject* obj) {
    Layout l = LayoutOf(obj);
    return l.onCanvas ? l.rect : Rect{};
}

glm::vec2 PixelsPerUnitOf(const SceneObject* obj) {
    Layout l = LayoutOf(obj);
    return l.onCanvas ? l.ppu : glm::vec2(1.f);
}

void RectTransform::Reflect(TypeInfo<RectTransform>& t) {
    t.field("anchorMin", &RectTransform::anchorMin)
        .field("anchorMax", &RectTransform::anchorMax)
        .field("pivot", &RectTransform::pivot)
        .field("anchoredPosition", &RectTransform::anchoredPosition)
        .field("sizeDelta", &RectTransform::sizeDelta);
}

ENGINE_COMPONENT(RectTransform);

}  // namespace engine
