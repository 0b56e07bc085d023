/*
 * Turns the command line into an Options record and holds the usage and help texts. ParseOptions
 * goes through the arguments once from left to right, storing each value as it is checked, and
 * stops at the first bad one with a message for the user. Rules that concern two options wait
 * until the loop is over, so the order in which they were given does not matter. Nothing is run or
 * printed here; flags such as help and version are just recorded for the caller. The texts are
 * written by hand, so a new option needs its branch in the parser and its entry in the help.
 */
#include "app/Options.h"

#include <charconv>
#include <cmath>

#include "platform/services/Application.h"
#include "platform/ui/Quality.h"

namespace wildkin {
namespace {
// Accepts a number only if the whole text is used up: "2.5s" and "12x" fail, as does an empty
// text. A false return does not promise an untouched result, since the integer branch has already
// stored 12 when it meets the "x". Callers must therefore give up on false.
template <class T>
bool ParseNumber(const std::string& s, T& out) {
    if (s.empty()) return false;
    if constexpr (std::is_floating_point_v<T>) {
        // std::stod throws both for text that is no number and for a value out of range; both
        // become a plain false. It also reads "inf" and "nan", which would slip past or confuse
        // the range checks of the callers, so the finite test drops them.
        try {
            std::size_t used = 0;
            double d = std::stod(s, &used);
            if (used != s.size() || !std::isfinite(d)) return false;
            out = static_cast<T>(d);
            return true;
        } catch (...) {
            return false;
        }
    } else {
        // Unlike stod, from_chars skips no leading blanks and takes no plus sign, so " 5" and "+5"
        // are refused. A value too large for the type comes back as an error code instead of
        // wrapping around.
        auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && p == s.data() + s.size();
    }
}
}  // namespace

// The short form, which HelpText also puts at its top.
std::string UsageLine() {
    return "usage: wildkin [--headless] [--scene NAME] [--seconds S | --frames N] [--fps F] [--seed N] "
           "[--data-dir DIR] [--slot N] [--ads-base URL] [--today YYYY-MM-DD] [--input FILE] [--autoplay] "
           "[--trace "
           "NAMES] [--dump-store "
           "[FILE]] "
           "[--state-hash] "
           "[--check-content] [--check-layout] "
           "[--help]";
}

// The text is a raw string, so quotes, backslashes and line breaks appear as typed, and
// indentation is printed too. A closing parenthesis directly followed by a double quote would end
// it early. Limits and defaults quoted here are plain words, so they have to be changed together
// with the code they describe.
std::string HelpText() {
    return UsageLine() + R"(

Plays Wildkin in a window, or runs it headless at a fixed frame time.

  --headless          run without a window, at a fixed frame time
                        wildkin --headless --scene Sandbox --seconds 5
  --scene NAME        the scene to start in (content/scenes/NAME.json); by default the
                      first of content/scenes/build.json, the main menu
                        wildkin --scene Sandbox
  --seconds S         stop after S seconds of frame time
                        wildkin --headless --seconds 2.5
  --frames N          stop after N frames
                        wildkin --headless --frames 120
  --fps F             headless frame rate (default 60)
                        wildkin --headless --fps 30 --seconds 10
  --seed N            seed of the game's random generator (default 1)
                        wildkin --headless --seed 42
  --data-dir DIR      where saved progress lives (default $XDG_DATA_HOME/wildkin)
                        wildkin --data-dir /tmp/wk
  --slot N            play the animal of save slot N (1, 2 or 3) this run (default: the last one chosen)
                        wildkin --slot 2
  --content DIR       the content folder (default: the one next to the program)
                        wildkin --content ./content
  --initial-coins N   coin balance of a fresh store (default 0)
                        wildkin --initial-coins 500
  --ads-base URL      where the ad document and promotion pictures come from (http or https;
                      "" for none: the game starts offline); the source tree's wildkin-adserver
                      serves one
                        wildkin --ads-base http://127.0.0.1:8089
  --today YYYY-MM-DD  for testing: take this date for today (the daily missions' day change),
                      instead of the local calendar date
                        wildkin --headless --today 2027-01-02
  --log-level LEVEL   debug, info, warning, error or off (default info)
                        wildkin --headless --log-level debug
  --input FILE        play a script of timed input (one command a line:
                      hold, key, press, click, type, pad, tap, pointer, send, wait-until; see below)
                        wildkin --headless --scene Sandbox --input play.txt
  --autoplay          a bot plays through the input service like a person: the quest chain,
                      then the daily mission (headless: the run ends when it is done; in the
                      window: an attract mode, any key or click takes over)
                        wildkin --headless --autoplay --seed 3 --fps 30 --seconds 7200
  --trace NAMES       headless: one JSON line per frame with these values, comma-separated:
                      a component's field (the first such component, or the one on an object)
                        wildkin --headless --trace QuestManager.currentScore,StatusC@Player.health
                      time (timeScale, time, frameCount, unscaledTime, deltaTime)
                        wildkin --headless --trace Time.timeScale
                      an object's active, activeInHierarchy, tag or layer
                        wildkin --headless --trace Object@Player.active,Object@Player.tag
                      a transform's position, eulerAngles (world), localPosition, localEulerAngles,
                      localScale; .x/.y/.z for one axis
                        wildkin --headless --trace Transform@Player.position,Transform@Player.eulerAngles.y
                      the coin balance and any saved key, as they are during the run
                        wildkin --headless --trace Store.coins,Store.CurrentQuest
                      a class-wide value of a component type
                        wildkin --headless --trace GlobalConditionC.freezeAll
  --trace-every N     trace every Nth frame only (default 1)
                        wildkin --headless --trace Time.time --trace-every 60
  --trace-out FILE    write the trace to FILE instead of stdout
                        wildkin --headless --trace Time.time --trace-out trace.jsonl
  --dump-store [FILE] at exit, every saved key and the coin balance as one JSON object
                        wildkin --headless --seconds 1 --dump-store
  --state-hash        at exit, print a hash of the scene's state and the saved progress
                        wildkin --headless --seed 3 --seconds 5 --state-hash
  --screenshot FILE   window mode: save a PNG of the last frame and exit
                        wildkin --frames 60 --screenshot shot.png
  --size WxH          window size (default 1280x720)
                        wildkin --size 1920x1080
  --fullscreen        window mode: start full screen (F11 or Alt+Enter toggles)
                        wildkin --fullscreen
  --dev-overlay       window mode: start with the developer overlay open (F1 toggles)
                        wildkin --dev-overlay
  --quality LEVEL     window mode: draw at low, medium or high quality for this run (the
                      settings keep their own choice)
                        wildkin --scene GamePlay --quality low
  --frame-stats       window mode: at exit, the frame time percentiles (p50, p95, p99) over the
                      frames after the first 30, and their split into update, interface and
                      scene drawing (each part waits for the GPU, so the split is what it costs)
                        wildkin --scene GamePlay --frames 600 --frame-stats
  --click FRAME:PATH  window mode: click the centre of a UI object at that frame, through
                      the window's mouse events (repeatable)
                        wildkin --frames 30 --click 10:UI/Panel/Button --screenshot shot.png
  --check-content     load every scene and prefab of the content folder without running them,
                      print every error; exit 1 on any
                        wildkin --check-content --content ./content
  --check-layout      open every scene and panel of the game at 1280x720, 1280x800, 1024x768
                      and 2560x1080, text sizes 100% and 175%, in English and German; print
                      each pair of interface elements that cover each other and each text that
                      does not fit its box, then "layout: N overlaps in M screens"; exit 1 on any
                        wildkin --check-layout --data-dir /tmp/wk-layout
  --version           print the version and exit
  --help              print this help and exit

Input script lines (times in seconds of run time from the start, up to the end of the run;
'#' starts a comment; a word with blanks goes in double quotes):
  0.5 hold Vertical 1 for 3      1.0 key A down      1.2 key A up      2 press Jump
  3 hold "Mouse X" 0.5 for 1      4 click UI/InstructionPanel/Confirm      6 tap 640 360
  6.5 pointer 100 200 down|move|up      8 wait-until QuestManager.isCompleted [for 5]
  1.5 type "Shadow"              text typed into the focused text field
  2 pad a down      2.1 pad a up  a game controller's button ("a", "b", "dpup", "start", ...)
  7 send Player StatusC.OnDamage 30 0     call an operation of a component on an object, with
                                          its arguments (true/false, whole numbers, numbers, words)

Exit status:
  0  done
  1  the scene failed to load, there is no display or the window could not open, or
     --check-content found errors
  2  bad arguments or a bad script
  3  a wait-until was not met in time, or the bot (--autoplay) did not finish before the run
     ended (headless, it runs for at most 4 hours of game time unless --seconds or --frames
     says otherwise)
)";
}

// Writes over what the caller put in the record and resets nothing, so an option that is absent
// keeps the value it came with. Given twice, a single-valued option takes the later value, while
// trace names and clicks add up. On false the options before the bad one have already been stored,
// so the record should not be used. A help flag does not end the parsing: a bad argument after it
// still fails.
bool ParseOptions(const std::vector<std::string>& args, Options& o, std::string* error) {
    auto fail = [&](const std::string& e) {
        if (error) *error = e;
        return false;
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Takes the next argument as it stands and moves the loop index past it, so it is not read
        // again as an option. Leading dashes are not looked at, which lets "--frames -5" reach the
        // range check and get that option's own message. It returns false when the command line
        // ends here.
        auto value = [&](std::string& out) {
            if (i + 1 >= args.size()) return false;
            out = args[++i];
            return true;
        };
        // Declared anew for each argument, so no text from an earlier option can be mistaken for
        // this one's value.
        std::string v;
        if (a == "--headless")
            o.headless = true;
        else if (a == "--help" || a == "-h")
            o.help = true;
        else if (a == "--version")
            o.version = true;
        else if (a == "--check-content")
            o.checkContent = true;
        else if (a == "--check-layout")
            o.checkLayout = true;
        else if (a == "--scene") {
            // The value goes straight into the record, and the empty test catches an argument
            // given as "". The other options that name a folder or a file follow the same pattern.
            if (!value(o.scene) || o.scene.empty()) return fail("--scene needs a scene name");
        } else if (a == "--seconds") {
            // Parsed into a local and stored after the range check, so a refused number never
            // lands in the record. Both ends, 0 and the maximum, are accepted. The limit in the
            // message is typed out, so it has to follow kMaxRunSeconds if that changes.
            double s = 0;
            if (!value(v) || !ParseNumber(v, s) || s < 0 || s > kMaxRunSeconds)
                return fail("--seconds needs a number of seconds from 0 to 1000000");
            o.seconds = s;
        } else if (a == "--frames") {
            long n = 0;
            if (!value(v) || !ParseNumber(v, n) || n < 0) return fail("--frames needs a whole number >= 0");
            o.frames = n;
        } else if (a == "--fps") {
            // The number lands in the record before its range is tested, which is harmless as long
            // as the caller drops the record on false.
            if (!value(v) || !ParseNumber(v, o.fps) || o.fps < 1 || o.fps > 10000)
                return fail("--fps needs a number from 1 to 10000");
        } else if (a == "--seed") {
            // There is no range test, so the limits are those of the field's own type, applied by
            // ParseNumber.
            if (!value(v) || !ParseNumber(v, o.seed)) return fail("--seed needs a whole number >= 0");
        } else if (a == "--data-dir") {
            if (!value(o.dataDir) || o.dataDir.empty()) return fail("--data-dir needs a folder");
        } else if (a == "--slot") {
            if (!value(v) || !ParseNumber(v, o.slot) || o.slot < 1 || o.slot > 3)
                return fail("--slot needs a save slot: 1, 2 or 3");
        } else if (a == "--content") {
            if (!value(o.contentDir) || o.contentDir.empty()) return fail("--content needs a folder");
        } else if (a == "--initial-coins") {
            if (!value(v) || !ParseNumber(v, o.initialCoins) || o.initialCoins < 0)
                return fail("--initial-coins needs a whole number >= 0");
        } else if (a == "--ads-base") {
            std::string base;
            // An empty address is allowed here, unlike an empty scene name or folder, so a missing
            // argument is the one thing refused before the address check.
            if (!value(base)) return fail("--ads-base needs an address");
            // CheckURL answers with the reason for refusing an address, or an empty text when it
            // accepts it; the reason is passed on to the user.
            if (!base.empty() && !engine::Application::CheckURL(base).empty())
                return fail("--ads-base: " + engine::Application::CheckURL(base));
            o.adsBase = base;
        } else if (a == "--today") {
            if (!value(v)) return fail("--today needs a date, YYYY-MM-DD");
            // Parsing gives a value that can be tested for absence, and that one test covers both
            // wrong spelling and days that do not exist.
            o.today = engine::Clock::ParseIsoDate(v);
            if (!o.today)
                return fail("--today: \"" + v +
                            "\" is not a calendar date written YYYY-MM-DD (e.g. 2027-01-02)");
        } else if (a == "--log-level") {
            if (!value(o.logLevel)) return fail("--log-level needs a level");
        } else if (a == "--input") {
            if (!value(o.input) || o.input.empty()) return fail("--input needs a script file");
        } else if (a == "--autoplay") {
            o.autoplay = true;
        } else if (a == "--trace") {
            if (!value(v) || v.empty())
                return fail("--trace needs value names, e.g. QuestManager.currentScore");
            std::string cur;
            // The added comma closes the last name, so no extra step is needed after the loop.
            // Empty pieces are dropped: "a,,b" gives "a" and "b". The names are not looked up
            // here, so a misspelt one gets through this stage.
            for (char c : v + ",") {
                if (c != ',') {
                    cur += c;
                } else if (!cur.empty()) {
                    o.trace.push_back(cur);
                    cur.clear();
                }
            }
        } else if (a == "--trace-every") {
            if (!value(v) || !ParseNumber(v, o.traceEvery) || o.traceEvery < 1)
                return fail("--trace-every needs a whole number >= 1");
        } else if (a == "--trace-out") {
            if (!value(o.traceOut) || o.traceOut.empty()) return fail("--trace-out needs a file name");
        } else if (a == "--dump-store") {
            o.dumpStore = true;
            // The file name is optional, so the next argument is taken only if it does not begin
            // with two dashes. "--dump-store out.json" uses up both words, while in "--dump-store
            // --state-hash" the second stays an option of its own.
            if (i + 1 < args.size() && args[i + 1].rfind("--", 0) != 0) o.dumpStoreFile = args[++i];
        } else if (a == "--state-hash") {
            o.stateHash = true;
        } else if (a == "--screenshot") {
            if (!value(o.screenshot) || o.screenshot.empty()) return fail("--screenshot needs a file name");
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--dev-overlay") {
            o.devOverlay = true;
        } else if (a == "--frame-stats") {
            o.frameStats = true;
        } else if (a == "--quality") {
            // "auto" is turned away by name before Quality::Parse is asked, because this option
            // has to name a definite level.
            if (!value(o.quality) || o.quality == "auto" || !engine::Quality::Parse(o.quality))
                return fail("--quality needs low, medium or high");
        } else if (a == "--click") {
            long frame = 0;
            // The value is fetched first and searched after, and a missing one is treated like a
            // missing colon, so both get the same message.
            auto colon = value(v) ? v.find(':') : std::string::npos;
            // For "10:UI/Panel/Button" the colon is at 2, "10" is the frame and the path starts at
            // 3. "10:" fails because nothing follows the colon. Since the first colon divides the
            // text, a path may contain more of them.
            if (colon == std::string::npos || !ParseNumber(v.substr(0, colon), frame) || frame < 0 ||
                colon + 1 >= v.size())
                return fail("--click needs FRAME:UI/Path, e.g. 10:UI/Panel/Button");
            // The text is kept whole; the frame was parsed just to check it, so whoever uses the
            // click has to split it again at the first colon.
            o.clicks.push_back(v);
        } else if (a == "--size") {
            auto x = (value(v) ? v.find('x') : std::string::npos);
            // "1280x720" splits at 4 into 1280 and 720. In "1280x720x2" the second part is
            // "720x2", which ParseNumber refuses. The test for a missing "x" has to come first, as
            // the later parts cut the text at that position. Sizes from 64 to 16384 pass on each
            // side.
            if (x == std::string::npos || !ParseNumber(v.substr(0, x), o.width) ||
                !ParseNumber(v.substr(x + 1), o.height) || o.width < 64 || o.height < 64 || o.width > 16384 ||
                o.height > 16384)
                return fail("--size needs WIDTHxHEIGHT, e.g. 1280x720");
        } else {
            // Plain words end up here as well, since the program takes no arguments without an
            // option in front of them.
            return fail("unknown option " + a);
        }
    }
    // Both set where the run ends, so giving the two is refused instead of letting one silently
    // win.
    if (o.seconds && o.frames) return fail("give --seconds or --frames, not both");
    // The bot and a script would each supply the player's input for the same run. The bot's flag
    // and the script's name are compared after the loop, so either order on the command line is
    // caught.
    if (o.autoplay && !o.input.empty()) return fail("give --autoplay or --input, not both");
    return true;
}

}  // namespace wildkin
