#pragma once
// Keyboard and pad navigation of the UI, for every screen and panel alike.
//
// Once per frame, in the Input phase after the frame's keys are fixed:
//  - The controls are the interactable buttons and the text fields that the pointer could
//    reach at their centre (a modal backdrop or a covering panel hides what lies under it),
//    except those under a FocusRole with `skip`.
//  - A control marked `primary` takes the focus on the frame it becomes reachable (its
//    panel or screen opened). When the focused control goes away the focus falls back to a
//    reachable primary control; with none, it waits for the next navigation key.
//  - "UI Horizontal" / "UI Vertical" (arrows, D-pad, left stick) move the focus to the
//    nearest control in that direction, repeating while held; Return or "Submit" (pad A)
//    presses the focused button, or starts typing in a focused text field.
//  - A text field takes typing while it has the focus; Return ends the entry and moves the
//    focus to the control below it.
//  - The back key (Escape let go, or "Cancel" (pad B) while a control has the focus) presses
//    a reachable control marked `cancel`; when there is none, BackPressed() is true for the
//    screens that handle going back themselves.
//  - A pointer press on a control moves the focus there, so pointer and keys work together.
//  - While an immediate-mode screen draws buttons (GUI::Button, drawn over every canvas), the
//    keys move among those instead, starting at the first; Return or pad A presses the
//    focused one, which its next GUI::Button call reports as clicked.
#include <glm/glm.hpp>
#include <optional>

#include "platform/core/SceneObject.h"
#include "platform/ui/Rect.h"

namespace engine {

class UINavigation {
  public:
    // The focused control, or nullptr.
    [[nodiscard]] static SceneObject* Focused();
    // Moves the focus (nullptr clears it). A text field taking the focus starts taking typing;
    // one losing it stops.
    static void SetFocus(SceneObject* control);
    // This frame's back request, when no control marked `cancel` took it.
    [[nodiscard]] static bool BackPressed();
    // The focused immediate-mode button (GUI pixels, top-left origin), while there are any.
    [[nodiscard]] static std::optional<Rect> GuiFocus();
    // True, once, when the focus pressed the immediate-mode button at `rect` (GUI::Button).
    [[nodiscard]] static bool TakeGuiPress(const Rect& rect);
    // Whether `o` is a control navigation can focus right now (see above).
    [[nodiscard]] static bool CanFocus(const SceneObject* o);
};

}  // namespace engine
