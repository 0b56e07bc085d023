/*
 * Turns a text such as "QuestManager.currentScore" into a value read from the running game, and
 * writes the scene and the saved progress as text that can be hashed. Reading has two stages:
 * ValueName::Parse splits the name and checks its type and field against fixed lists or the type
 * registry, then Read looks the value up afresh on each call and follows the remaining steps into
 * it. Parse must have succeeded first, since Read relies on the parts it left. Values travel as
 * JSON, with null for what is not there. StateText builds one line per live object plus one for
 * the store, and StateHash folds that text into 16 hex digits.
 */
#include "app/Observe.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/core/Json.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/SavedProgress.h"

namespace wildkin {

namespace {
// Empty pieces are kept ("a..b" gives "a", "" and "b"), and even an empty text yields one piece.
// Parse depends on that when it takes parts[0] without a size check.
std::vector<std::string> Split(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    out.push_back(cur);
    return out;
}

// Walks into a value one step at a time and gives null at the first step that does not fit. With
// no steps the value comes back unchanged. For QuestList.2.level the steps are "2" and "level":
// element 2 of the list, then that record's key.
nlohmann::json Step(nlohmann::json v, const std::vector<std::string>& steps) {
    for (const auto& s : steps) {
        if (v.is_object()) {
            if (!v.contains(s)) return nullptr;
            // The library's assignment takes its argument by value, so the child is copied before
            // the parent that holds it is released.
            v = v[s];
        } else if (v.is_array()) {
            // Vectors step by x, y, z, w as well as by index.
            static const std::string kAxes = "xyzw";
            // A one-letter axis is tried before the number: "y" is index 1, and "w" on a
            // three-element list is index 3, past the end, so it gives null. Records never get
            // here, so a key named "x" in a record is still found by name.
            if (s.size() == 1 && kAxes.find(s[0]) != std::string::npos) {
                const std::size_t i = kAxes.find(s[0]);
                if (i >= v.size()) return nullptr;
                v = v[i];
                continue;
            }
            char* end = nullptr;
            long i = std::strtol(s.c_str(), &end, 10);
            // A leftover character ("2a"), a negative index or one past the end gives null rather
            // than an error, because lists can grow and shrink while the game runs.
            if (*end || i < 0 || static_cast<std::size_t>(i) >= v.size()) return nullptr;
            v = v[static_cast<std::size_t>(i)];
        } else {
            return nullptr;
        }
    }
    return v;
}

// These lists decide what Parse accepts and also fill its error messages. Read tests the names one
// by one and lets the last of each list (deltaTime, layer, localScale) be its fallback, so a name
// added here without a branch in Read would quietly return that fallback.
const char* const kTimeFields[] = {"timeScale", "time", "frameCount", "unscaledTime", "deltaTime"};
const char* const kObjectFields[] = {"active", "activeInHierarchy", "tag", "layer"};
const char* const kTransformFields[] = {"position", "eulerAngles", "localPosition", "localEulerAngles",
                                        "localScale"};

template <std::size_t N>
bool OneOf(const std::string& s, const char* const (&names)[N]) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

template <std::size_t N>
std::string List(const char* const (&names)[N]) {
    std::string out;
    for (const char* n : names) out += std::string(out.empty() ? "" : ", ") + n;
    return out;
}

// A stored key, whatever its type: a getter that falls back to its default did not find its type.
nlohmann::json StoredValue(const std::string& key) {
    using engine::SavedProgress;
    if (!SavedProgress::HasKey(key)) return nullptr;
    // The getter is asked twice with different defaults. A stored whole number 7 gives 7 both
    // times, so it is real; if the key holds another type, the defaults 0 and 1 come back and
    // differ, and the next type is tried.
    if (SavedProgress::GetInt(key, 0) == SavedProgress::GetInt(key, 1)) return SavedProgress::GetInt(key);
    if (SavedProgress::GetFloat(key, 0.f) == SavedProgress::GetFloat(key, 1.f))
        return SavedProgress::GetFloat(key);
    return SavedProgress::GetString(key);
}
}  // namespace

// Clears the result before filling it, so steps from an earlier name cannot linger. After a false
// return it may be partly filled and must not be read. The error pointer may be null.
bool ValueName::Parse(const std::string& text, ValueName& out, std::string* error) {
    auto fail = [&](const std::string& e) {
        if (error) *error = "\"" + text + "\": " + e;
        return false;
    };
    out = {};
    out.text_ = text;
    std::string fieldPart;
    if (auto at = text.find('@'); at != std::string::npos) {
        out.type_ = text.substr(0, at);
        std::string rest = text.substr(at + 1);
        auto lastSlash = rest.rfind('/');
        // The search for the field's dot starts at the last slash, so dots in parent names stay in
        // the path: "UI/Panel.v2/Button.active" splits into "UI/Panel.v2/Button" and "active".
        auto fieldDot = rest.find('.', lastSlash == std::string::npos ? 0 : lastSlash);
        if (fieldDot == std::string::npos) return fail("expected a field after the object path");
        out.objectPath_ = rest.substr(0, fieldDot);
        fieldPart = rest.substr(fieldDot + 1);
        if (out.objectPath_.empty()) return fail("empty object path after '@'");
    } else {
        auto dot = text.find('.');
        if (dot == std::string::npos) return fail("expected Component.field or Component@Object/Path.field");
        out.type_ = text.substr(0, dot);
        fieldPart = text.substr(dot + 1);
    }
    if (out.type_.empty()) return fail("expected a component type before the field");
    auto parts = Split(fieldPart, '.');
    out.field_ = parts[0];
    out.steps_.assign(parts.begin() + 1, parts.end());
    if (out.field_.empty()) return fail("empty field name");
    if (out.type_ == "Time") {
        if (OneOf(out.field_, kTimeFields)) return true;
        return fail("unknown Time value (" + List(kTimeFields) + ")");
    }
    // Saved keys are not checked for existence here, as a key may first be written later in the
    // run; until then Read gives null.
    if (out.type_ == "Store") {
        // A key may hold dots: all of it after "Store." is the key.
        out.field_ = text.substr(text.find('.') + 1);
        out.steps_.clear();
        if (!out.objectPath_.empty()) return fail("Store has no object: Store.coins or Store.KEY");
        return true;
    }
    if (out.type_ == "Object" || out.type_ == "Transform") {
        const bool object = out.type_ == "Object";
        if (out.objectPath_.empty()) return fail("expected " + out.type_ + "@Object/Path." + out.field_);
        if (object ? OneOf(out.field_, kObjectFields) : OneOf(out.field_, kTransformFields)) return true;
        return fail("unknown " + out.type_ + " value (" +
                    (object ? List(kObjectFields) : List(kTransformFields)) + ")");
    }
    // Checked against the registry, not the scene, so a name can be accepted before any object
    // carries the component.
    const engine::TypeInfoBase* t = engine::TypeRegistry::Find(out.type_);
    if (!t || !t->isComponent) return fail("unknown component type \"" + out.type_ + "\"");
    if (!t->FindField(out.field_) && !t->FindClassField(out.field_))
        return fail(out.type_ + " has no field \"" + out.field_ + "\"");
    return true;
}

nlohmann::json ValueName::Read() const {
    using engine::Time;
    if (type_ == "Time") {
        if (field_ == "timeScale") return Time::timeScale;
        if (field_ == "time") return Time::time;
        if (field_ == "frameCount") return Time::frameCount;
        if (field_ == "unscaledTime") return Time::unscaledTime;
        return Time::deltaTime;
    }
    // The coin balance has its own getter, so the name "coins" never reaches the lookup of saved
    // keys.
    if (type_ == "Store")
        return field_ == "coins" ? nlohmann::json(engine::SavedProgress::GetCoins()) : StoredValue(field_);
    engine::Scene& scene = engine::Scene::Active();
    if (type_ == "Object" || type_ == "Transform") {
        const engine::SceneObject* o = scene.FindIncludingInactive(objectPath_);
        if (!o) return nullptr;
        if (type_ == "Object") {
            if (field_ == "active") return o->activeSelf();
            if (field_ == "activeInHierarchy") return o->activeInHierarchy();
            if (field_ == "tag") return o->tag;
            return o->layer;
        }
        const engine::Transform* t = o->transform();
        glm::vec3 v = field_ == "position"           ? t->position()
                      : field_ == "eulerAngles"      ? t->eulerAngles()
                      : field_ == "localPosition"    ? t->localPosition()
                      : field_ == "localEulerAngles" ? t->localEulerAngles()
                                                     : t->localScale();
        return Step(engine::Saved(v), steps_);
    }
    // Class-wide values come before the search through the scene and are saved with a null
    // instance, so they can be read even when no object has the component.
    if (const engine::TypeInfoBase* t = engine::TypeRegistry::Find(type_)) {
        if (const engine::FieldInfo* f = t->FindClassField(field_)) return Step(f->save(nullptr), steps_);
    }
    engine::Component* c = nullptr;
    if (!objectPath_.empty()) {
        if (engine::SceneObject* o = scene.FindIncludingInactive(objectPath_)) c = o->GetComponent(type_);
    } else {
        for (const auto& o : scene.objects()) {
            // An object about to be destroyed is passed over, so a replacement further down the
            // list is found instead of the one on its way out.
            if (o->destroyPending()) continue;
            if ((c = o->GetComponent(type_))) break;
        }
    }
    if (!c || !c->type()) return nullptr;
    const engine::FieldInfo* f = c->type()->FindField(field_);
    if (!f) return nullptr;
    return Step(f->save(c->type()->self(c)), steps_);
}

// Null counts as false, so a value whose object has not appeared yet is simply not true yet.
// Strings are judged by length alone: "0" and "false" are both true.
bool Truthy(const nlohmann::json& v) {
    if (v.is_boolean()) return v.get<bool>();
    if (v.is_number()) return v.get<double>() != 0.0;
    if (v.is_string()) return !v.get<std::string>().empty();
    if (v.is_array() || v.is_object()) return !v.empty();
    return false;
}

namespace {
// Floats are written with four decimals so that the last bits of a platform's
// arithmetic cannot change the hash.
void Canon(const nlohmann::json& v, std::string& out) {
    char buf[64];
    switch (v.type()) {
        case nlohmann::json::value_t::number_float: {
            double d = v.get<double>();
            // 1.23456 becomes 12345.6, rounds to 12346 and is written as 1.2346. A tiny negative
            // such as -0.00003 rounds to minus zero, which the next line turns into plain zero.
            double r = std::round(d * 1e4) / 1e4;
            if (r == 0.0) r = 0.0;  // no "-0.0000"
            std::snprintf(buf, sizeof buf, "%.4f", r);
            out += buf;
            break;
        }
        case nlohmann::json::value_t::array:
            out += '[';
            for (std::size_t i = 0; i < v.size(); ++i) {
                if (i) out += ',';
                Canon(v[i], out);
            }
            out += ']';
            break;
        case nlohmann::json::value_t::object: {
            out += '{';
            bool first = true;
            for (auto it = v.begin(); it != v.end(); ++it) {  // keys are sorted
                if (!first) out += ',';
                first = false;
                out += nlohmann::json(it.key()).dump() + ":";
                Canon(*it, out);
            }
            out += '}';
            break;
        }
        default:
            out += v.dump();
    }
}
}  // namespace

// The objects keep the scene's own order and nothing is sorted, so two runs that create the same
// objects in a different order give different texts.
std::string StateText() {
    std::string out;
    for (const auto& o : engine::Scene::Active().objects()) {
        if (o->destroyPending()) continue;
        nlohmann::json j;
        const engine::Transform* t = o->transform();
        j["active"] = o->activeSelf();
        j["tag"] = o->tag;
        j["layer"] = o->layer;
        j["position"] = engine::Saved(t->localPosition());
        j["rotation"] = {t->localRotation().w, t->localRotation().x, t->localRotation().y,
                         t->localRotation().z};
        j["scale"] = engine::Saved(t->localScale());
        nlohmann::json comps = nlohmann::json::array();
        for (const auto& c : o->components()) {
            // The transform is left out because its values were written above. Components without
            // type information have no fields to list, and those being destroyed are left out like
            // objects in that state.
            if (c.get() == t || !c->type() || c->destroyPending()) continue;
            nlohmann::json cj = engine::SaveRecordFields(*c->type(), c->type()->self(c.get()));
            cj["type"] = c->type()->name;
            comps.push_back(cj);
        }
        j["components"] = comps;
        out += o->Path() + " ";
        Canon(j, out);
        out += '\n';
    }
    out += "store ";
    // What the progress is, not whether this machine could save it.
    nlohmann::json store = engine::SavedProgress::Dump();
    store.erase("unsaved");
    Canon(store, out);
    out += '\n';
    return out;
}

std::string StateHash() {
    // FNV-1a, 64 bit: the same text gives the same hash on every machine.
    std::uint64_t h = 1469598103934665603ull;
    // Reading the bytes as unsigned matters: as a signed char, 0xE9 would be widened with ones in
    // all the upper bits and change the result between platforms.
    for (unsigned char c : StateText()) {
        h ^= c;
        h *= 1099511628211ull;
    }
    // Sixteen digits and the closing zero. The format pads with leading zeros, so the text has the
    // same length for each hash.
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace wildkin
