// wildkin in a window: the frame loop of the desktop front end.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <memory>
#include <ostream>

#include "app/App.h"
#include "app/Autoplay.h"
#include "app/Script.h"
#include "app/render/Frontend.h"
#include "app/render/MixerAudio.h"
#include "platform/audio/AudioBackend.h"
#include "platform/audio/AudioListener.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Screen.h"

namespace wildkin {

namespace {
struct Click {
    long frame;
    std::string path;
};

// The centre of a UI object, in pixels; false (logged) when it has no rectangle on screen.
bool UiCentre(const std::string& path, float& x, float& y) {
    engine::SceneObject* o = engine::Scene::Active().FindIncludingInactive(path);
    if (!o) {
        engine::Log::Warning("--click: no object \"" + path + "\"");
        return false;
    }
    engine::Rect r = engine::ScreenRectOf(o);
    if (r.width <= 0.f || r.height <= 0.f) {
        engine::Log::Warning("--click: \"" + path + "\" has no rectangle on a canvas");
        return false;
    }
    x = r.x + r.width * 0.5f;
    y = r.y + r.height * 0.5f;
    return true;
}
}  // namespace

int RunWindow(const Options& o, std::ostream& out, std::ostream& err) {
    std::vector<Click> clicks;
    for (const std::string& c : o.clicks) {
        auto colon = c.find(':');
        clicks.push_back({std::stol(c.substr(0, colon)), c.substr(colon + 1)});
    }
    Script script;
    std::string error;
    if (!o.screenshot.empty() && !o.frames) {
        err << "wildkin: --screenshot needs --frames N (the frame to capture)\n";
        return 2;
    }
    if (!o.input.empty() && !LoadScript(o.input, script, &error)) {
        err << "wildkin: " << error << "\n";
        return 2;
    }
    // SDL would fall back to its offscreen driver and run unseen at full speed. A driver chosen
    // on purpose (SDL_VIDEODRIVER) is left to SDL.
    auto unset = [](const char* name) {
        const char* v = std::getenv(name);
        return !v || !*v;
    };
    if (unset("DISPLAY") && unset("WAYLAND_DISPLAY") && unset("SDL_VIDEODRIVER")) {
        err << "no display: use --headless, or start it from a graphical desktop\n";
        return 1;
    }
    if (!Setup(o, err)) return 2;
    auto cleanup = [&] {
        engine::Engine::Reset(o.seed);
        engine::AudioBackend::Install(nullptr);
        engine::SavedProgress::Close();
    };

    // A fixed frame count is a recording (screenshots, tests): fixed frame time, no vsync,
    // and it runs whether or not the window has the focus.
    const bool recording = o.frames.has_value();
    render::Frontend fe;
    render::Window::Settings ws;
    ws.width = o.width;
    ws.height = o.height;
    ws.fullscreen = o.fullscreen || engine::Screen::fullScreen;
    ws.vsync = !recording;
    if (!fe.Open(ws, &error)) {
        err << "wildkin: " << error << "\n";
        cleanup();
        return 1;
    }
    fe.window().pauseOnFocusLoss = !recording;
    // Without a sound device the game plays silent (the recording backend stays).
    if (auto audio = render::MixerAudio::Open(&error)) {
        engine::AudioBackend::Install(std::move(audio));
        engine::AudioBackend::Current().SetMasterVolume(engine::AudioListener::volume() *
                                                        engine::AudioListener::masterVolume());
    } else {
        engine::Log::Warning("playing without sound: " + error);
    }
    fe.overlay().open = o.devOverlay;

    const std::string scene = o.scene.empty() ? DefaultScene() : o.scene;
    if (!engine::SceneManager::LoadSceneNow(scene, &error)) {
        err << "wildkin: scene \"" << scene << "\" failed to load: " << error << "\n";
        cleanup();
        return 1;
    }
    ScheduleScript(script);
    // Attract mode: the bot plays until the person presses anything.
    std::unique_ptr<Autoplay> bot;
    std::uint64_t presses = engine::Input::Device().presses();
    if (o.autoplay) bot = std::make_unique<Autoplay>(o.seed);

    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    auto last = start;
    int status = 0;
    for (long frame = 0; !fe.window().quitRequested() && !engine::Engine::QuitRequested(); ++frame) {
        if (recording && frame >= *o.frames) break;
        const auto now = Clock::now();
        if (o.seconds && std::chrono::duration<double>(now - start).count() >= *o.seconds) break;
        double dt = std::chrono::duration<double>(now - last).count();
        last = now;
        // Long stalls (a dragged window, a breakpoint) count as one short frame.
        dt = recording ? 1.0 / o.fps : std::clamp(dt, 0.0, 0.1);
        for (const Click& c : clicks) {
            float x = 0, y = 0;
            if (c.frame == frame && UiCentre(c.path, x, y)) fe.window().InjectClick(x, y);
        }
        if (fe.window().minimised()) {
            // Nothing to draw; wait for the window to come back.
            fe.window().WaitEvents(100);
            fe.window().PollEvents({});
            last = Clock::now();
            continue;
        }
        if (bot && !bot->stopped()) {
            if (engine::Input::Device().presses() != presses) {
                bot->Stop();
                engine::Log::Info("autoplay: the player takes over");
            } else {
                bot->Tick();
            }
        }
        render::FrameTimes times = fe.RunFrame(dt, o.frameStats);
        if (recording && frame + 1 == *o.frames && !o.screenshot.empty()) {
            if (!fe.Screenshot(o.screenshot, &error)) {
                err << "wildkin: screenshot failed: " << error << "\n";
                status = 1;
            }
        }
        fe.Present();
        times.total = std::chrono::duration<double, std::milli>(Clock::now() - now).count();
        fe.overlay().stats.Add(times);
        if (fe.window().paused() && !recording) fe.window().WaitEvents(50);
    }
    if (o.frameStats) out << fe.overlay().stats.Summary() << std::flush;
    engine::SavedProgress::CommitFrame();
    cleanup();
    return status;
}

}  // namespace wildkin
