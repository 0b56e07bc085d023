#include "app/Script.h"

#include <cmath>
#include <fstream>
#include <sstream>

#include "platform/input/KeyCode.h"
#include "platform/input/ScriptedInput.h"

namespace wildkin {
namespace {

bool Number(const std::string& s, double& out) {
    try {
        std::size_t used = 0;
        out = std::stod(s, &used);
        return used == s.size() && std::isfinite(out);
    } catch (...) {
        return false;
    }
}

std::optional<engine::KeyCode> Key(const std::string& s) {
    double n = 0;
    if (Number(s, n) && n == std::floor(n) && n > 0 && n < 1000)
        return static_cast<engine::KeyCode>(static_cast<int>(n));
    return engine::KeyCodeFromName(s);
}

// Checks one command's words; empty when fine, else what was expected.
std::string Check(const std::vector<std::string>& w) {
    const std::string& c = w[0];
    double n = 0;
    if (c == "hold") {
        if (w.size() != 5 || w[3] != "for") return "expected: TIME hold AXIS VALUE for SECONDS";
        if (!Number(w[2], n)) return "expected a number for the axis value, got \"" + w[2] + "\"";
        if (!Number(w[4], n) || n < 0) return "expected seconds >= 0 after \"for\", got \"" + w[4] + "\"";
        return {};
    }
    if (c == "key") {
        if (w.size() != 3 || (w[2] != "down" && w[2] != "up")) return "expected: TIME key KEY down|up";
        if (!Key(w[1])) return "unknown key \"" + w[1] + "\"";
        return {};
    }
    if (c == "press") return w.size() == 2 ? "" : "expected: TIME press BUTTON";
    if (c == "click") return w.size() == 2 ? "" : "expected: TIME click UI/PATH (no spaces)";
    if (c == "tap") {
        double x, y;
        if (w.size() != 3 || !Number(w[1], x) || !Number(w[2], y)) return "expected: TIME tap X Y";
        return {};
    }
    if (c == "pointer") {
        double x, y;
        if (w.size() != 4 || !Number(w[1], x) || !Number(w[2], y) ||
            (w[3] != "down" && w[3] != "up" && w[3] != "move"))
            return "expected: TIME pointer X Y down|move|up";
        return {};
    }
    if (c == "wait-until") {
        if (w.size() == 2) return {};
        if (w.size() == 4 && w[2] == "for" && Number(w[3], n) && n >= 0) return {};
        return "expected: TIME wait-until NAME [for SECONDS]";
    }
    return "unknown command \"" + c + "\" (expected hold, key, press, click, tap, pointer or wait-until)";
}

}  // namespace

bool ParseScript(const std::string& text, const std::string& file, Script& out, std::string* error) {
    out = {};
    std::istringstream in(text);
    std::string line;
    int number = 0;
    auto fail = [&](const std::string& what) {
        if (error) *error = file + ":" + std::to_string(number) + ": " + what;
        return false;
    };
    while (std::getline(in, line)) {
        ++number;
        if (auto hash = line.find('#'); hash != std::string::npos) line.resize(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        double t = 0;
        if (!Number(w[0], t) || t < 0) return fail("expected a time in seconds >= 0, got \"" + w[0] + "\"");
        if (w.size() < 2) return fail("expected a command after the time");
        w.erase(w.begin());
        if (std::string what = Check(w); !what.empty()) return fail(what);
        out.lastTime = std::max(out.lastTime, t);
        if (w[0] == "wait-until") {
            WaitUntil wu;
            wu.from = t;
            wu.value = w[1];
            wu.line = number;
            if (w.size() == 4) wu.within = std::stod(w[3]);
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
    ss << in.rdbuf();
    return ParseScript(ss.str(), file, out, error);
}

void ScheduleScript(const Script& s) {
    using engine::ScriptedInput;
    for (const auto& c : s.commands) {
        const auto& w = c.words;
        auto t = static_cast<float>(c.time);
        if (w[0] == "hold") {
            ScriptedInput::HoldAxis(w[1], std::stof(w[2]), t, std::stof(w[4]));
        } else if (w[0] == "key") {
            engine::KeyCode k = *Key(w[1]);
            if (w[2] == "down")
                ScriptedInput::KeyDown(k, t);
            else
                ScriptedInput::KeyUp(k, t);
        } else if (w[0] == "press") {
            ScriptedInput::Press(w[1], t);
        } else if (w[0] == "click") {
            ScriptedInput::Click(w[1], t);
        } else if (w[0] == "tap") {
            ScriptedInput::Tap(std::stof(w[1]), std::stof(w[2]), t);
        } else if (w[0] == "pointer") {
            // "move" keeps the finger down.
            ScriptedInput::Pointer(std::stof(w[1]), std::stof(w[2]), w[3] != "up", t);
        }
    }
}

}  // namespace wildkin
