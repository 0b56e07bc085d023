/*
 * Owns the single installed backend, feeds it real time at the end of each frame and silences or
 * replaces it on reset.
 */
#include "platform/audio/AudioBackend.h"

#include "platform/audio/AudioListener.h"
#include "platform/audio/RecordingAudioBackend.h"
#include "platform/core/Engine.h"
#include "platform/core/Time.h"

namespace engine {
namespace {
// Created on first use, so it is ready whichever static initialiser asks first. It must never hold
// null, since callers dereference it unchecked.
std::unique_ptr<AudioBackend>& Slot() {
    static std::unique_ptr<AudioBackend> b = std::make_unique<RecordingAudioBackend>();
    return b;
}

[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::EndOfFrame, -10, [] { Slot()->Update(Time::unscaledDeltaTime); }, "audio");
    // A recording backend starts over, so each test sees only its own sounds.
    Engine::AddHook(
        Phase::Reset, 0,
        [] {
            if (RecordingAudioBackend::Installed())
                Slot() = std::make_unique<RecordingAudioBackend>();
            else
                Slot()->StopAll();
        },
        "audio");
    return true;
}();
}  // namespace

AudioBackend& AudioBackend::Current() {
    return *Slot();
}

void AudioBackend::Install(std::unique_ptr<AudioBackend> backend) {
    // The old voices have to stop before the assignment below destroys their backend.
    Slot()->StopAll();
    Slot() = backend ? std::move(backend) : std::make_unique<RecordingAudioBackend>();
    Slot()->SetMasterVolume(AudioListener::volume());
}

}  // namespace engine
