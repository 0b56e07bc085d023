#pragma once
// A screen-space canvas: the root of a UI tree, drawn over the 3D view.
//
// Canvas units scale to pixels from the reference resolution (1920x1080 by
// default) by a factor that mixes the width and height ratios: 0 follows the
// width, 1 the height, 0.5 (default) their geometric middle. Canvases draw and
// take pointer events in increasing sortingOrder (the highest is on top); within
// one, later siblings draw over earlier ones. A canvas nested in another draws
// as part of its parent unless overrideSorting is set.
//
// A world-space canvas (a bar over an animal) hangs at its object's position and faces
// the viewer: its rectangle is its RectTransform's size, centred on the main camera's
// projection of that position, with `worldScale` metres per canvas unit, so it shrinks
// with distance. It is not drawn (nor hit) while that point is behind the camera or
// nearer than its near plane.
#include <glm/glm.hpp>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/ui/Rect.h"

namespace engine {

class Graphic;

enum class RenderMode { ScreenSpaceOverlay, WorldSpace };

class Canvas : public Behaviour {
  public:
    RenderMode renderMode = RenderMode::ScreenSpaceOverlay;
    float worldScale = 0.01f;  // metres per canvas unit (world space)
    int sortingOrder = 0;
    bool overrideSorting = false;
    glm::vec2 referenceResolution{1920.f, 1080.f};
    float matchWidthOrHeight = 0.5f;
    bool scaleWithScreenSize = true;  // false: one canvas unit per pixel

    // Pixels per canvas unit for the current Screen size.
    [[nodiscard]] float scaleFactor() const;
    // The canvas's own rectangle: the whole screen, in pixels.
    [[nodiscard]] Rect ScreenRect() const;
    [[nodiscard]] bool isRootCanvas() const;
    // World space: the projected point is in front of the main camera (always true on screen).
    [[nodiscard]] bool inView() const;
    // The root canvas this one draws with (itself unless nested without overrideSorting).
    [[nodiscard]] Canvas* rootCanvas() const;

    // The graphics this canvas draws, bottom first (depth first in sibling order), without
    // those of nested canvases that sort on their own. Only active and enabled ones.
    [[nodiscard]] std::vector<Graphic*> GraphicsInDrawOrder() const;

    // Root (or override-sorting) canvases that are active and enabled, bottom first: those
    // in the world under those on the screen, then increasing sortingOrder, then enable order.
    [[nodiscard]] static std::vector<Canvas*> SortedCanvases();

    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(TypeInfo<Canvas>& t);
};

template <>
struct EnumNames<RenderMode> {
    static constexpr std::array<const char*, 2> names{"ScreenSpaceOverlay", "WorldSpace"};
};

}  // namespace engine
