#pragma once
// The command line of `wildkin`.
#include <optional>
#include <string>
#include <vector>

#include "platform/services/Clock.h"

namespace wildkin {

// The longest run (--seconds) and the latest script time, in seconds: 11.5 days of frames.
constexpr double kMaxRunSeconds = 1e6;
// A headless --autoplay run without --seconds or --frames: 4 hours of game time at most.
constexpr double kAutoplaySeconds = 4 * 3600.0;

struct Options {
    bool headless = false;
    bool help = false;
    bool checkLayout = false;   // every scene and panel at the usual sizes: report what overlaps
    bool checkContent = false;  // load every scene and prefab, report every error, and exit
    bool version = false;
    std::string scene;  // empty: the game's first scene (or Sandbox until it exists)
    std::optional<double> seconds;
    std::optional<long> frames;
    double fps = 60.0;
    unsigned long long seed = 1;
    std::string dataDir;
    int slot = 0;                        // the save slot of this run, 1-3; 0: the one the settings name
    std::optional<std::string> adsBase;  // replaces the ad settings' base address
    std::optional<engine::Date> today;   // the calendar date the game takes for today (testing)
    std::string contentDir;
    std::string logLevel = "info";
    int initialCoins = 0;
    std::string input;               // headless input script
    bool autoplay = false;           // the bot plays (app/Autoplay.h)
    std::vector<std::string> trace;  // value names, one JSON line of them per traced frame
    int traceEvery = 1;
    std::string traceOut;  // empty: stdout
    bool dumpStore = false;
    std::string dumpStoreFile;  // empty: stdout
    bool stateHash = false;
    std::string screenshot;  // window mode: PNG written after the last frame
    int width = 1280, height = 720;
    bool fullscreen = false;  // window mode: start full screen
    bool devOverlay = false;  // window mode: start with the developer overlay open
    bool frameStats = false;  // window mode: frame time percentiles at exit
    std::string quality;      // window mode: "low", "medium" or "high" for this run; empty: the settings'
    // Window mode: mouse clicks sent through the window's own event queue, "FRAME:UI/Path"
    // (the centre of that UI object, pressed at that frame and released at the next).
    std::vector<std::string> clicks;
};

// Parses argv; false with *error ("unknown option --x", ...) on bad arguments.
bool ParseOptions(const std::vector<std::string>& args, Options& out, std::string* error);
std::string UsageLine();
std::string HelpText();

}  // namespace wildkin
