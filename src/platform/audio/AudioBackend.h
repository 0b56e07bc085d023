#pragma once
// Where sound goes. The game talks to AudioSource and AudioListener; they talk to the
// one installed backend. Headless runs and tests use RecordingAudioBackend (the default);
// the window front end installs the device backend.
//
// Frame thread only. Volumes are 0..1; the master volume scales every voice.
#include <cstdint>
#include <memory>
#include <string>

namespace engine {

using AudioVoice = std::uint32_t;  // 0: no voice

class AudioBackend {
  public:
    virtual ~AudioBackend() = default;

    // Makes the clip ready to play (a content name). False and *error when it cannot be.
    virtual bool Load(const std::string& clip, std::string* error) = 0;
    // Starts a loaded clip; 0 when it could not start.
    virtual AudioVoice Play(const std::string& clip, float volume, bool loop) = 0;
    virtual void Stop(AudioVoice voice) = 0;
    virtual void SetVolume(AudioVoice voice, float volume) = 0;
    // Where the voice sits between the speakers: -1 left, 0 both, 1 right. Turning a voice
    // to one side only lowers the other side, so it never adds to the loudest possible mix.
    virtual void SetPan(AudioVoice voice, float pan) {
        (void)voice;
        (void)pan;
    }
    // False once the voice has ended or was stopped.
    [[nodiscard]] virtual bool IsPlaying(AudioVoice voice) const = 0;
    virtual void SetMasterVolume(float volume) = 0;
    // Once per frame with the frame's real (unscaled) seconds: sound ignores the time scale.
    virtual void Update(double realSeconds) { (void)realSeconds; }
    // Stops every voice (engine reset, scene teardown in tests).
    virtual void StopAll() = 0;

    // The installed backend.
    static AudioBackend& Current();
    // Installs `backend` (nullptr: a fresh recording backend) after stopping the old one's voices.
    static void Install(std::unique_ptr<AudioBackend> backend);
};

}  // namespace engine
