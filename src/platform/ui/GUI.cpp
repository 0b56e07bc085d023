/*
 * Turns immediate-mode calls into a list of draw commands and tells the caller of a button whether
 * it was pressed. Commands and button rects collect in two static lists that a hook empties at the
 * start of each GUI phase, so both stay readable between phases. Button presses come either from
 * UINavigation or from the frame's ended touches.
 */
#include "platform/ui/GUI.h"

#include "platform/ui/UINavigation.h"

#include "platform/ui/ClickSound.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/input/Input.h"
#include "platform/ui/Screen.h"

namespace engine {
namespace {

std::vector<Rect>& Buttons() {
    static std::vector<Rect> v;
    return v;
}

std::vector<GUIDrawCommand>& List() {
    static std::vector<GUIDrawCommand> v;
    return v;
}

// Copies the current GUI::color and GUI::depth into the command, so changing them later affects
// only the calls that follow.
void Record(GUIDrawCommand::Kind kind, const Rect& rect, std::string texture, std::string text,
            const GUIStyle& style, ScaleMode mode = ScaleMode::StretchToFill) {
    GUIDrawCommand c;
    c.kind = kind;
    c.rect = rect;
    c.texture = std::move(texture);
    c.text = std::move(text);
    c.style = style;
    c.color = GUI::color;
    c.scaleMode = mode;
    c.depth = GUI::depth;
    List().push_back(std::move(c));
}

// GUI rects are top-left; pointer positions bottom-left.
bool InGuiRect(const Rect& r, glm::vec2 screen) {
    // Flips y: on a screen 1080 high, a pointer at y = 1000 tests as y = 80.
    return r.Contains({screen.x, static_cast<float>(Screen::height) - screen.y});
}

// Initialising this constant registers both hooks, with no explicit setup call. Only the reset
// hook restores colour and depth; the per-frame one leaves them as last set.
[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::GUIBegin, 0,
        [] {
            List().clear();
            Buttons().clear();
        },
        "gui.begin");
    Engine::AddHook(
        Phase::Reset, 0,
        [] {
            List().clear();
            Buttons().clear();
            GUI::color = glm::vec4(1.f);
            GUI::depth = 0;
        },
        "gui.reset");
    return true;
}();

}  // namespace

void GUIStyleState::Reflect(TypeInfo<GUIStyleState>& t) {
    t.field("textColor", &GUIStyleState::textColor).field("background", &GUIStyleState::background);
}

void GUIStyle::Reflect(TypeInfo<GUIStyle>& t) {
    t.field("font", &GUIStyle::font)
        .field("fontSize", &GUIStyle::fontSize)
        .field("fontStyle", &GUIStyle::fontStyle)
        .field("alignment", &GUIStyle::alignment)
        .field("wordWrap", &GUIStyle::wordWrap)
        .field("normal", &GUIStyle::normal);
}

void GUI::DrawTexture(const Rect& rect, const std::string& texture, ScaleMode scaleMode) {
    if (texture.empty()) return;  // nothing to draw, as with a missing texture
    Record(GUIDrawCommand::Kind::Texture, rect, texture, {}, {}, scaleMode);
}

void GUI::Label(const Rect& rect, const std::string& text, const GUIStyle& style) {
    Record(GUIDrawCommand::Kind::Label, rect, {}, text, style);
}

void GUI::Box(const Rect& rect, const std::string& text, const GUIStyle& style) {
    Record(GUIDrawCommand::Kind::Box, rect, style.normal.background, text, style);
}

bool GUI::Button(const Rect& rect, const std::string& text, const GUIStyle& style) {
    Box(rect, text, style);
    // Recorded whether or not the button is pressed, since navigation picks among these rects
    // later.
    Buttons().push_back(rect);
    if (UINavigation::TakeGuiPress(rect)) {
        ClickSound::Play();
        return true;
    }
    // Both the release point and rawPosition, where the touch began, must lie inside, so sliding
    // off or onto the button does not press it. Returning at the first match plays one sound even
    // if two touches end together.
    for (const Touch& t : Input::touches())
        if (t.phase == TouchPhase::Ended && InGuiRect(rect, t.position) && InGuiRect(rect, t.rawPosition)) {
            ClickSound::Play();
            return true;
        }
    return false;
}

const std::vector<Rect>& GUI::ButtonRects() {
    return Buttons();
}

const std::vector<GUIDrawCommand>& GUI::DrawList() {
    return List();
}

// Empties the draw commands only; the button rects stay until the next GUI phase or a reset.
void GUI::Clear() {
    List().clear();
}

}  // namespace engine
