/*
 * Flips the open flag on each press, starts the matching slide and changes the button's picture
 * after a delay. A property animation on the same object takes precedence over the animator
 * fetched in Start.
 */
#include "frontend/questOpenClose.h"

#include "platform/anim/Animator.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/PropertyAnimation.h"

namespace game {

void questOpenClose::Reflect(engine::TypeInfo<questOpenClose>& t) {
    t.field("anim", &questOpenClose::anim)
        .field("isOpen", &questOpenClose::isOpen)
        .field("questTray", &questOpenClose::questTray)
        .field("openCloseBtn", &questOpenClose::openCloseBtn)
        .op("OpenClose", &questOpenClose::OpenClose);
}

void questOpenClose::Start() {
    anim = gameObject()->GetComponent<engine::Animator>();
}

void questOpenClose::OpenClose() {
    const bool wasOpen = isOpen;
    isOpen = !isOpen;
    const char* slide = wasOpen ? "QuestSlide" : "QuestSlideR";
    // An interface tray slides by its property clips; a tray with an animator plays the state.
    if (auto* clips = GetComponent<engine::PropertyAnimation>())
        clips->Play(slide);
    else if (auto* a = anim.get())
        a->Play(slide);
    // The entry follows from the state before the flip: a tray that was open is now closing, so it
    // gets 1, the closed picture.
    StartSequence(SetSprite(wasOpen ? 1 : 0));
}

engine::Sequence questOpenClose::SetSprite(std::size_t entry) {
    co_await engine::Wait(1.5f);
    auto* b = openCloseBtn.get();
    // Checked after the wait; a missing button or a short sprite list leaves the picture as it is.
    if (!b || entry >= questTray.size()) co_return;
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->sprite = questTray[entry];
}

ENGINE_COMPONENT(questOpenClose);

}  // namespace game
