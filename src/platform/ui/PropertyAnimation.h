#pragma once
// Authored motion of UI and scene objects: a panel sliding in, a button popping, a tray
// gliding out. A clip holds tracks of keyframes, each driving one property of one object
// (the animation's own object or an authored reference), and timed calls.
//
// Each frame, in Phase::AfterUpdate (after the animators), a playing clip on an active
// and enabled component moves on by Time::deltaTime, or by Time::unscaledDeltaTime when
// the clip says `unscaledTime` (so a pause menu can open while the game stands still).
// Values are linear between keys, hold the first key before it and the last key after it;
// when a clip that does not loop reaches its length the last keys are applied exactly and
// it stops. Events whose time the clip passes call their binding (as a button click does),
// the event at 0 on the frame the clip starts. Playing a clip applies its first keys at
// once, so nothing shows in its resting pose for a frame. While the component is disabled
// or its object inactive the clip holds where it was; `playOnEnable` starts a clip again
// from the beginning each time the object is enabled.
#include <string>
#include <vector>

#include <glm/vec4.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"
#include "platform/ui/Button.h"

namespace engine {

enum class AnimatedProperty {
    AnchoredPosition,  // RectTransform.anchoredPosition: 2 values
    Position,          // Transform.localPosition: 3 values
    Scale,             // Transform.localScale: 3 values, or 1 for all three
    Rotation,          // Transform local Euler angles in degrees: 3 values, or 1 about z
    Color,             // Graphic.color: 4 values (r, g, b, a)
    Alpha,             // Graphic.color's alpha only: 1 value
};

template <>
struct EnumNames<AnimatedProperty> {
    static constexpr std::array<const char*, 6> names{"AnchoredPosition", "Position", "Scale",
                                                      "Rotation",         "Color",    "Alpha"};
};

struct PropertyKey {
    float time = 0.f;
    glm::vec4 value{0.f};
    int count = 0;  // how many numbers were authored
};

template <>
struct Codec<PropertyKey> {
    // {"time": 0.25, "value": 1.2} or {"time": 0.25, "value": [0, -40]}
    static void Load(const nlohmann::json& j, PropertyKey& v, LoadContext& ctx);
    static void Save(const PropertyKey& v, nlohmann::json& out);
    static void Visit(PropertyKey&, const RefVisitor&) {}
};

struct PropertyTrack {
    Ref<SceneObject> target;  // null: the animation's own object
    AnimatedProperty property = AnimatedProperty::AnchoredPosition;
    std::vector<PropertyKey> keys;  // in time order

    static void Reflect(TypeInfo<PropertyTrack>& t);
};

template <>
struct Codec<PropertyTrack> {
    // The record's fields, then: at least one key, keys in time order, as many numbers as
    // the property takes, and a target that has what the property drives.
    static void Load(const nlohmann::json& j, PropertyTrack& v, LoadContext& ctx);
    static void Save(const PropertyTrack& v, nlohmann::json& out);
    static void Visit(PropertyTrack& v, const RefVisitor& f) { f(v.target); }
};

struct PropertyEvent {
    float time = 0.f;
    ClickBinding call;

    static void Reflect(TypeInfo<PropertyEvent>& t);
};

struct PropertyClip {
    std::string name;
    bool unscaledTime = false;
    bool loop = false;
    std::vector<PropertyTrack> tracks;
    std::vector<PropertyEvent> events;

    // The last key or event time.
    [[nodiscard]] float length() const;
    static void Reflect(TypeInfo<PropertyClip>& t);
};

class PropertyAnimation : public Behaviour {
  public:
    std::vector<PropertyClip> clips;
    std::string playOnEnable;  // a clip name, or empty

    // Starts clip `name` from its beginning; false (logged) when there is none.
    bool Play(const std::string& name);
    // Stops where it is; the properties keep their current values.
    void Stop();
    [[nodiscard]] bool IsPlaying() const noexcept { return playing_ >= 0; }
    [[nodiscard]] bool IsPlaying(const std::string& name) const;
    [[nodiscard]] float time() const noexcept { return static_cast<float>(time_); }

    // Applies clip `name` at `seconds` without playing it (tools and tests).
    void Sample(const std::string& name, float seconds);
    // The frame loop's step; public for tools that scrub animation.
    void Advance(float scaledDt, float unscaledDt);

    void OnEnable() override;
    void OnDisable() override;
    static void Reflect(TypeInfo<PropertyAnimation>& t);

  private:
    [[nodiscard]] int Find(const std::string& name) const;
    void Apply(const PropertyClip& clip, double t);
    void Fire(const PropertyClip& clip, double from, double to, bool includeFrom);

    int playing_ = -1;
    double time_ = 0.0;
};

}  // namespace engine
