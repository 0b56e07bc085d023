/*
 * Plays named clips through SDL_mixer and maps the caller's voice numbers onto 32 mixer channels.
 * Play loads a clip on first use, takes a free channel, notes the voice in channelVoice_ and
 * registers it with mix_, which works out the level of each voice. Those two records have to stay
 * in step, which Release and StopAll see to. Update is to be called regularly, as it frees the
 * channels whose sound has ended. Open returns null with a reason when there is no usable device.
 */
#include "app/render/MixerAudio.h"

#include <SDL.h>
#include <SDL_mixer.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <system_error>

#include "platform/content/SceneLoader.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"

namespace wildkin::render {
namespace {
constexpr int kChannels = 32;
// 32 MiB, measured on the file as stored; a compressed clip takes more memory once decoded.
constexpr std::uintmax_t kMaxClipBytes = 32u << 20;

// ALSA's own messages (no sound card, unknown PCM) go straight to stderr unless a handler is set.
// libasound is the one SDL loads by the same name later, so its handler applies to SDL's use too.
extern "C" void AlsaMessage(const char* file, int line, const char* function, int err, const char* fmt, ...) {
    (void)file;
    (void)line;
    char text[512];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(text, sizeof text, fmt, args);
    va_end(args);
    std::string message = std::string("ALSA ") + (function ? function : "") + ": " + text;
    // ALSA reports errors as negative errno values, while strerror wants them positive.
    if (err) message += std::string(" (") + std::strerror(std::abs(err)) + ")";
    engine::Log::Debug(message);
}

void SdlMessage(void*, int category, SDL_LogPriority priority, const char* text) {
    (void)category;
    const std::string message = std::string("SDL: ") + (text ? text : "");
    if (priority >= SDL_LOG_PRIORITY_ERROR)
        engine::Log::Warning(message);
    else
        engine::Log::Debug(message);
}

// The sound libraries' device chatter is for the log at debug level, not for the player's terminal.
void RouteSoundMessagesToTheLog() {
    // A static initialiser runs once per process, so opening the audio again does not install the
    // handlers twice.
    static const bool done = [] {
        SDL_LogSetOutputFunction(&SdlMessage, nullptr);
        using Handler = void (*)(const char*, int, const char*, int, const char*, ...);
        if (void* alsa = dlopen("libasound.so.2", RTLD_NOW | RTLD_LOCAL)) {
            // Kept loaded for the run: the handler lives in it.
            if (auto set = reinterpret_cast<int (*)(Handler)>(dlsym(alsa, "snd_lib_error_set_handler")))
                set(&AlsaMessage);
        }
        return true;
    }();
    (void)done;
}
}  // namespace

std::unique_ptr<MixerAudio> MixerAudio::Open(std::string* error) {
    // Comes before SDL touches the sound device, since that probing is what produces the messages.
    RouteSoundMessagesToTheLog();
    if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
        if (error) *error = std::string("no sound device: ") + SDL_GetError();
        return nullptr;
    }
    // The result is not checked: without OGG support WAV clips still play, and an OGG clip fails
    // in Load with its own message.
    Mix_Init(MIX_INIT_OGG);
    if (Mix_OpenAudio(48000, MIX_DEFAULT_FORMAT, 2, 1024) != 0) {
        if (error) *error = std::string("cannot open the sound device: ") + Mix_GetError();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
        return nullptr;
    }
    Mix_AllocateChannels(kChannels);
    std::unique_ptr<MixerAudio> a(new MixerAudio());
    // One entry per channel, where 0 means that the channel has no voice.
    a->channelVoice_.assign(kChannels, 0);
    return a;
}

MixerAudio::~MixerAudio() {
    char figures[160];
    std::snprintf(
        figures, sizeof figures,
        "sound: %d clips played, at most %d voices at once, highest possible peak %.2f of full scale",
        played_, mostVoices_, static_cast<double>(highestPeak_));
    engine::Log::Info(figures);
    // Channels stop before their chunks are freed, because a playing channel reads from its chunk.
    // The chunks go while the device is still open.
    Mix_HaltChannel(-1);
    for (auto& [name, chunk] : chunks_)
        if (chunk) Mix_FreeChunk(chunk);
    Mix_CloseAudio();
    Mix_Quit();
    SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

bool MixerAudio::Load(const std::string& clip, std::string* error) {
    // Failures are cached too, as null chunks, so a missing clip is searched for and logged once
    // and not on every Play.
    if (auto it = chunks_.find(clip); it != chunks_.end()) {
        if (!it->second && error) *error = "sound \"" + clip + "\" could not be loaded";
        return it->second != nullptr;
    }
    Mix_Chunk* chunk = nullptr;
    std::string why = "no such file";
    if (!engine::content::IsSafeContentName(clip)) {
        why = "not a valid content name";
    } else {
        const std::filesystem::path root = engine::Paths::ContentDir();
        for (const auto& base : {root, root / "sounds"})
            for (const char* ext : {".ogg", ".wav"}) {
                std::filesystem::path f = base / (clip + ext);
                std::error_code ec;
                if (!std::filesystem::is_regular_file(f, ec)) continue;
                if (std::filesystem::file_size(f, ec) > kMaxClipBytes) {
                    why = f.string() + " is too large";
                    continue;
                }
                chunk = Mix_LoadWAV(f.c_str());
                if (chunk) break;
                why = f.string() + ": " + Mix_GetError();
            }
    }
    chunks_[clip] = chunk;
    // The clip's peak tells the mix how loud it can get. Samples in another format are not
    // measured but taken as full scale, 1.0.
    if (chunk)
        peaks_[clip] =
            MIX_DEFAULT_FORMAT == AUDIO_S16SYS ? engine::PeakOf16Bit(chunk->abuf, chunk->alen) : 1.f;
    if (!chunk) {
        engine::Log::Warning("sound \"" + clip + "\" not loaded: " + why);
        if (error) *error = "sound \"" + clip + "\": " + why;
    }
    return chunk != nullptr;
}

engine::AudioVoice MixerAudio::Play(const std::string& clip, float volume, bool loop) {
    if (!Load(clip, nullptr)) return 0;
    // Channel -1 asks for any free one, and a loop count of -1 repeats without end. If all are
    // busy the call returns -1 and the caller gets voice 0.
    int ch = Mix_PlayChannel(-1, chunks_[clip], loop ? -1 : 0);
    if (ch < 0 || ch >= kChannels) return 0;
    // Update may not have run since the old sound ended, and mix_ would go on counting its voice.
    Release(ch);                   // a channel that had ended is reused
    Mix_SetPanning(ch, 255, 255);  // and starts in the middle
    const engine::AudioVoice v = next_++;
    channelVoice_[static_cast<std::size_t>(ch)] = v;
    mix_.Add(v, volume, peaks_[clip]);
    ApplyAll();  // the limiter may have turned everything down
    ++played_;
    highestPeak_ = std::max(highestPeak_, mix_.Peak());
    mostVoices_ = std::max(mostVoices_, mix_.Voices());
    return v;
}

int MixerAudio::ChannelOf(engine::AudioVoice voice) const {
    // Free channels hold 0, so searching for voice 0 would wrongly find the first idle one.
    if (voice == 0) return -1;
    auto it = std::find(channelVoice_.begin(), channelVoice_.end(), voice);
    return it == channelVoice_.end() ? -1 : static_cast<int>(it - channelVoice_.begin());
}

void MixerAudio::ApplyVolume(int channel) {
    const float level = mix_.Level(channelVoice_[static_cast<std::size_t>(channel)]);
    // Adding 0.5 rounds to the nearest step of the mixer's 0 to 128 scale: level 0.7 gives 89.6
    // and becomes 90.
    Mix_Volume(channel, static_cast<int>(level * MIX_MAX_VOLUME + 0.5f));
}

void MixerAudio::ApplyAll() {
    for (int ch = 0; ch < kChannels; ++ch)
        if (channelVoice_[static_cast<std::size_t>(ch)]) ApplyVolume(ch);
}

// Does no harm on a free channel, so callers need not check first.
void MixerAudio::Release(int channel) {
    auto& v = channelVoice_[static_cast<std::size_t>(channel)];
    if (v) mix_.Remove(v);
    v = 0;
}

// A voice that has ended and been released is no longer found, so stopping it late does nothing
// and cannot hit the channel's next sound.
void MixerAudio::Stop(engine::AudioVoice voice) {
    if (int ch = ChannelOf(voice); ch >= 0) {
        Mix_HaltChannel(ch);
        Release(ch);
    }
}

void MixerAudio::SetVolume(engine::AudioVoice voice, float volume) {
    if (int ch = ChannelOf(voice); ch >= 0) {
        mix_.SetVolume(voice, volume);
        ApplyAll();
        highestPeak_ = std::max(highestPeak_, mix_.Peak());
    }
}

void MixerAudio::SetPan(engine::AudioVoice voice, float pan) {
    if (int ch = ChannelOf(voice); ch >= 0) {
        const float p = std::clamp(pan, -1.f, 1.f);
        // A balance, not a power law: the nearer side stays at full level, the other fades.
        const auto side = [](float v) { return static_cast<Uint8>(std::lround(255.f * std::min(1.f, v))); };
        // Pan 0.5 gives left 128 and right 255; pan 0 leaves both at 255.
        Mix_SetPanning(ch, side(1.f - p), side(1.f + p));
    }
}

bool MixerAudio::IsPlaying(engine::AudioVoice voice) const {
    int ch = ChannelOf(voice);
    // A finished sound keeps its voice until the next Update, so the channel itself is asked as
    // well.
    return ch >= 0 && Mix_Playing(ch) != 0;
}

void MixerAudio::SetMasterVolume(float volume) {
    mix_.SetMaster(volume);
    ApplyAll();
}

void MixerAudio::Update(double realSeconds) {
    // Ended voices leave first, so that mix_.Update below works only with those still sounding.
    for (int ch = 0; ch < kChannels; ++ch)
        if (channelVoice_[static_cast<std::size_t>(ch)] && !Mix_Playing(ch)) Release(ch);
    if (mix_.Update(realSeconds)) ApplyAll();
}

void MixerAudio::StopAll() {
    Mix_HaltChannel(-1);
    // Both records are emptied together, or old voices would still find channels. The loaded
    // chunks stay, so clips can play again without being read from disk.
    std::fill(channelVoice_.begin(), channelVoice_.end(), 0);
    mix_.Clear();
}

}  // namespace wildkin::render
