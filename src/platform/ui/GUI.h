#pragma once
// Immediate-mode drawing for OnGUI. Each call appends to this frame's draw list,
// which the renderer draws over the canvases; the list is cleared at the start of
// every frame's GUI phase. Rects are pixels with a top-left origin.
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/ReflectFwd.h"
#include "platform/ui/Rect.h"
#include "platform/ui/TextAnchor.h"

namespace engine {

struct GUIStyleState {
    glm::vec4 textColor{1.f, 1.f, 1.f, 1.f};
    std::string background;  // texture name, or empty
    static void Reflect(TypeInfo<GUIStyleState>& t);
};

struct GUIStyle {
    std::string font;
    int fontSize = 0;  // 0: the default size
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool wordWrap = false;
    GUIStyleState normal;
    static void Reflect(TypeInfo<GUIStyle>& t);
};

enum class ScaleMode { StretchToFill, ScaleAndCrop, ScaleToFit };

struct GUIDrawCommand {
    enum class Kind { Texture, Label, Box };
    Kind kind = Kind::Texture;
    Rect rect;            // pixels, top-left origin
    std::string texture;  // Texture: its name; Box: the style's background
    std::string text;     // Label, Box
    GUIStyle style;
    glm::vec4 color{1.f};  // GUI::color when recorded
    ScaleMode scaleMode = ScaleMode::StretchToFill;
    int depth = 0;  // GUI::depth when recorded
};

class GUI {
  public:
    // Tints everything drawn after it, like a global colour.
    static inline glm::vec4 color{1.f, 1.f, 1.f, 1.f};
    static inline int depth = 0;

    static void DrawTexture(const Rect& rect, const std::string& texture,
                            ScaleMode scaleMode = ScaleMode::StretchToFill);
    static void Label(const Rect& rect, const std::string& text, const GUIStyle& style = {});
    static void Box(const Rect& rect, const std::string& text, const GUIStyle& style = {});
    // True on the frame a pointer is released inside `rect` after being pressed inside it.
    static bool Button(const Rect& rect, const std::string& text, const GUIStyle& style = {});

    // The rects of the Button calls since the GUI phase last began: during the Input phase,
    // last frame's buttons (keyboard and pad navigation moves among them).
    [[nodiscard]] static const std::vector<Rect>& ButtonRects();

    // This frame's commands in call order.
    [[nodiscard]] static const std::vector<GUIDrawCommand>& DrawList();
    static void Clear();
};

}  // namespace engine
