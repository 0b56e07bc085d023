#include "platform/audio/AudioListener.h"

#include <algorithm>
#include <cmath>

#include "platform/audio/AudioBackend.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Reflect.h"

namespace engine {
namespace {
float g_volume = 1.f;

// After the backend's own reset (order 0), so a device backend hears the default again;
// a fresh recording backend already starts at 1.
[[maybe_unused]] const bool g_reset = [] {
    Engine::AddHook(
        Phase::Reset, 1,
        [] {
            g_volume = 1.f;
            if (!RecordingAudioBackend::Installed()) AudioBackend::Current().SetMasterVolume(1.f);
        },
        "audio listener");
    return true;
}();
}  // namespace

ENGINE_COMPONENT(AudioListener);

float AudioListener::volume() noexcept {
    return g_volume;
}

void AudioListener::SetVolume(float v) {
    g_volume = std::isfinite(v) ? std::clamp(v, 0.f, 1.f) : 0.f;
    AudioBackend::Current().SetMasterVolume(g_volume);
}

}  // namespace engine
