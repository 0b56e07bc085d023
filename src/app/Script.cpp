/*
 * Turns the text of an input script into checked commands and waits, then queues the commands as
 * timed calls on the scripted input source. Text is split into lines, lines into words, and each
 * command is checked in full while parsing, so a malformed line is reported with its number before
 * anything is queued. ScheduleScript relies on that check: it reads words by index and converts
 * them again without testing, so it must only be given a Script that ParseScript accepted. Waits
 * are only collected in the Script; nothing here evaluates them. Component types named by send
 * lines must be registered before parsing, while the target objects are looked up only when the
 * command fires.
 */
#include "app/Script.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <fstream>
#include <limits>
#include <sstream>

#include "app/Options.h"
#include "platform/core/Log.h"
#include "platform/core/Reflection.h"
#include "platform/core/Scene.h"
#include "platform/input/DeviceInput.h"
#include "platform/input/Input.h"
#include "platform/input/KeyCode.h"
#include "platform/input/ScriptedInput.h"

namespace wildkin {
namespace {

// Accepts a word only if the whole of it is one finite number. strtod skips leading blanks, hence
// the test on the first character, and stops at the first character it can't use, hence the test
// on the end: "3s" is refused. errno is cleared first because strtod sets it on a range error but
// never resets it.
bool Number(const std::string& s, double& out) {
    if (s.empty() || std::isspace(static_cast<unsigned char>(s[0]))) return false;
    char* end = nullptr;
    errno = 0;
    out = std::strtod(s.c_str(), &end);
    return end == s.c_str() + s.size() && errno != ERANGE && std::isfinite(out);
}

// A number the input queue can take: within the float range.
bool Float(const std::string& s, float& out) {
    // The range is tested on the double, before the cast: 1e39 is a valid double but doesn't fit a
    // float.
    double d = 0;
    if (!Number(s, d) || std::fabs(d) > std::numeric_limits<float>::max()) return false;
    out = static_cast<float>(d);
    return true;
}

// A whole number from 1 to 999 is taken as the key code itself, so "97" never reaches the name
// lookup. Anything else, 0 and 1.5 included, is looked up as a name, and the result is empty when
// the name is unknown.
std::optional<engine::KeyCode> Key(const std::string& s) {
    double n = 0;
    if (Number(s, n) && n == std::floor(n) && n > 0 && n < 1000)
        return static_cast<engine::KeyCode>(static_cast<int>(n));
    return engine::KeyCodeFromName(s);
}

// An argument of an operation sent by a script, as a value of the kind it takes.
bool Argument(const std::string& s, engine::ArgKind kind, engine::Value& out) {
    using engine::ArgKind;
    switch (kind) {
        case ArgKind::Bool:
            if (s != "true" && s != "false") return false;
            out = s == "true";
            return true;
        case ArgKind::Int: {
            int i = 0;
            // from_chars takes neither blanks nor a leading plus and reports overflow, and the
            // pointer test refuses leftovers: "10" passes, while "+10", "1.5" and "99999999999"
            // fail.
            auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), i);
            if (ec != std::errc() || p != s.data() + s.size()) return false;
            out = i;
            return true;
        }
        case ArgKind::Float: {
            float f = 0;
            if (!Float(s, f)) return false;
            out = f;
            return true;
        }
        case ArgKind::String:
            out = s;
            return true;
        default:
            return false;
    }
}

// "Component.Op" of a send line; nullptr with *error when there is no such operation.
const engine::OpInfo* SentOp(const std::string& name, std::string& type, std::string* error) {
    // The first dot splits the name, so later dots belong to the operation. Without a dot the
    // whole name becomes the type, and the branches below test for that before they use dot + 1.
    // The error pointer is written without a null test, so callers must pass one.
    auto dot = name.find('.');
    type = name.substr(0, dot);
    const engine::TypeInfoBase* t = engine::TypeRegistry::Find(type);
    if (dot == std::string::npos || dot + 1 == name.size()) {
        *error = "expected Component.Operation, got \"" + name + "\"";
    } else if (!t || !t->isComponent) {
        *error = "unknown component type \"" + type + "\"";
    } else if (const engine::OpInfo* op = t->FindOp(name.substr(dot + 1))) {
        return op;
    } else {
        *error = type + " has no operation \"" + name.substr(dot + 1) + "\"";
    }
    return nullptr;
}

// The arguments of a send line, converted to the operation's kinds; empty error when fine.
std::string SendArguments(const std::vector<std::string>& w, std::vector<engine::Value>* out) {
    // Serves twice: Check passes a null out to validate only, and ScheduleScript passes a vector
    // to collect the values. The words must number at least three, or the unsigned w.size() - 3
    // would wrap. For "send Player StatusC.OnDamage 10 0" there are five words, so two arguments,
    // starting at w[3].
    std::string type, error;
    const engine::OpInfo* op = SentOp(w[2], type, &error);
    if (!op) return error;
    if (w.size() - 3 != op->args.size())
        return w[2] + " takes " + std::to_string(op->args.size()) + " argument" +
               (op->args.size() == 1 ? "" : "s") + ", got " + std::to_string(w.size() - 3);
    for (std::size_t i = 0; i < op->args.size(); ++i) {
        engine::Value v;
        // Argument would refuse an object as well; testing here gives a message that says which
        // kinds a script can send.
        if (op->args[i] == engine::ArgKind::Object)
            return w[2] + " takes an object; a script sends bool, int, float or string arguments";
        if (!Argument(w[3 + i], op->args[i], v))
            return "expected " + std::string(engine::ArgKindName(op->args[i])) + " for argument " +
                   std::to_string(i + 1) + " of " + w[2] + ", got \"" + w[3 + i] + "\"";
        if (out) out->push_back(std::move(v));
    }
    return {};
}

// A send line's operation on the object at `path`, when the time comes.
void Send(const std::string& path, const std::string& name, const std::vector<engine::Value>& args) {
    auto dot = name.find('.');
    const std::string type = name.substr(0, dot);
    // The lookup waits until the command fires, so the object may be created after the script was
    // parsed, and inactive objects are found too. A missing object or component logs a warning and
    // the run goes on.
    engine::SceneObject* o = engine::Scene::Active().FindIncludingInactive(path);
    engine::Component* c = o ? o->GetComponent(type) : nullptr;
    if (!c || !c->type()) {
        engine::Log::Warning("script: send " + name + ": no " + type + " on \"" + path + "\"");
        return;
    }
    std::string error;
    if (const engine::OpInfo* op = c->type()->FindOp(name.substr(dot + 1)))
        if (!engine::InvokeOpWith(*op, c->type()->self(c), args, &error))
            engine::Log::Warning("script: send " + name + ": " + error);
}

// Checks one command's words; empty when fine, else what was expected.
std::string Check(const std::vector<std::string>& w) {
    // The words start at the command, with the time already removed. Numbers, key names and send
    // operations are verified here; axis, button and value names and UI paths pass as they are, so
    // a misspelt one is not reported by the parser.
    const std::string& c = w[0];
    double n = 0;
    float f = 0, x = 0, y = 0;
    if (c == "hold") {
        if (w.size() != 5 || w[3] != "for") return "expected: TIME hold AXIS VALUE for SECONDS";
        if (!Float(w[2], f)) return "expected a number for the axis value, got \"" + w[2] + "\"";
        if (!Float(w[4], f) || f < 0) return "expected seconds >= 0 after \"for\", got \"" + w[4] + "\"";
        return {};
    }
    if (c == "key") {
        if (w.size() != 3 || (w[2] != "down" && w[2] != "up")) return "expected: TIME key KEY down|up";
        if (!Key(w[1])) return "unknown key \"" + w[1] + "\"";
        return {};
    }
    if (c == "press") {
        // Without "for" the button is pressed once; with it, exactly four words are needed.
        if (w.size() == 2) return {};
        if (w.size() != 4 || w[2] != "for" || !Float(w[3], f) || f < 0)
            return "expected: TIME press BUTTON [for SECONDS]";
        return {};
    }
    if (c == "click")
        return w.size() == 2 ? "" : "expected: TIME click UI/PATH (in quotes when it has spaces)";
    if (c == "type") return w.size() == 2 ? "" : "expected: TIME type TEXT (in quotes when it has spaces)";
    if (c == "pad") {
        if (w.size() != 3 || (w[2] != "down" && w[2] != "up")) return "expected: TIME pad BUTTON down|up";
        return {};
    }
    if (c == "tap") {
        if (w.size() != 3 || !Float(w[1], x) || !Float(w[2], y)) return "expected: TIME tap X Y";
        return {};
    }
    if (c == "pointer") {
        if (w.size() != 4 || !Float(w[1], x) || !Float(w[2], y) ||
            (w[3] != "down" && w[3] != "up" && w[3] != "move"))
            return "expected: TIME pointer X Y down|move|up";
        return {};
    }
    if (c == "send") {
        if (w.size() < 3) return "expected: TIME send OBJECT/PATH Component.Operation [ARG...]";
        return SendArguments(w, nullptr);
    }
    if (c == "wait-until") {
        if (w.size() == 2) return {};
        if (w.size() == 4 && w[2] == "for" && Number(w[3], n) && n >= 0) return {};
        return "expected: TIME wait-until NAME [for SECONDS]";
    }
    return "unknown command \"" + c +
           "\" (expected hold, key, press, click, type, pad, tap, pointer, send or wait-until)";
}

// Splits a line into words: blanks separate them, "double quotes" keep blanks in one, and '#'
// outside quotes starts a comment. False when a quote is left open.
bool Words(const std::string& line, std::vector<std::string>& out) {
    // Quotes may open in the middle of a word and don't end it: a"b c"d gives the single word "ab
    // cd". There is no escape, so a word can't contain a double quote.
    out.clear();
    std::string cur;
    bool inWord = false, quoted = false;
    for (char c : line) {
        if (quoted) {
            if (c == '"')
                quoted = false;
            else
                cur += c;
        } else if (c == '"') {
            // Marking the word as begun at the opening quote lets "" count as an empty word
            // instead of vanishing.
            quoted = inWord = true;
        } else if (c == '#') {
            break;
        } else if (std::isspace(static_cast<unsigned char>(c))) {
            if (inWord) out.push_back(std::move(cur));
            // A moved-from string has unspecified contents, so it is cleared before the next word
            // is gathered.
            cur.clear();
            inWord = false;
        } else {
            cur += c;
            inWord = true;
        }
    }
    if (quoted) return false;
    if (inWord) out.push_back(std::move(cur));
    return true;
}

}  // namespace

// Stops at the first bad line, leaving in out whatever was parsed before it. Empty text is a valid
// script with no commands.
bool ParseScript(std::string_view text, const std::string& file, Script& out, std::string* error) {
    out = {};
    int number = 0;
    auto fail = [&](const std::string& what) {
        if (error) *error = file + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    std::vector<std::string> w;
    for (std::size_t start = 0; start < text.size();) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string line(text.substr(start, end - start));
        start = end + 1;
        // Counted before blank and comment lines are skipped, so the numbers in errors match the
        // file.
        ++number;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (!Words(line, w)) return fail("a quote is not closed");
        if (w.empty()) continue;
        double t = 0;
        if (!Number(w[0], t) || t < 0 || t > kMaxRunSeconds)
            return fail("expected a time in seconds from 0 to " +
                        std::to_string(static_cast<long>(kMaxRunSeconds)) + ", got \"" + w[0] + "\"");
        if (w.size() < 2) return fail("expected a command after the time");
        // With the time gone, w[0] is the command, which is the layout that Check, SendArguments
        // and ScheduleScript index into.
        w.erase(w.begin());
        if (std::string what = Check(w); !what.empty()) return fail(what);
        // Lines need not be in time order, so the latest time is tracked. On a tie the later line
        // wins, and since lastTime starts at 0 even a script with only time 0 gets a line number.
        if (t >= out.lastTime) {
            out.lastTime = t;
            out.lastLine = number;
        }
        if (w[0] == "wait-until") {
            WaitUntil wu;
            wu.from = t;
            wu.value = w[1];
            wu.line = number;
            // emplace creates the optional's number and Number fills it in place; without "for" it
            // stays empty, meaning until the run ends.
            if (w.size() == 4) Number(w[3], wu.within.emplace());
            out.waits.push_back(wu);
        } else {
            out.commands.push_back({t, number, w});
        }
    }
    return true;
}

bool LoadScript(const std::string& file, Script& out, std::string* error) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        if (error) *error = file + ": cannot open the input script";
        return false;
    }
    std::stringstream ss;
    // An empty file puts the stream into a failed state, but its text is still "", which parses as
    // an empty script.
    ss << in.rdbuf();
    return ParseScript(ss.str(), file, out, error);
}

// Compares start times only: a hold that begins before the end of the run but lasts beyond it is
// accepted.
bool ScriptFitsRun(const Script& s, const std::string& file, double runSeconds, std::string* error) {
    // The last frame starts one frame short of the end; a small tolerance for frame sums.
    if (s.lastTime <= runSeconds + 1e-6) return true;
    if (error) {
        std::ostringstream m;
        m << file << ":" << s.lastLine << ": time " << s.lastTime << " s is after the end of the run ("
          << runSeconds << " s)";
        *error = m.str();
    }
    return false;
}

void ScheduleScript(const Script& s) {
    using engine::ScriptedInput;
    // Every line was checked by ParseScript; the numbers parse.
    auto num = [](const std::string& word) {
        float f = 0;
        Float(word, f);
        return f;
    };
    for (const auto& c : s.commands) {
        const auto& w = c.words;
        auto t = static_cast<float>(c.time);
        if (w[0] == "hold") {
            ScriptedInput::HoldAxis(w[1], num(w[2]), t, num(w[4]));
        } else if (w[0] == "key") {
            // Dereferenced without a test because Check refused unknown keys.
            engine::KeyCode k = *Key(w[1]);
            if (w[2] == "down")
                ScriptedInput::KeyDown(k, t);
            else
                ScriptedInput::KeyUp(k, t);
        } else if (w[0] == "press") {
            if (w.size() == 4)
                ScriptedInput::HoldButton(w[1], t, num(w[3]));
            else
                ScriptedInput::Press(w[1], t);
        } else if (w[0] == "click") {
            ScriptedInput::Click(w[1], t);
        } else if (w[0] == "type") {
            // Typed text reaches the focused text field like the window's text events.
            ScriptedInput::Call("type", t, [text = w[1]] { engine::Input::QueueText(text); });
        } else if (w[0] == "pad") {
            // A game controller's button, through the device bindings as a real pad's would go.
            ScriptedInput::Call("pad " + w[1], t, [button = w[1], down = w[2] == "down"] {
                engine::Input::Device().OnControllerButton(button, down);
            });
        } else if (w[0] == "tap") {
            ScriptedInput::Tap(num(w[1]), num(w[2]), t);
        } else if (w[0] == "pointer") {
            // "move" keeps the finger down.
            ScriptedInput::Pointer(num(w[1]), num(w[2]), w[3] != "up", t);
        } else if (w[0] == "send") {
            std::vector<engine::Value> args;
            // The returned error is ignored because the same words passed this function during
            // parsing.
            SendArguments(w, &args);
            ScriptedInput::Call("send " + w[1] + " " + w[2], t,
                                [path = w[1], name = w[2], args] { Send(path, name, args); });
        }
    }
}

}  // namespace wildkin
