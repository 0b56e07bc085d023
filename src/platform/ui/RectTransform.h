#pragma once
// Layout of a UI object inside its parent's rectangle.
//
// The anchors (0..1 of the parent's size) give a reference rectangle in the parent;
// the object's pivot sits at the anchors' point lerped by the pivot, offset by
// anchoredPosition; its size is the anchor rectangle's size plus sizeDelta. With
// both anchors at one point, sizeDelta is simply the size. Units are canvas
// units: the Canvas scales them to pixels from a 1920x1080 reference. The object's
// Transform localScale (x, y) scales the rectangle about its pivot, and everything
// under it. An object under a canvas without a RectTransform fills its parent.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/ui/Rect.h"

namespace engine {

class Canvas;

class RectTransform : public Component {
  public:
    glm::vec2 anchorMin{0.5f, 0.5f};
    glm::vec2 anchorMax{0.5f, 0.5f};
    glm::vec2 pivot{0.5f, 0.5f};
    glm::vec2 anchoredPosition{0.f, 0.f};
    glm::vec2 sizeDelta{100.f, 100.f};

    // This object's rectangle on the screen: pixels, bottom-left origin. Zero-size when
    // the object is under no canvas.
    [[nodiscard]] Rect ScreenRect() const;
    // The rectangle in canvas units relative to the parent's pivot (what the layout gives).
    [[nodiscard]] Rect rect() const;
    // The canvas this object is drawn on (the nearest one above it, itself included).
    [[nodiscard]] Canvas* canvas() const;
    void SetSizeWithCurrentAnchors(bool horizontal, float size);

    static void Reflect(TypeInfo<RectTransform>& t);
};

// The screen rectangle of any object under a canvas (RectTransform or not); zero-size
// when it is under none.
[[nodiscard]] Rect ScreenRectOf(const SceneObject* obj);
// Pixels per canvas unit at this object (the canvas scale times the local scales above it).
[[nodiscard]] glm::vec2 PixelsPerUnitOf(const SceneObject* obj);

}  // namespace engine
