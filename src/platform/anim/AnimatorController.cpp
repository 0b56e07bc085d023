/*
 * Reads animator controllers from JSON, checks them, and writes them back. Parse does the main
 * work: it turns names into indices and reports bad input through LoadContext::Fail, which must
 * not return, since the code after a failed check relies on that check having passed. The Codec
 * picks the route: a name goes through Load, which keeps one shared controller per name in the
 * cache, while an inline object goes straight to Parse. Load reaches Parse through FromJson, which
 * turns the thrown ContentError into a null result and a message. The index maps and the vectors
 * they point into must stay in step, because transitions, conditions and blends refer to states
 * and parameters by position.
 */
#include "platform/anim/AnimatorController.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <initializer_list>
#include <map>
#include <nlohmann/json.hpp>
#include <sstream>

#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Paths.h"
#include "platform/core/Reflect.h"

namespace engine {
namespace {
using nlohmann::json;

// Loaded controllers by content name. The function-local static is built on first call, so callers
// do not depend on initialisation order between source files, and std::less<> lets Load look up a
// string_view without building a string.
std::map<std::string, AnimatorControllerPtr, std::less<>>& Cache() {
    static std::map<std::string, AnimatorControllerPtr, std::less<>> c;
    return c;
}

// Registers the reset hook during static initialisation. After a reset the next Load of a name
// reads its file again; controllers still held elsewhere stay alive through their shared pointers,
// so an old and a new object for one name can exist together.
[[maybe_unused]] const bool g_reset = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { Cache().clear(); }, "animator controllers");
    return true;
}();

// A controller file stands alone: no objects to refer to.
class StandaloneContext final : public LoadContext {
  public:
    // Refusing here fails the load at once, instead of leaving a reference that a context without
    // a scene could not bind later.
    void DeferRef(const std::string&, RefBase&, RefBinder) override {
        Fail("object references are not allowed here");
    }
    SceneObject* Prefab(const std::string&) override { Fail("templates are not allowed here"); }
};

// Refuses keys outside the allowed list, so a misspelt optional key is an error instead of
// silently giving its default. It also proves that j is an object, which the readers below need
// before they look up keys in it.
void CheckKeys(const json& j, std::initializer_list<const char*> allowed, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected an object, got " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it) {
        if (std::none_of(allowed.begin(), allowed.end(), [&](const char* k) { return it.key() == k; })) {
            PathScope s(ctx, it.key());
            ctx.Fail("unknown key \"" + it.key() + "\"");
        }
    }
}

// A required string must be present and not empty; an optional one that is missing gives the
// fallback. The missing case is reported before the PathScope opens, so the error belongs to the
// enclosing object and not to a key that is not there.
std::string ReadString(const json& j, const char* key, LoadContext& ctx, bool required,
                       std::string fallback = {}) {
    if (!j.contains(key)) {
        if (required) ctx.Fail(std::string("missing \"") + key + "\"");
        return fallback;
    }
    PathScope s(ctx, key);
    std::string v;
    Codec<std::string>::Load(j[key], v, ctx);
    if (required && v.empty()) ctx.Fail("must not be empty");
    return v;
}

// The fallback is returned unchecked, while an authored value must be finite. Range limits are
// left to the callers, whose plain comparisons can then ignore NaN.
float ReadFloat(const json& j, const char* key, LoadContext& ctx, float fallback) {
    if (!j.contains(key)) return fallback;
    PathScope s(ctx, key);
    float v = 0.f;
    Codec<float>::Load(j[key], v, ctx);
    if (!std::isfinite(v)) ctx.Fail("must be a finite number");
    return v;
}

bool ReadBool(const json& j, const char* key, LoadContext& ctx, bool fallback) {
    if (!j.contains(key)) return fallback;
    PathScope s(ctx, key);
    bool v = false;
    Codec<bool>::Load(j[key], v, ctx);
    return v;
}

// There is no fallback: the key must be present and hold a string, so an enumerator's number is
// refused before the codec sees it.
template <class E>
E ReadEnum(const json& j, const char* key, LoadContext& ctx) {
    if (!j.contains(key)) ctx.Fail(std::string("missing \"") + key + "\"");
    PathScope s(ctx, key);
    if (!j[key].is_string()) ctx.Fail("expected a name, got " + JsonTypeName(j[key]));
    E v{};
    Codec<E>::Load(j[key], v, ctx);
    return v;
}

// A missing key counts as an empty array; callers that need an element check for that themselves.
// The empty array is static because the result is a reference, and a local one would be gone on
// return. Otherwise the reference points into j and lives as long as j does.
const json& ReadArray(const json& j, const char* key, LoadContext& ctx) {
    static const json empty = json::array();
    if (!j.contains(key)) return empty;
    if (!j[key].is_array()) {
        PathScope s(ctx, key);
        ctx.Fail("expected an array, got " + JsonTypeName(j[key]));
    }
    return j[key];
}

// The JSON spelling decides the argument's type: 2 becomes an int, 2.0 a float. A null gives the
// empty value, the same as leaving "arg" out. Arrays and objects are refused.
Value ReadArg(const json& j, LoadContext& ctx) {
    switch (j.type()) {
        case json::value_t::null:
            return {};
        case json::value_t::boolean:
            return j.get<bool>();
        case json::value_t::number_integer:
        case json::value_t::number_unsigned: {
            int v = 0;
            Codec<int>::Load(j, v, ctx);
            return v;
        }
        case json::value_t::number_float:
            return NumberIn<float>(j, ctx);
        case json::value_t::string:
            return j.get<std::string>();
        default:
            ctx.Fail("an event argument is a bool, number or string, got " + JsonTypeName(j));
    }
}

// The reverse of ReadArg. A value holding none of the four kinds becomes null; ToJson leaves the
// key out for an empty argument, so it does not call this for one.
json ArgToJson(const Value& v) {
    if (auto* b = std::get_if<bool>(&v)) return *b;
    if (auto* i = std::get_if<int>(&v)) return *i;
    if (auto* f = std::get_if<float>(&v)) return *f;
    if (auto* s = std::get_if<std::string>(&v)) return *s;
    return nullptr;
}

// Which comparisons suit which parameter type. Bools and triggers are tested for being set or not,
// Float and Int by order, and equality is for Int alone. The final return covers a mode outside
// the listed cases.
bool ModeFits(AnimatorConditionMode m, AnimatorParameterType t) {
    using M = AnimatorConditionMode;
    using T = AnimatorParameterType;
    switch (m) {
        case M::If:
        case M::IfNot:
            return t == T::Bool || t == T::Trigger;
        case M::Greater:
        case M::Less:
            return t == T::Float || t == T::Int;
        case M::Equals:
        case M::NotEqual:
            return t == T::Int;
    }
    return false;
}

// Uses the enumerator's value as an index, so the names must stand in the enumerators' order,
// counted from 0. The same holds for ModeName.
const char* TypeName(AnimatorParameterType t) {
    return EnumNames<AnimatorParameterType>::names[static_cast<int>(t)];
}
const char* ModeName(AnimatorConditionMode m) {
    return EnumNames<AnimatorConditionMode>::names[static_cast<int>(m)];
}

// The type is read before the default because it decides which default field is filled and how the
// JSON is checked. Without a "default" the fields keep the initial values of AnimatorParameter.
void ParseParameter(const json& pj, AnimatorParameter& p, LoadContext& ctx) {
    CheckKeys(pj, {"name", "type", "default"}, ctx);
    p.name = ReadString(pj, "name", ctx, true);
    p.type = ReadEnum<AnimatorParameterType>(pj, "type", ctx);
    if (!pj.contains("default")) return;
    PathScope s(ctx, "default");
    const json& d = pj["default"];
    switch (p.type) {
        case AnimatorParameterType::Float:
            Codec<float>::Load(d, p.defaultFloat, ctx);
            if (!std::isfinite(p.defaultFloat)) ctx.Fail("must be a finite number");
            break;
        case AnimatorParameterType::Int:
            Codec<int>::Load(d, p.defaultInt, ctx);
            break;
        case AnimatorParameterType::Bool:
            Codec<bool>::Load(d, p.defaultBool, ctx);
            break;
        case AnimatorParameterType::Trigger:
            ctx.Fail("a trigger has no default; it starts unset");
    }
}

// Reads one clip with its length. For a single-clip state mj is the state object itself, so keys
// are checked by the caller, who knows which others may stand beside these. The threshold is read
// for blends alone.
AnimatorMotion ParseMotion(const json& mj, LoadContext& ctx, bool withThreshold) {
    AnimatorMotion m;
    m.clip = ReadString(mj, "clip", ctx, true);
    m.length = ReadFloat(mj, "length", ctx, 1.f);
    // Written as a negation so that NaN would fail as well as 0 and negative lengths.
    if (!(m.length > 0.f)) {
        PathScope s(ctx, "length");
        ctx.Fail("a clip length must be above 0 seconds");
    }
    if (withThreshold) m.threshold = ReadFloat(mj, "threshold", ctx, 0.f);
    return m;
}
}  // namespace

// Gives the position in states, or -1 for an unknown name. Parse turns the -1 into an error, so
// stored indices need no second check.
int AnimatorController::FindState(std::string_view stateName) const {
    auto it = stateIndex_.find(std::string(stateName));
    return it == stateIndex_.end() ? -1 : it->second;
}

int AnimatorController::FindParameter(std::string_view parameterName) const {
    auto it = parameterIndex_.find(std::string(parameterName));
    return it == parameterIndex_.end() ? -1 : it->second;
}

// Sections are read in order of dependence, whatever their order in the file: blends and
// conditions look up parameters, and transitions and the default state look up states. The result
// is a complete controller; bad input leaves through Fail.
AnimatorControllerPtr AnimatorController::Parse(const json& j, LoadContext& ctx) {
    auto c = std::make_shared<AnimatorController>();
    CheckKeys(j, {"parameters", "states", "transitions", "defaultState"}, ctx);

    {
        const json& list = ReadArray(j, "parameters", ctx);
        PathScope s(ctx, "parameters");
        for (std::size_t i = 0; i < list.size(); ++i) {
            PathScope si(ctx, std::to_string(i));
            AnimatorParameter p;
            ParseParameter(list[i], p, ctx);
            // The size before the push is the index this parameter is about to get, 0 for the
            // first. emplace does not replace an existing entry, so a false second means the name
            // is taken. This must come before the move below, which may empty p.name.
            if (!c->parameterIndex_.emplace(p.name, static_cast<int>(c->parameters.size())).second)
                ctx.Fail("a second parameter named \"" + p.name + "\"");
            c->parameters.push_back(std::move(p));
        }
    }

    {
        const json& list = ReadArray(j, "states", ctx);
        PathScope s(ctx, "states");
        if (list.empty()) ctx.Fail("an animator needs at least one state");
        for (std::size_t i = 0; i < list.size(); ++i) {
            PathScope si(ctx, std::to_string(i));
            const json& sj = list[i];
            CheckKeys(sj, {"name", "clip", "length", "loop", "speed", "events", "blendParameter", "motions"},
                      ctx);
            AnimatorStateDef st;
            st.name = ReadString(sj, "name", ctx, true);
            st.loop = ReadBool(sj, "loop", ctx, false);
            st.speed = ReadFloat(sj, "speed", ctx, 1.f);
            if (st.speed < 0.f) {
                PathScope sp(ctx, "speed");
                ctx.Fail("must not be negative");
            }
            // The presence of "motions" alone makes a state a blend, so an empty list is reported
            // as a bad blend and not read as a single clip.
            const bool blend = sj.contains("motions");
            if (blend) {
                if (sj.contains("clip") || sj.contains("length"))
                    ctx.Fail("a state has either \"clip\" and \"length\" or \"motions\", not both");
                std::string param = ReadString(sj, "blendParameter", ctx, true);
                st.blendParameter = c->FindParameter(param);
                // The order of the two tests matters: an unknown name gives -1, which must not be
                // used as an index.
                if (st.blendParameter < 0 ||
                    c->parameters[st.blendParameter].type != AnimatorParameterType::Float) {
                    PathScope sp(ctx, "blendParameter");
                    ctx.Fail("\"" + param + "\" is not a Float parameter");
                }
                const json& motions = ReadArray(sj, "motions", ctx);
                PathScope sm(ctx, "motions");
                if (motions.empty()) ctx.Fail("a blend needs at least one motion");
                for (std::size_t k = 0; k < motions.size(); ++k) {
                    PathScope sk(ctx, std::to_string(k));
                    CheckKeys(motions[k], {"clip", "length", "threshold"}, ctx);
                    st.motions.push_back(ParseMotion(motions[k], ctx, true));
                    // Thresholds must rise strictly: 0, 2, 2 fails at the third motion because 2
                    // is not above 2. An omitted threshold reads as 0, so it can pass in first
                    // place but fails after a motion at 0 or higher.
                    if (k > 0 && !(st.motions[k].threshold > st.motions[k - 1].threshold))
                        ctx.Fail("thresholds must rise from one motion to the next");
                }
            } else {
                if (sj.contains("blendParameter")) ctx.Fail("\"blendParameter\" needs \"motions\"");
                // The state's own "clip" and "length" become its one motion. Either branch
                // therefore leaves at least one motion, which the event check below and ToJson
                // rely on when they use motions[0].
                st.motions.push_back(ParseMotion(sj, ctx, false));
            }
            const json& events = ReadArray(sj, "events", ctx);
            // Event times are seconds into one clip and are checked against motions[0], so a state
            // with several motions may not have them.
            if (!events.empty() && blend) ctx.Fail("events belong to single-clip states");
            {
                PathScope se(ctx, "events");
                for (std::size_t k = 0; k < events.size(); ++k) {
                    PathScope sk(ctx, std::to_string(k));
                    CheckKeys(events[k], {"time", "function", "arg"}, ctx);
                    AnimatorEvent e;
                    e.time = ReadFloat(events[k], "time", ctx, 0.f);
                    // Both ends are allowed: with a length of 0.6, events at 0 and 0.6 pass and
                    // one at 0.7 fails.
                    if (e.time < 0.f || e.time > st.motions[0].length) {
                        PathScope st2(ctx, "time");
                        ctx.Fail("must lie within the clip (0 .. " + std::to_string(st.motions[0].length) +
                                 " s)");
                    }
                    e.function = ReadString(events[k], "function", ctx, true);
                    if (events[k].contains("arg")) {
                        PathScope sa(ctx, "arg");
                        e.arg = ReadArg(events[k]["arg"], ctx);
                    }
                    st.events.push_back(std::move(e));
                }
            }
            // Puts events in time order whatever their order in the file. The sort is stable so
            // that events at the same time keep their authored order: times 0.4, 0.1, 0.4 become
            // 0.1, then the first 0.4, then the second.
            std::stable_sort(st.events.begin(), st.events.end(),
                             [](const AnimatorEvent& a, const AnimatorEvent& b) { return a.time < b.time; });
            // As with parameters, the index is recorded before st is moved from, while its name is
            // still intact.
            if (!c->stateIndex_.emplace(st.name, static_cast<int>(c->states.size())).second)
                ctx.Fail("a second state named \"" + st.name + "\"");
            c->states.push_back(std::move(st));
        }
    }

    {
        const json& list = ReadArray(j, "transitions", ctx);
        PathScope s(ctx, "transitions");
        // Two lists, so that transitions from any state can be put ahead of the others without
        // disturbing the authored order inside either group.
        std::vector<AnimatorTransition> any, own;
        for (std::size_t i = 0; i < list.size(); ++i) {
            PathScope si(ctx, std::to_string(i));
            const json& tj = list[i];
            CheckKeys(tj, {"from", "to", "conditions", "exitTime", "duration", "canTransitionToSelf"}, ctx);
            AnimatorTransition t;
            // Without "from" the index stays negative, which marks a transition from any state.
            // Names can refer to states in any position, because the whole state list has been
            // read by now.
            if (tj.contains("from")) {
                std::string from = ReadString(tj, "from", ctx, true);
                t.from = c->FindState(from);
                if (t.from < 0) {
                    PathScope sf(ctx, "from");
                    ctx.Fail("no state named \"" + from + "\"");
                }
            }
            std::string to = ReadString(tj, "to", ctx, true);
            t.to = c->FindState(to);
            if (t.to < 0) {
                PathScope st(ctx, "to");
                ctx.Fail("no state named \"" + to + "\"");
            }
            // Presence is kept apart from the value because 0 is a valid exit time, so no number
            // could stand for "none". Without the key, exitTime still holds 1 but hasExitTime is
            // false.
            t.hasExitTime = tj.contains("exitTime");
            t.exitTime = ReadFloat(tj, "exitTime", ctx, 1.f);
            if (t.exitTime < 0.f) {
                PathScope se(ctx, "exitTime");
                ctx.Fail("must not be negative");
            }
            t.duration = ReadFloat(tj, "duration", ctx, 0.f);
            if (t.duration < 0.f) {
                PathScope sd(ctx, "duration");
                ctx.Fail("must not be negative");
            }
            t.canTransitionToSelf = ReadBool(tj, "canTransitionToSelf", ctx, false);
            // Refused even when "to" names the same state as "from"; a false value is accepted
            // anywhere.
            if (t.canTransitionToSelf && t.from >= 0)
                ctx.Fail("\"canTransitionToSelf\" is for transitions from any state");
            const json& conds = ReadArray(tj, "conditions", ctx);
            {
                PathScope sc(ctx, "conditions");
                for (std::size_t k = 0; k < conds.size(); ++k) {
                    PathScope sk(ctx, std::to_string(k));
                    CheckKeys(conds[k], {"parameter", "mode", "threshold"}, ctx);
                    AnimatorCondition cond;
                    std::string param = ReadString(conds[k], "parameter", ctx, true);
                    cond.parameter = c->FindParameter(param);
                    if (cond.parameter < 0) {
                        PathScope sp(ctx, "parameter");
                        ctx.Fail("no parameter named \"" + param + "\"");
                    }
                    cond.mode = ReadEnum<AnimatorConditionMode>(conds[k], "mode", ctx);
                    AnimatorParameterType type = c->parameters[cond.parameter].type;
                    if (!ModeFits(cond.mode, type)) {
                        PathScope sm(ctx, "mode");
                        ctx.Fail(std::string(ModeName(cond.mode)) + " does not apply to the " +
                                 TypeName(type) + " parameter \"" + param + "\"");
                    }
                    const bool needsThreshold =
                        cond.mode != AnimatorConditionMode::If && cond.mode != AnimatorConditionMode::IfNot;
                    // Compares two yes-or-no facts, so one test catches both mistakes: Greater
                    // without a threshold, and If with one.
                    if (needsThreshold != conds[k].contains("threshold"))
                        ctx.Fail(needsThreshold ? "missing \"threshold\"" : "If and IfNot take no threshold");
                    if (needsThreshold) {
                        PathScope sth(ctx, "threshold");
                        // Goes by the JSON number kind, so 3 is accepted and both 2.5 and 3.0 are
                        // refused. The check reads the raw JSON because ReadFloat would turn
                        // either kind into a float.
                        if (type == AnimatorParameterType::Int && !conds[k]["threshold"].is_number_integer())
                            ctx.Fail("an Int parameter compares with an integer");
                        cond.threshold = ReadFloat(conds[k], "threshold", ctx, 0.f);
                    }
                    t.conditions.push_back(cond);
                }
            }
            // Without either, the transition would be taken at once, every time.
            if (t.conditions.empty() && !t.hasExitTime)
                ctx.Fail("a transition needs conditions or an exit time");
            (t.from < 0 ? any : own).push_back(std::move(t));
        }
        // Joins the groups. Authored as A to B, any to C, B to A, the list becomes any to C, A to
        // B, B to A. Whoever walks it from the front thus meets transitions from any state first.
        c->transitions = std::move(any);
        c->transitions.insert(c->transitions.end(), own.begin(), own.end());
    }

    // Optional; without it defaultState keeps its initial value. The lookup has to wait until the
    // states are in the index.
    if (j.contains("defaultState")) {
        std::string d = ReadString(j, "defaultState", ctx, true);
        c->defaultState = c->FindState(d);
        if (c->defaultState < 0) {
            PathScope s(ctx, "defaultState");
            ctx.Fail("no state named \"" + d + "\"");
        }
    }
    return c;
}

// Parses a controller that belongs to no scene object. On a ContentError it returns null and fills
// error if one was given; other exceptions pass through. The result is not cached and gets no
// name.
AnimatorControllerPtr AnimatorController::FromJson(const json& j, std::string* error) {
    StandaloneContext ctx;
    try {
        return Parse(j, ctx);
    } catch (const ContentError& e) {
        if (error) *error = e.what();
        return nullptr;
    }
}

// Callers asking for the same name share one controller until the cache is cleared. Failures are
// not stored, so a later call tries the file again.
AnimatorControllerPtr AnimatorController::Load(std::string_view contentName, std::string* error) {
    if (auto it = Cache().find(contentName); it != Cache().end()) return it->second;
    auto fail = [&](const std::string& what) -> AnimatorControllerPtr {
        if (error) *error = what;
        return nullptr;
    };
    // The check comes before the name is joined into a path, so a refused name does not reach the
    // file system.
    if (!content::IsSafeContentName(contentName))
        return fail("not a valid animator controller name \"" + std::string(contentName) + "\"");
    auto file = Paths::ContentDir() / "animators" / (std::string(contentName) + ".json");
    json doc;
    std::string err;
    if (!content::ReadJsonFile(file, doc, &err)) return fail(err);
    auto parsed = FromJson(doc, &err);
    if (!parsed) return fail(file.string() + ": " + err);
    // The name is set on a copy before it is shared. It is more than a label: Save writes a named
    // controller as its name and an unnamed one in full.
    auto named = std::make_shared<AnimatorController>(*parsed);
    named->name = std::string(contentName);
    Cache().emplace(named->name, named);
    return named;
}

// Writes the form that Parse reads, turning indices back into names. It indexes without checks, so
// it needs what Parse ensures: valid indices, at least one state and a motion in each. Events and
// transitions come out in their sorted and grouped order, not as authored, and the controller's
// own name is not written.
json AnimatorController::ToJson() const {
    json params = json::array();
    for (const auto& p : parameters) {
        json pj{{"name", p.name}, {"type", TypeName(p.type)}};
        // A trigger gets no "default" here, because ParseParameter refuses one.
        if (p.type == AnimatorParameterType::Float) pj["default"] = p.defaultFloat;
        if (p.type == AnimatorParameterType::Int) pj["default"] = p.defaultInt;
        if (p.type == AnimatorParameterType::Bool) pj["default"] = p.defaultBool;
        params.push_back(std::move(pj));
    }
    json sts = json::array();
    for (const auto& s : states) {
        json sj{{"name", s.name}, {"loop", s.loop}, {"speed", s.speed}};
        // A state is written either as a blend or as a single clip, since Parse refuses a mix of
        // the two.
        if (s.blendParameter >= 0) {
            sj["blendParameter"] = parameters[s.blendParameter].name;
            json ms = json::array();
            for (const auto& m : s.motions)
                ms.push_back({{"clip", m.clip}, {"length", m.length}, {"threshold", m.threshold}});
            sj["motions"] = std::move(ms);
        } else {
            sj["clip"] = s.motions[0].clip;
            sj["length"] = s.motions[0].length;
        }
        if (!s.events.empty()) {
            json es = json::array();
            for (const auto& e : s.events) {
                json ej{{"time", e.time}, {"function", e.function}};
                if (!std::holds_alternative<std::monostate>(e.arg)) ej["arg"] = ArgToJson(e.arg);
                es.push_back(std::move(ej));
            }
            sj["events"] = std::move(es);
        }
        sts.push_back(std::move(sj));
    }
    json trs = json::array();
    for (const auto& t : transitions) {
        json tj{{"to", states[t.to].name}, {"duration", t.duration}};
        if (t.from >= 0) tj["from"] = states[t.from].name;
        if (t.hasExitTime) tj["exitTime"] = t.exitTime;
        // Written only when true; Parse reads a missing key as false.
        if (t.canTransitionToSelf) tj["canTransitionToSelf"] = true;
        json cs = json::array();
        for (const auto& c : t.conditions) {
            json cj{{"parameter", parameters[c.parameter].name}, {"mode", ModeName(c.mode)}};
            // If and IfNot must go out without a threshold, or reading them back would fail.
            if (c.mode != AnimatorConditionMode::If && c.mode != AnimatorConditionMode::IfNot) {
                // The cast makes the number an integer in the JSON. Left as a float, 3 would be
                // stored as 3.0, which Parse refuses for an Int parameter.
                if (parameters[c.parameter].type == AnimatorParameterType::Int)
                    cj["threshold"] = static_cast<int>(c.threshold);
                else
                    cj["threshold"] = c.threshold;
            }
            cs.push_back(std::move(cj));
        }
        if (!cs.empty()) tj["conditions"] = std::move(cs);
        trs.push_back(std::move(tj));
    }
    return json{{"parameters", params},
                {"states", sts},
                {"transitions", trs},
                {"defaultState", states[defaultState].name}};
}

// Accepts null for no controller, a string for a shared one from the content directory, or an
// object for an inline one. The inline form is parsed with the caller's context, so its errors
// carry the place in the surrounding document, and it stays unnamed.
void Codec<AnimatorControllerPtr>::Load(const json& j, AnimatorControllerPtr& v, LoadContext& ctx) {
    if (j.is_null()) {
        v = nullptr;
    } else if (j.is_string()) {
        std::string err;
        v = AnimatorController::Load(j.get<std::string>(), &err);
        if (!v) ctx.Fail(err);
    } else if (j.is_object()) {
        v = AnimatorController::Parse(j, ctx);
    } else {
        ctx.Fail("expected an animator controller name, an inline controller or null, got " +
                 JsonTypeName(j));
    }
    // Events go to the animator's own object: each must name an operation one of its components has.
    if (!v || !ctx.object) return;
    // Deferred because the object's components may not be complete while this field is being read.
    // The lambda holds its own pointer to the controller, so it does not depend on v still being
    // there or unchanged. It reports the first event that no component receives.
    ctx.DeferCheck([controller = v, object = ctx.object]() -> std::string {
        for (const auto& st : controller->states)
            for (const auto& e : st.events)
                if (!object->Receives(e.function))
                    return "event \"" + e.function + "\" of state \"" + st.name + "\": no component of \"" +
                           object->name + "\" has an operation \"" + e.function + "\"";
        return {};
    });
}

// A named controller is saved as a reference, so changes made to it in memory are not written
// here. An inline one is written out whole.
void Codec<AnimatorControllerPtr>::Save(const AnimatorControllerPtr& v, json& out) {
    if (!v)
        out = nullptr;
    else if (!v->name.empty())
        out = v->name;
    else
        out = v->ToJson();
}

}  // namespace engine
