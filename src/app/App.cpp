#include "app/App.h"

#include <cmath>
#include <ostream>

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/store/SavedProgress.h"

namespace wildkin {

namespace {
constexpr const char* kDefaultScene = "Sandbox";

bool Setup(const Options& o, std::ostream& err) {
    engine::LogLevel level;
    if (!engine::Log::ParseLevel(o.logLevel, level)) {
        err << "wildkin: unknown log level \"" << o.logLevel << "\"\n" << UsageLine() << "\n";
        return false;
    }
    engine::Log::SetLevel(level);
    if (!o.dataDir.empty()) engine::Paths::SetDataDir(o.dataDir);
    if (!o.contentDir.empty()) engine::Paths::SetContentDir(o.contentDir);
    engine::Engine::Reset(o.seed);
    if (engine::Paths::EnsureDataDir()) engine::Log::SetFile(engine::Paths::DataDir() / "wildkin.log");
    std::string storeError;
    if (!engine::SavedProgress::Open(engine::Paths::DataDir(), o.initialCoins, &storeError))
        engine::Log::Error("saved progress unavailable, playing without saving: " + storeError);
    return true;
}
}  // namespace

int RunHeadless(const Options& o, std::ostream& out, std::ostream& err) {
    (void)out;
    if (!Setup(o, err)) return 2;
    std::string scene = o.scene.empty() ? kDefaultScene : o.scene;
    std::string loadError;
    if (!engine::SceneManager::LoadSceneNow(scene, &loadError)) {
        err << "wildkin: scene \"" << scene << "\" failed to load: " << loadError << "\n";
        engine::SavedProgress::Close();
        return 1;
    }
    const double dt = 1.0 / o.fps;
    long frames = o.frames ? *o.frames : static_cast<long>(std::llround((o.seconds ? *o.seconds : 10.0) * o.fps));
    for (long i = 0; i < frames && !engine::Engine::QuitRequested(); ++i) engine::Engine::Frame(dt);
    engine::Engine::Reset(o.seed);
    engine::SavedProgress::Close();
    return 0;
}

#ifndef WILDKIN_HAS_WINDOW
int RunWindow(const Options& o, std::ostream& out, std::ostream& err) {
    (void)o;
    (void)out;
    err << "wildkin: this build has no window; use --headless\n";
    return 1;
}
#endif

int AppMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    Options o;
    std::string error;
    if (!ParseOptions(args, o, &error)) {
        err << "wildkin: " << error << "\n" << UsageLine() << "\n";
        return 2;
    }
    if (o.help) {
        out << HelpText();
        return 0;
    }
    if (o.version) {
        out << "wildkin " << WILDKIN_VERSION << "\n";
        return 0;
    }
    return o.headless ? RunHeadless(o, out, err) : RunWindow(o, out, err);
}

}  // namespace wildkin
