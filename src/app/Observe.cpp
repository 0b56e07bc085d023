#include "app/Observe.h"

#include <cmath>
#include <cstdio>
#include <sstream>

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/store/SavedProgress.h"

namespace wildkin {

namespace {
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

nlohmann::json Step(nlohmann::json v, const std::vector<std::string>& steps) {
    for (const auto& s : steps) {
        if (v.is_object()) {
            if (!v.contains(s)) return nullptr;
            v = v[s];
        } else if (v.is_array()) {
            char* end = nullptr;
            long i = std::strtol(s.c_str(), &end, 10);
            if (*end || i < 0 || static_cast<std::size_t>(i) >= v.size()) return nullptr;
            v = v[static_cast<std::size_t>(i)];
        } else {
            return nullptr;
        }
    }
    return v;
}

const char* const kTimeFields[] = {"timeScale", "time", "frameCount", "unscaledTime", "deltaTime"};
}  // namespace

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
        for (const char* f : kTimeFields)
            if (out.field_ == f) return true;
        return fail("unknown Time value (timeScale, time, frameCount, unscaledTime, deltaTime)");
    }
    const engine::TypeInfoBase* t = engine::TypeRegistry::Find(out.type_);
    if (!t || !t->isComponent) return fail("unknown component type \"" + out.type_ + "\"");
    if (!t->FindField(out.field_)) return fail(out.type_ + " has no field \"" + out.field_ + "\"");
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
    engine::Scene& scene = engine::Scene::Active();
    engine::Component* c = nullptr;
    if (!objectPath_.empty()) {
        if (engine::SceneObject* o = scene.FindIncludingInactive(objectPath_)) c = o->GetComponent(type_);
    } else {
        for (const auto& o : scene.objects()) {
            if (o->destroyPending()) continue;
            if ((c = o->GetComponent(type_))) break;
        }
    }
    if (!c || !c->type()) return nullptr;
    const engine::FieldInfo* f = c->type()->FindField(field_);
    if (!f) return nullptr;
    return Step(f->save(c->type()->self(c)), steps_);
}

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

std::string StateText() {
    std::string out;
    for (const auto& o : engine::Scene::Active().objects()) {
        if (o->destroyPending()) continue;
        nlohmann::json j;
        const engine::Transform* t = o->transform();
        j["active"] = o->activeSelf();
        j["tag"] = o->tag;
        j["layer"] = o->layer;
        j["position"] = engine::Codec<glm::vec3>::Save(t->localPosition);
        j["rotation"] = {t->localRotation.w, t->localRotation.x, t->localRotation.y, t->localRotation.z};
        j["scale"] = engine::Codec<glm::vec3>::Save(t->localScale);
        nlohmann::json comps = nlohmann::json::array();
        for (const auto& c : o->components()) {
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
    for (unsigned char c : StateText()) {
        h ^= c;
        h *= 1099511628211ull;
    }
    char buf[17];
    std::snprintf(buf, sizeof buf, "%016llx", static_cast<unsigned long long>(h));
    return buf;
}

}  // namespace wildkin
