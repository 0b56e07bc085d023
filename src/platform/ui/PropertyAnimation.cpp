/*
 * Plays keyframed clips on scene objects and fires their timed calls. Loading checks each track
 * and brings its keys to the property's full width, so playback can sample them without further
 * checks. Play sets the clip and time and applies the first pose; after that a frame hook calls
 * Advance, which moves the time, writes the values through Apply and then runs the passed events
 * through Fire. The playing index and time are updated before events run, because an event's call
 * may start or stop a clip on this same component.
 */
#include "platform/ui/PropertyAnimation.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EnableOrder.h"
#include "platform/core/Engine.h"
#include "platform/core/Json.h"
#include "platform/core/Log.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/RectTransform.h"

namespace engine {
namespace {

// After the animators (order 0), so a panel's motion is in place before LateUpdate.
[[maybe_unused]] const bool g_hooks = [] {
    // Registered while the program's globals are initialised; the bool exists only to give this
    // lambda something to initialise.
    Engine::AddHook(
        Phase::AfterUpdate, 1,
        [] {
            const float dt = Time::deltaTime, udt = Time::unscaledDeltaTime;
            for (PropertyAnimation* a : EnableOrder<PropertyAnimation>::Live())
                if (a->isActiveAndEnabled() && a->IsPlaying()) a->Advance(dt, udt);
        },
        "property animations");
    return true;
}();

// Numbers a property takes; Scale and Rotation also take one.
int Width(AnimatedProperty p) {
    switch (p) {
        case AnimatedProperty::AnchoredPosition:
            return 2;
        case AnimatedProperty::Position:
        case AnimatedProperty::Scale:
        case AnimatedProperty::Rotation:
            return 3;
        case AnimatedProperty::Color:
            return 4;
        case AnimatedProperty::Alpha:
            return 1;
    }
    return 0;
}

bool TakesOne(AnimatedProperty p) {
    return p == AnimatedProperty::Scale || p == AnimatedProperty::Rotation || p == AnimatedProperty::Alpha;
}

// Needs at least one key, in time order. Between keys it blends linearly: with 1 at 0 s and 3 at
// 0.5 s, t = 0.125 gives u = 0.25 and the value 1.5.
glm::vec4 SampleKeys(const std::vector<PropertyKey>& keys, double t) {
    if (t <= keys.front().time) return keys.front().value;
    if (t >= keys.back().time) return keys.back().value;  // exactly the last key
    // Here t lies strictly between the first and last times, so the key found has one before it
    // and is never the end. Where two keys share a time, the later one starts the next span, which
    // makes the value jump there.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](double x, const PropertyKey& k) { return x < k.time; });
    const PropertyKey& b = *next;
    const PropertyKey& a = *(next - 1);
    const double span = static_cast<double>(b.time) - a.time;
    const float u = span > 0 ? static_cast<float>((t - a.time) / span) : 1.f;
    return a.value + (b.value - a.value) * u;
}

}  // namespace

// Each step assumes the checks before it passed. The number of values is only recorded here;
// whether it suits the property is decided by the track, which knows the property.
void Codec<PropertyKey>::Load(const nlohmann::json& j, PropertyKey& v, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected {\"time\": seconds, \"value\": ...}, got " + JsonTypeName(j));
    for (auto it = j.begin(); it != j.end(); ++it)
        if (it.key() != "time" && it.key() != "value")
            ctx.Fail("unknown field \"" + it.key() + "\" of a key");
    if (!j.contains("time") || !j["time"].is_number()) ctx.Fail("a key needs a \"time\" in seconds");
    {
        PathScope s(ctx, "time");
        v.time = NumberIn<float>(j["time"], ctx);
        if (!std::isfinite(v.time) || v.time < 0.f) ctx.Fail("a key's time must be 0 or more seconds");
    }
    if (!j.contains("value")) ctx.Fail("a key needs a \"value\"");
    PathScope s(ctx, "value");
    const auto& val = j["value"];
    // Clears all four components, so those not authored are 0.
    v.value = glm::vec4(0.f);
    if (val.is_number()) {
        v.value.x = NumberIn<float>(val, ctx);
        v.count = 1;
        return;
    }
    if (!val.is_array() || val.empty() || val.size() > 4)
        ctx.Fail("expected a number or an array of 1 to 4 numbers, got " + JsonTypeName(val));
    v.count = static_cast<int>(val.size());
    for (int i = 0; i < v.count; ++i) {
        if (!val[static_cast<std::size_t>(i)].is_number()) ctx.Fail("expected numbers in the value");
        v.value[i] = NumberIn<float>(val[static_cast<std::size_t>(i)], ctx);
    }
}

void Codec<PropertyKey>::Save(const PropertyKey& v, nlohmann::json& out) {
    // A single number is written bare, so a one-element array comes back out as a plain number.
    if (v.count == 1) {
        out = {{"time", v.time}, {"value", v.value.x}};
        return;
    }
    auto a = nlohmann::json::array();
    for (int i = 0; i < v.count; ++i) a.push_back(v.value[i]);
    out = {{"time", v.time}, {"value", a}};
}

void PropertyTrack::Reflect(TypeInfo<PropertyTrack>& t) {
    t.field("target", &PropertyTrack::target)
        .field("property", &PropertyTrack::property)
        .field("keys", &PropertyTrack::keys);
}

void Codec<PropertyTrack>::Load(const nlohmann::json& j, PropertyTrack& v, LoadContext& ctx) {
    if (!j.is_object()) ctx.Fail("expected a track object, got " + JsonTypeName(j));
    LoadRecordFields(TypeOf<PropertyTrack>(), &v, j, ctx);
    if (v.keys.empty()) ctx.Fail("a track needs at least one key");
    const int width = Width(v.property);
    for (std::size_t i = 0; i < v.keys.size(); ++i) {
        PropertyKey& k = v.keys[i];
        // Equal times are allowed; they make a step.
        if (i > 0 && k.time < v.keys[i - 1].time)
            ctx.Fail("key " + std::to_string(i) + " comes before the key ahead of it");
        // A lone number is accepted for scale, rotation and alpha, then widened below so that
        // Apply needs no special case. A scale of 1.2 becomes 1.2 on every axis with a count of 3,
        // and is therefore saved as three numbers.
        const bool one = k.count == 1 && TakesOne(v.property);
        if (!one && k.count != width)
            ctx.Fail("key " + std::to_string(i) + " has " + std::to_string(k.count) + " numbers; \"" +
                     EnumNames<AnimatedProperty>::names[static_cast<int>(v.property)] + "\" takes " +
                     std::to_string(width));
        // One number means: uniform scale, a turn about z, an alpha.
        if (one && v.property == AnimatedProperty::Scale) k.value = glm::vec4(k.value.x);
        if (one && v.property == AnimatedProperty::Rotation) k.value = glm::vec4(0.f, 0.f, k.value.x, 0.f);
        k.count = one && v.property == AnimatedProperty::Alpha ? 1 : width;
    }
    const bool needsRect = v.property == AnimatedProperty::AnchoredPosition;
    const bool needsGraphic = v.property == AnimatedProperty::Color || v.property == AnimatedProperty::Alpha;
    if (!needsRect && !needsGraphic) return;
    // This check needs the target's components, so it is deferred instead of run while the track
    // is being read. A null target means the object being loaded, matching the fallback in Apply.
    ctx.DeferCheck([&v, self = ctx.object, needsRect]() -> std::string {
        const SceneObject* o = v.target.get() ? v.target.get() : self;
        if (!o) return {};
        if (needsRect && !o->GetComponent<RectTransform>()) return "\"" + o->name + "\" has no RectTransform";
        if (!needsRect && !o->GetComponent<Graphic>())
            return "\"" + o->name + "\" has no image or text to colour";
        return {};
    });
}

void Codec<PropertyTrack>::Save(const PropertyTrack& v, nlohmann::json& out) {
    out = SaveRecordFields(TypeOf<PropertyTrack>(), &v);
}

void PropertyEvent::Reflect(TypeInfo<PropertyEvent>& t) {
    t.field("time", &PropertyEvent::time).field("call", &PropertyEvent::call);
}

// Keys are in time order, so the last one is enough; events may be in any order, so each is
// compared. With keys ending at 0.5 and an event at 0.8 the length is 0.8, and the last pose holds
// until then.
float PropertyClip::length() const {
    float len = 0.f;
    for (const auto& tr : tracks)
        if (!tr.keys.empty()) len = std::max(len, tr.keys.back().time);
    for (const auto& e : events) len = std::max(len, e.time);
    return len;
}

void PropertyClip::Reflect(TypeInfo<PropertyClip>& t) {
    t.field("name", &PropertyClip::name)
        .field("unscaledTime", &PropertyClip::unscaledTime)
        .field("loop", &PropertyClip::loop)
        .field("tracks", &PropertyClip::tracks)
        .field("events", &PropertyClip::events);
}

void PropertyAnimation::Reflect(TypeInfo<PropertyAnimation>& t) {
    t.field("clips", &PropertyAnimation::clips)
        .field("playOnEnable", &PropertyAnimation::playOnEnable)
        .op("Play", &PropertyAnimation::Play)
        .op("Stop", &PropertyAnimation::Stop);
}
ENGINE_COMPONENT(PropertyAnimation);

// Where names repeat, the first clip wins; -1 means none.
int PropertyAnimation::Find(const std::string& name) const {
    for (std::size_t i = 0; i < clips.size(); ++i)
        if (clips[i].name == name) return static_cast<int>(i);
    return -1;
}

bool PropertyAnimation::IsPlaying(const std::string& name) const {
    return playing_ >= 0 && clips[static_cast<std::size_t>(playing_)].name == name;
}

// Playing the clip that already runs restarts it. An unknown name leaves the current clip running.
bool PropertyAnimation::Play(const std::string& name) {
    const int i = Find(name);
    if (i < 0) {
        Log::Warning((gameObject() ? gameObject()->Path() : std::string("(detached)")) +
                     ": no property clip \"" + name + "\"");
        return false;
    }
    playing_ = i;
    time_ = 0.0;
    const PropertyClip& clip = clips[static_cast<std::size_t>(i)];
    Apply(clip, 0.0);
    // An empty range with its start included fires exactly the events at time 0.
    Fire(clip, 0.0, 0.0, true);
    return true;
}

// Only the index is cleared; time() goes on reporting where the clip stopped.
void PropertyAnimation::Stop() {
    playing_ = -1;
}

// Leaves the playing clip and its time alone, and ignores an unknown name without logging.
void PropertyAnimation::Sample(const std::string& name, float seconds) {
    if (const int i = Find(name); i >= 0) Apply(clips[static_cast<std::size_t>(i)], seconds);
}

void PropertyAnimation::Advance(float scaledDt, float unscaledDt) {
    // The clip list is public and may have shrunk since Play, so the index is checked again before
    // use.
    if (playing_ < 0 || playing_ >= static_cast<int>(clips.size())) {
        playing_ = -1;
        return;
    }
    const int index = playing_;
    const PropertyClip& clip = clips[static_cast<std::size_t>(index)];
    const double dt = clip.unscaledTime ? unscaledDt : scaledDt;
    // With no time passed, as when the scaled clock stands still, neither values nor events are
    // touched.
    if (dt <= 0.0) return;
    const double len = clip.length();
    const double from = time_;
    double to = from + dt;
    // A loop of length 0 is treated as a single pass, since fmod by 0 gives no usable time.
    if (!clip.loop || len <= 0.0) {
        // Clamps to the end so the last keys apply exactly: at length 0.5, going from 0.49 by 0.02
        // gives 0.5, not 0.51.
        if (to >= len) {
            to = len;
            playing_ = -1;  // before the events: one of them may play this clip again
        }
        time_ = to;
        Apply(clip, to);
        Fire(clip, from, to, false);
        return;
    }
    // A loop: events of the end of this pass, then of the start of the next.
    time_ = std::fmod(to, len);
    // The wrapped pose is applied before any event runs, so calls see this frame's values.
    Apply(clip, time_);
    if (to < len) {
        Fire(clip, from, to, false);
    } else {
        // With length 1, going from 0.9 by 0.2 wraps to 0.1: events in (0.9, 1] fire first, then
        // those from 0 to 0.1 with 0 included.
        Fire(clip, from, len, false);
        // Skipped if a call just made stopped the animation or started another clip.
        if (playing_ == index) Fire(clip, 0.0, time_, true);
    }
}

// Tracks are applied in list order, so when two drive the same property of one object the later
// one wins. A track whose object lacks the needed component does nothing.
void PropertyAnimation::Apply(const PropertyClip& clip, double t) {
    for (const PropertyTrack& tr : clip.tracks) {
        SceneObject* o = tr.target.get() ? tr.target.get() : gameObject();
        if (!o || tr.keys.empty()) continue;
        const glm::vec4 v = SampleKeys(tr.keys, t);
        Transform* xf = o->transform();
        switch (tr.property) {
            case AnimatedProperty::AnchoredPosition:
                if (auto* rt = o->GetComponent<RectTransform>()) rt->anchoredPosition = glm::vec2(v);
                break;
            case AnimatedProperty::Position:
                xf->SetLocalPosition(glm::vec3(v));
                break;
            case AnimatedProperty::Scale:
                xf->SetLocalScale(glm::vec3(v));
                break;
            case AnimatedProperty::Rotation:
                xf->SetLocalEulerAngles(glm::vec3(v));
                break;
            case AnimatedProperty::Color:
                if (auto* g = o->GetComponent<Graphic>()) g->color = v;
                break;
            case AnimatedProperty::Alpha:
                // Writes alpha alone, so the colour's other channels keep what another track or
                // other code gave them.
                if (auto* g = o->GetComponent<Graphic>()) g->color.a = v.x;
                break;
        }
    }
}

// The range leaves out its start and includes its end, so an event on a frame boundary fires once:
// at 0.1 it belongs to the step 0 to 0.1, not to 0.1 to 0.2. Calls run in the order they are
// listed, not by time.
void PropertyAnimation::Fire(const PropertyClip& clip, double from, double to, bool includeFrom) {
    // Copies: a call may change this animation's clips.
    std::vector<ClickBinding> calls;
    for (const PropertyEvent& e : clip.events)
        if ((includeFrom ? e.time >= from : e.time > from) && e.time <= to) calls.push_back(e.call);
    if (calls.empty()) return;
    ClickEvent ev;
    ev.bindings = std::move(calls);
    ev.Invoke((gameObject() ? gameObject()->Path() : std::string("(detached)")) + " clip \"" + clip.name +
              "\"");
}

void PropertyAnimation::OnEnable() {
    EnableOrder<PropertyAnimation>::Add(this);
    if (!playOnEnable.empty()) Play(playOnEnable);
}

// The index and time stay as they are, so on enabling the clip goes on from there unless
// playOnEnable starts one.
void PropertyAnimation::OnDisable() {
    EnableOrder<PropertyAnimation>::Remove(this);
}

}  // namespace engine
