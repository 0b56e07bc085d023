/*
 * Keeps the enabled click sounds in the order they were enabled and plays the newest, so disabling
 * that one hands over to the one before it.
 */
#include "platform/ui/ClickSound.h"

#include <algorithm>
#include <vector>

#include "platform/audio/AudioSource.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"

namespace engine {
namespace {
std::vector<Ref<ClickSound>>& Enabled() {
    static std::vector<Ref<ClickSound>> v;
    return v;
}

// Initialising this constant registers the hook during static initialisation; the reset keeps
// entries of one run from reaching the next.
[[maybe_unused]] const bool g_reset = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { Enabled().clear(); }, "click sound");
    return true;
}();
}  // namespace

void ClickSound::Reflect(TypeInfo<ClickSound>& t) {
    t.field("clip", &ClickSound::clip);
}
ENGINE_COMPONENT(ClickSound);

void ClickSound::Play() {
    // Entries whose component is gone are dropped from the back, so the last one left is live.
    auto& v = Enabled();
    while (!v.empty() && !v.back().get()) v.pop_back();
    if (v.empty()) return;
    ClickSound* c = v.back().get();
    if (auto* source = c->GetComponent<AudioSource>()) source->PlayOneShot(c->clip);
}

void ClickSound::OnEnable() {
    Enabled().push_back(Ref<ClickSound>(this));
}

void ClickSound::OnDisable() {
    auto& v = Enabled();
    v.erase(std::remove_if(v.begin(), v.end(),
                           [this](const Ref<ClickSound>& r) { return !r.get() || r.get() == this; }),
            v.end());
}

}  // namespace engine
