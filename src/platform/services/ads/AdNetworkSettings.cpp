/*
 * Turns the ad networks' JSON document into NetworkSettings, strictly: an unknown key, a wrong
 * type, a number out of range or a repeated name rejects the whole document. ParseNetworkSettings
 * checks the outer shape and hands each entry to ParseOne, which passes its numbers through
 * Number. Each level extends the path that names the faulty place in the error.
 */
#include "platform/services/ads/AdNetworkSettings.h"

#include <cmath>
#include <nlohmann/json.hpp>

namespace engine::ads {
namespace {

// Returns false so that a caller can report and leave in one statement; a null error just drops
// the text.
bool Fail(std::string* error, const std::string& what) {
    if (error) *error = what;
    return false;
}

bool Number(const nlohmann::json& v, const std::string& where, float lo, float hi, float& out,
            std::string* error) {
    if (!v.is_number()) return Fail(error, where + ": expected a number");
    const double d = v.get<double>();
    // Both bounds are allowed. The test is made on the double, before narrowing: 1.00000001 is
    // refused for a limit of 1, although it would round to 1 as a float. On failure `out` is left
    // alone.
    if (!std::isfinite(d) || d < lo || d > hi)
        return Fail(error, where + ": " + v.dump() + " is outside " + std::to_string(lo) + " to " +
                               std::to_string(hi));
    out = static_cast<float>(d);
    return true;
}

bool IsFormat(const std::string& f) {
    return f == "interstitial" || f == "rewarded" || f == "banner";
}

bool ParseOne(const nlohmann::json& j, const std::string& where, NetworkSettings& s, std::string* error) {
    if (!j.is_object()) return Fail(error, where + ": expected an object");
    // The order matters: operator[] on a const object requires the key to exist, and
    // get<std::string>() throws on any other type.
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return Fail(error, where + ".name: expected the network's name");
    s.name = j["name"].get<std::string>();
    constexpr float kLongest = 3600.f;
    for (auto it = j.begin(); it != j.end(); ++it) {
        const std::string& k = it.key();
        const std::string at = where + "." + k;
        const nlohmann::json& v = it.value();
        bool ok = true;
        if (k == "name") {
            // Already read above, since it has to be there whatever the order of the keys.
            continue;
        } else if (k == "fillRate" && v.is_object()) {
            // Fills only the per-format map and leaves s.fillRate at its default of 1. With
            // {"rewarded": 0}, rewarded never fills while a banner falls back to 1.
            for (auto f = v.begin(); f != v.end() && ok; ++f) {
                if (!IsFormat(f.key()))
                    return Fail(error, at + "." + f.key() + ": expected interstitial, rewarded or banner");
                ok = Number(f.value(), at + "." + f.key(), 0.f, 1.f, s.formatFillRate[f.key()], error);
            }
        } else if (k == "fillRate") {
            ok = Number(v, at, 0.f, 1.f, s.fillRate, error);
        } else if (k == "failureRate") {
            ok = Number(v, at, 0.f, 1.f, s.failureRate, error);
        } else if (k == "loadDelay") {
            ok = Number(v, at, 0.f, kLongest, s.loadDelay, error);
        } else if (k == "videoLength") {
            ok = Number(v, at, 0.f, kLongest, s.videoLength, error);
        } else if (k == "closeDelay") {
            ok = Number(v, at, 0.f, kLongest, s.closeDelay, error);
        } else if (k == "closableEarly") {
            if (!v.is_boolean()) return Fail(error, at + ": expected true or false");
            s.closableEarly = v.get<bool>();
        } else if (k == "testUnits") {
            if (!v.is_object()) return Fail(error, at + ": expected an object of unit ids by format");
            for (auto u = v.begin(); u != v.end(); ++u) {
                if (!IsFormat(u.key()))
                    return Fail(error, at + "." + u.key() + ": expected interstitial, rewarded or banner");
                if (!u.value().is_string()) return Fail(error, at + "." + u.key() + ": expected a unit id");
                s.testUnits[u.key()] = u.value().get<std::string>();
            }
        } else {
            // Refused so that a misspelt key cannot silently leave a default in force.
            return Fail(error, at + ": unknown setting");
        }
        // Number has already written the error.
        if (!ok) return false;
    }
    return true;
}

}  // namespace

bool ParseNetworkSettings(const nlohmann::json& doc, std::vector<NetworkSettings>& out, std::string* error) {
    if (!doc.is_object() || !doc.contains("networks") || !doc["networks"].is_array())
        return Fail(error, "expected {\"networks\": [...]}");
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "networks") return Fail(error, it.key() + ": unknown key");
    // Collected apart from `out`, which is replaced only when the whole document is valid.
    std::vector<NetworkSettings> parsed;
    const auto& list = doc["networks"];
    for (std::size_t i = 0; i < list.size(); ++i) {
        NetworkSettings s;
        if (!ParseOne(list[i], "networks." + std::to_string(i), s, error)) return false;
        // Names are map keys for the callers, so a second entry would overwrite the first and be
        // listed twice. The error gives the later index: for two equal names at the start,
        // networks.1.name.
        for (const auto& earlier : parsed)
            if (earlier.name == s.name)
                return Fail(error, "networks." + std::to_string(i) + ".name: \"" + s.name + "\" twice");
        parsed.push_back(std::move(s));
    }
    out = std::move(parsed);
    return true;
}

}  // namespace engine::ads
