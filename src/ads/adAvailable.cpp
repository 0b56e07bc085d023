/*
 * Polls two shared load states each frame and switches the button on its own object to match. The
 * states are static, so one write reaches every such button, and an engine reset returns both to
 * "Failed".
 */
#include "ads/adAvailable.h"

#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Button.h"

namespace game {

namespace {
[[maybe_unused]] const bool g_reset = [] {
    engine::Engine::AddHook(
        engine::Phase::Reset, 0,
        [] {
            adAvailable::VeldtRewardLoaded = "Failed";
            adAvailable::AdmobRewardLoaded = "Failed";
        },
        "adAvailable");
    return true;
}();
}  // namespace

void adAvailable::Reflect(engine::TypeInfo<adAvailable>&) {}

void adAvailable::Update() {
    auto* button = GetComponent<engine::Button>();
    if (!button) return;
    if (VeldtRewardLoaded == "Loaded" || AdmobRewardLoaded == "Loaded") button->interactable = true;
    // "called" counts as not loaded; a combination that matches neither test leaves the button
    // unchanged.
    if (VeldtRewardLoaded == "Failed" && (AdmobRewardLoaded == "Failed" || AdmobRewardLoaded == "called"))
        button->interactable = false;
}

ENGINE_COMPONENT(adAvailable);

}  // namespace game
