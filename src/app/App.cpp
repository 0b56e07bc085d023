/*
 * Turns the command line into one run and an exit status. AppMain parses the options, answers
 * help, version and check requests directly, and otherwise enters the headless or the window run.
 * A headless run validates its script, trace names and output file, then calls Setup, loads the
 * scene and steps the engine by a fixed time step while it writes traces and watches the script's
 * waits. It ends with its reports and closes the store. Its status is 2 for an unusable request, 1
 * for a scene that does not load and 3 for an unmet wait or an unfinished autoplay.
 */
#include "app/App.h"

#include <cstdio>

#include "platform/audio/RecordingAudioBackend.h"

#include <algorithm>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>

#include "app/Autoplay.h"
#include "app/Observe.h"
#include "app/Script.h"
#include "app/render/LayoutCheck.h"

#include <cmath>
#include <csignal>
#include <ostream>

#include "ads/Reader.h"
#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Paths.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/services/Application.h"
#include "platform/services/Clock.h"
#include "platform/services/DataFiles.h"
#include "platform/services/Http.h"
#include "platform/services/PlayerSettings.h"
#include "platform/store/SaveSlots.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Quality.h"

namespace wildkin {

std::string DefaultScene() {
    const auto scenes = engine::SceneManager::BuildScenes();
    return scenes.empty() ? "Sandbox" : scenes.front();
}

// Returns false only for an unknown log level, with the reason on err. A data folder that cannot
// be prepared does not stop the run; the log file is then not set and the clean-up of temporaries
// is skipped.
bool Setup(const Options& o, std::ostream& err) {
    // Before any other thread starts: libcurl's set-up is not safe to race.
    engine::Http::Start();
    engine::LogLevel level;
    if (!engine::Log::ParseLevel(o.logLevel, level)) {
        err << "wildkin: unknown log level \"" << o.logLevel << "\"\n" << UsageLine() << "\n";
        return false;
    }
    engine::Log::SetLevel(level);
    // A file size limit (ulimit -f) makes a write fail with EFBIG, which the store and the log
    // handle, instead of killing the game.
    std::signal(SIGXFSZ, SIG_IGN);
    // The data folder has to be chosen before the steps below, since the log file, the removal of
    // temporaries and the save slots all ask Paths for it.
    if (!o.dataDir.empty()) engine::Paths::SetDataDir(o.dataDir);
    if (!o.contentDir.empty()) engine::Paths::SetContentDir(o.contentDir);
    engine::Engine::Reset(o.seed);
    if (o.today) engine::Clock::SetToday(*o.today);
    game::Reader::baseAddressOverride = o.adsBase;
    if (engine::Paths::EnsureDataDir()) {
        const std::string header =
            std::string("wildkin ") + WILDKIN_VERSION + ", seed " + std::to_string(o.seed) + ", scene " +
            (o.scene.empty() ? DefaultScene() : o.scene) + (o.headless ? ", headless" : ", window");
        engine::Log::SetFile(engine::Paths::DataDir() / "wildkin.log", header);
        if (const std::size_t n = engine::RemoveStaleTemporaries(engine::Paths::DataDir()))
            engine::Log::Info("removed " + std::to_string(n) + " temporary files an earlier run left");
    }
    engine::PlayerSettings::Load();
    // A data folder of the one-animal layout becomes slot 1 before any slot is opened. When
    // progress cannot be saved the store says so once itself.
    engine::SaveSlots::MigrateSingleStore(engine::Paths::DataDir());
    // Without a slot in the options the one from the player settings is used, so the settings must
    // already be loaded here.
    engine::SaveSlots::Use(engine::Paths::DataDir(), o.slot ? o.slot : engine::PlayerSettings::Current().slot,
                           o.initialCoins);
    engine::PlayerSettings::Apply();
    engine::Quality::forRun = engine::Quality::Parse(o.quality);
    return true;
}

int RunHeadless(const Options& o, std::ostream& out, std::ostream& err) {
    // Everything that can be wrong with the request is checked before the run starts.
    Script script;
    std::string error;
    if (!o.input.empty() && !LoadScript(o.input, script, &error)) {
        err << "wildkin: " << error << "\n";
        return 2;
    }
    std::vector<ValueName> traced(o.trace.size());
    for (std::size_t i = 0; i < o.trace.size(); ++i) {
        if (!ValueName::Parse(o.trace[i], traced[i], &error)) {
            err << "wildkin: --trace " << error << "\n";
            return 2;
        }
    }
    // Parsed once before the run and kept parallel to script.waits: the loops below use the same
    // index for a wait, its parsed name and its entry in met.
    std::vector<ValueName> waitValues(script.waits.size());
    for (std::size_t i = 0; i < script.waits.size(); ++i) {
        if (!ValueName::Parse(script.waits[i].value, waitValues[i], &error)) {
            err << "wildkin: " << o.input << ":" << script.waits[i].line << ": " << error << "\n";
            return 2;
        }
    }
    const double dt = 1.0 / o.fps;
    // An explicit length wins, then the autoplay length. Otherwise the run lasts at least 10 s and
    // goes on for 1 s past the script's last time: a last time of 4 gives 10 s, one of 14.5 gives
    // 15.5 s, which is 930 frames at 60 fps.
    double seconds = o.seconds    ? *o.seconds
                     : o.autoplay ? kAutoplaySeconds
                                  : std::max(10.0, o.input.empty() ? 0.0 : script.lastTime + 1.0);
    // Rounded because the product can fall just below a whole number: 0.29 s at 100 fps comes out
    // slightly under 29 and would be cut to 28 frames.
    long frames = o.frames ? *o.frames : static_cast<long>(std::llround(seconds * o.fps));
    // The length is worked out again from the frame count, since an explicit count overrides the
    // seconds: 120 frames at 60 fps leave the script 2 s.
    if (!ScriptFitsRun(script, o.input, static_cast<double>(frames) * dt, &error)) {
        err << "wildkin: " << error << "\n";
        return 2;
    }
    std::ofstream traceFile;
    if (!o.traceOut.empty()) {
        // Opened ahead of Setup, so a path that cannot be written ends the run before the data
        // folder or a save slot is touched. An earlier trace in the file is emptied even if Setup
        // or the scene then fails.
        traceFile.open(o.traceOut, std::ios::trunc);
        if (!traceFile) {
            err << "wildkin: cannot write the trace to " << o.traceOut << "\n";
            return 2;
        }
    }
    std::ostream& traceOut = o.traceOut.empty() ? out : traceFile;
    if (!Setup(o, err)) return 2;
    // A bot or a test run never opens a browser, display or not.
    engine::Application::SetUrlLauncher([](const std::string& url) {
        engine::Log::Info("headless: not opening " + url);
        return false;
    });

    std::string scene = o.scene.empty() ? DefaultScene() : o.scene;
    if (!engine::SceneManager::LoadSceneNow(scene, &error)) {
        err << "wildkin: scene \"" << scene << "\" failed to load: " << error << "\n";
        // Setup has already opened a save slot, so this early exit closes the store just as the
        // normal end does.
        engine::SavedProgress::Close();
        return 1;
    }
    ScheduleScript(script);
    std::unique_ptr<Autoplay> bot;
    if (o.autoplay) bot = std::make_unique<Autoplay>(o.seed);

    std::vector<bool> met(script.waits.size(), false);
    int status = 0;
    // Besides the frame limit, a quit request, a finished bot or a missed deadline ends the loop.
    // Only the missed deadline sets a status here; the checks after the loop judge the other
    // endings.
    for (long i = 0; i < frames && !engine::Engine::QuitRequested() && status == 0; ++i) {
        if (bot) {
            // The bot acts before the engine steps, so its input belongs to the frame that
            // follows. Once it has finished, no further frame is run.
            bot->Tick();
            if (bot->finished()) break;
        }
        engine::Engine::Frame(dt);
        // Counting from i + 1 puts the first line after a full interval: with traceEvery at 10,
        // lines follow the 10th, 20th and later frames. traceEvery must not be 0 when values are
        // traced.
        if (!traced.empty() && (i + 1) % o.traceEvery == 0) {
            nlohmann::json line;
            line["frame"] = engine::Time::frameCount;
            line["time"] = engine::Time::time;
            for (const auto& v : traced) line[v.text()] = v.Read();
            traceOut << line.dump() << "\n";
        }
        const double now = engine::Time::unscaledTime;
        for (std::size_t w = 0; w < script.waits.size(); ++w) {
            const auto& wu = script.waits[w];
            // A wait that was met once stays met and is not read again. The small tolerance, here
            // and at the deadline, absorbs rounding in the summed frame times, so a wait from 1.0
            // s is not put off by a frame because the clock reads a hair less.
            if (met[w] || now + 1e-9 < wu.from) continue;
            // The value is read before the deadline is tested, so one that turns true on the first
            // frame past the deadline still counts. With from 1.0 and within 0.5, a false value at
            // 1.5 s is tolerated and the next frame's false value fails the run. Several waits can
            // fail in the same frame, each with its own message.
            if (Truthy(waitValues[w].Read())) {
                met[w] = true;
            } else if (wu.within && now > wu.from + *wu.within + 1e-9) {
                err << "wildkin: " << o.input << ":" << wu.line << ": wait-until " << wu.value
                    << " not met within " << *wu.within << " s\n";
                status = 3;
            }
        }
    }
    // Catches waits without a deadline and those whose deadline or start was not reached, for
    // instance after a quit request. It stops at the first unmet wait, as that sets the status,
    // and is skipped if a deadline was already missed.
    for (std::size_t w = 0; w < script.waits.size() && status == 0; ++w) {
        if (!met[w]) {
            err << "wildkin: " << o.input << ":" << script.waits[w].line << ": wait-until "
                << script.waits[w].value << " not met before the run ended\n";
            status = 3;
        }
    }
    if (bot) {
        out << "autoplay: " << (bot->finished() ? "finished" : "not finished") << " after "
            << static_cast<long>(engine::Time::unscaledTime) << " s of game time; quests completed "
            << bot->questsDone() << ", daily missions completed " << bot->missionsDone()
            << ", quests given up " << bot->questsGivenUp() << ", coins " << engine::SavedProgress::GetCoins()
            << "\n";
        if (!bot->finished() && status == 0) status = 3;
        bot.reset();
    }
    // Comes ahead of the dump and the state hash, so both are taken after the last commit.
    engine::SavedProgress::CommitFrame();
    if (const auto* rec = engine::RecordingAudioBackend::Installed()) {
        char figures[160];
        std::snprintf(
            figures, sizeof figures,
            "sound: %zu clips played, at most %d voices at once, highest possible peak %.2f of full scale",
            rec->playCount(), rec->mostVoices(), static_cast<double>(rec->highestPeak()));
        engine::Log::Info(figures);
    }
    if (o.dumpStore) {
        std::string dump = engine::SavedProgress::Dump().dump(2);
        if (o.dumpStoreFile.empty()) {
            out << dump << "\n";
        } else {
            std::ofstream f(o.dumpStoreFile, std::ios::trunc);
            f << dump << "\n";
            // Testing the stream here covers a failed open as well as a failed write. The failure
            // is reported but leaves the run's status as it was.
            if (!f) err << "wildkin: cannot write the store dump to " << o.dumpStoreFile << "\n";
        }
    }
    // Taken while the run's state still stands; the engine reset comes next.
    if (o.stateHash) out << "state-hash " << StateHash() << "\n";
    engine::Engine::Reset(o.seed);
    engine::SavedProgress::Close();
    return status;
}

// Works without Setup, so it starts no HTTP and opens no save slot. Returns 2 for an unknown log
// level, 1 if the report holds errors and 0 otherwise.
int CheckContent(const Options& o, std::ostream& out, std::ostream& err) {
    engine::LogLevel level;
    if (!engine::Log::ParseLevel(o.logLevel, level)) {
        err << "wildkin: unknown log level \"" << o.logLevel << "\"\n";
        return 2;
    }
    engine::Log::SetLevel(level);
    if (!o.contentDir.empty()) engine::Paths::SetContentDir(o.contentDir);
    engine::Engine::Reset(o.seed);
    const engine::content::ContentReport report = engine::content::CheckAllContent();
    engine::Engine::Reset(o.seed);
    for (const std::string& e : report.errors) err << e << "\n";
    out << "checked " << report.scenes << " scenes and " << report.prefabs << " prefabs in "
        << engine::Paths::ContentDir().string() << ": " << report.errors.size() << " error"
        << (report.errors.size() == 1 ? "" : "s") << "\n";
    return report.errors.empty() ? 0 : 1;
}

#ifndef WILDKIN_HAS_WINDOW
// Lets AppMain call RunWindow in a build without a window; such a run fails with status 1.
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
    if (o.checkContent) return CheckContent(o, out, err);
#if WILDKIN_HAS_WINDOW
    if (o.checkLayout) return CheckLayout(o, out, err);
#endif
    // The status is held back so that the shutdown below follows either kind of run. A headless
    // run can return before Setup has called Http::Start, for example on a bad script, so Shutdown
    // must also accept that case.
    const int status = o.headless ? RunHeadless(o, out, err) : RunWindow(o, out, err);
    // In this order: no download may still run on the worker when libcurl and its TLS library
    // clean up.
    engine::Http::Shutdown();
    return status;
}

}  // namespace wildkin
