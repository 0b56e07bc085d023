#pragma once
// A UI text. The renderer lays it out in the object's rectangle (DejaVu Sans unless
// `font` names another face).
#include <string>

#include "platform/ui/Graphic.h"
#include "platform/ui/TextAnchor.h"

namespace engine {

class Text : public Graphic {
  public:
    std::string text;
    std::string font;
    int fontSize = 14;  // canvas units
    FontStyle fontStyle = FontStyle::Normal;
    TextAnchor alignment = TextAnchor::UpperLeft;
    bool richText = true;
    float lineSpacing = 1.f;
    glm::vec4 outline{0.f};  // a rim round the letters, so a text reads on any sky; alpha 0: none
    bool caret = false;      // a blinking text cursor after the text (a focused text field)

    // The player's text size setting: every text is drawn this much larger.
    static inline float textScale = 1.f;

    Text() { color = {0.196f, 0.196f, 0.196f, 1.f}; }

    static void Reflect(TypeInfo<Text>& t);
};

}  // namespace engine
