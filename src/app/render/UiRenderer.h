#pragma once
// The 2D layer over the 3D view, through Dear ImGui draw lists: every canvas with
// its images, texts and buttons, the immediate-mode GUI list and the minimap. The
// developer overlay draws its windows in the same ImGui frame.
#include <imgui.h>

#include <memory>
#include <string>
#include <unordered_map>
#include <vector>

#include "app/render/MinimapView.h"

// The interface's font, and the characters it is built with: Latin-1 and the general punctuation
// (the ellipsis and the dashes the texts use); what is missing would draw as "?".
inline constexpr const char* kUiFont = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline constexpr ImWchar kUiGlyphRanges[] = {0x0020, 0x00FF, 0x2010, 0x205E, 0};

struct ImFont;
struct ImDrawList;
union SDL_Event;

namespace engine {
struct Rect;
class Image;
class Text;
class SceneObject;
class Canvas;
}  // namespace engine

namespace wildkin::render {

class TextureCache;

class UiRenderer {
  public:
    UiRenderer();
    ~UiRenderer();
    UiRenderer(const UiRenderer&) = delete;
    UiRenderer& operator=(const UiRenderer&) = delete;

    // Needs a current GL context. False with *error when the font cannot be loaded.
    bool Init(TextureCache& textures, std::string* error);
    // Starts the ImGui frame and records the game's UI into it.
    void Begin(int width, int height, float dt);
    // Draws what was recorded (and whatever the overlay added) to the current framebuffer.
    void End();

    // Feeds an event to ImGui; true when ImGui wants it for its own windows.
    bool OverlayEvent(const SDL_Event& e, bool overlayOpen);

    // Fonts for the overlay.
    [[nodiscard]] ImFont* overlayFont() const noexcept { return overlay_; }
    // Draw calls of the last frame's 2D layer (one per run of the same texture).
    [[nodiscard]] int drawCalls() const noexcept { return drawCalls_; }
    [[nodiscard]] int triangles() const noexcept { return triangles_; }

  private:
    void DrawSprites(ImDrawList* dl);
    void DrawCanvas(ImDrawList* dl, const engine::Canvas& canvas);
    void DrawObject(ImDrawList* dl, const engine::SceneObject* o, const engine::Canvas& canvas, bool root);
    void DrawFocus(ImDrawList* dl, const engine::Rect& r);
    void DrawImage(ImDrawList* dl, const engine::Image& img, float tint, float alpha);
    void DrawText(ImDrawList* dl, const engine::Text& text, float scale, float alpha);
    void DrawGuiList(ImDrawList* dl);
    ImFont* Pick(float pixelSize, bool bold) const;
    struct CachedLayout;
    // The laid-out lines of `text` for these inputs, worked out again only when one changes.
    // With a `boxHeight`, a text that wrapped and still does not fit its box is set smaller,
    // down to a floor, until it does (a longer language or a larger text size).
    const CachedLayout& LayoutFor(const void* owner, const std::string& text, bool rich,
                                  const struct TextStyle& base, float sizeScale, float width, bool wrap,
                                  float lineSpacing, float boxHeight = 0.f);

    TextureCache* textures_ = nullptr;
    MinimapView minimap_;
    std::vector<std::pair<float, ImFont*>> regular_, bold_;
    ImFont* overlay_ = nullptr;
    std::unordered_map<const void*, std::unique_ptr<CachedLayout>> layouts_;
    long frame_ = 0;
    int width_ = 0, height_ = 0;
    int drawCalls_ = 0, triangles_ = 0;
    bool ready_ = false;
};

// Text laid out in a box: lines of styled runs. Shared by UI texts and GUI labels.
struct TextStyle {
    float size = 14.f;             // pixels
    unsigned color = 0xffffffffu;  // ImGui colour (ABGR)
    bool bold = false;
};

}  // namespace wildkin::render
