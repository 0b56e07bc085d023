#pragma once
// An animator's authored state machine: parameters, states with their clips, and
// transitions with conditions. Immutable once parsed and shared by every animator
// that uses it (all deer share one).
//
// JSON, inline on an Animator ("controller": {...}) or in content/animators/<name>.json
// ("controller": "<name>"):
//   {"parameters": [{"name": "run", "type": "Bool"}, {"name": "vertical", "type": "Float", "default": 0}],
//    "states": [
//      {"name": "idle", "clip": "Idle", "length": 1.2, "loop": true},
//      {"name": "move", "blendParameter": "vertical", "loop": true,
//       "motions": [{"clip": "Idle", "length": 1.2, "threshold": 0}, {"clip": "Run", "length": 0.8,
//       "threshold": 1}]},
//      {"name": "bite", "clip": "Bite", "length": 0.6, "speed": 1.5,
//       "events": [{"time": 0.3, "function": "Hit", "arg": 1}]}],
//    "transitions": [
//      {"from": "idle", "to": "move", "conditions": [{"parameter": "run", "mode": "If"}]},
//      {"to": "die", "conditions": [{"parameter": "isDead", "mode": "If"}]},     // from any state
//      {"from": "bite", "to": "idle", "exitTime": 1.0, "duration": 0.1}],
//    "defaultState": "idle"}
// Parameter types: Float, Int, Bool, Trigger. Condition modes: If/IfNot (Bool, Trigger),
// Greater/Less (Float, Int), Equals/NotEqual (Int). Every mistake (unknown state or
// parameter, a mode that does not fit the type, a transition that would fire every
// frame) is a load error naming the JSON path.
#include <memory>
#include <nlohmann/json_fwd.hpp>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/ReflectFwd.h"

namespace engine {

enum class AnimatorParameterType { Float, Int, Bool, Trigger };
enum class AnimatorConditionMode { If, IfNot, Greater, Less, Equals, NotEqual };

struct AnimatorParameter {
    std::string name;
    AnimatorParameterType type = AnimatorParameterType::Float;
    float defaultFloat = 0.f;
    int defaultInt = 0;
    bool defaultBool = false;
};

struct AnimatorCondition {
    int parameter = -1;  // index into parameters
    AnimatorConditionMode mode = AnimatorConditionMode::If;
    float threshold = 0.f;
};

// At `time` seconds into its state's clip, `function` is sent to the animator's object.
struct AnimatorEvent {
    float time = 0.f;
    std::string function;
    Value arg;
};

struct AnimatorMotion {
    std::string clip;
    float length = 1.f;     // seconds
    float threshold = 0.f;  // blend parameter value at which this motion plays alone
};

struct AnimatorStateDef {
    std::string name;
    std::vector<AnimatorMotion> motions;  // one for a plain clip state, several for a 1D blend
    int blendParameter = -1;              // a Float parameter, for blends
    bool loop = false;
    float speed = 1.f;
    std::vector<AnimatorEvent> events;  // sorted by time; plain clip states only
};

struct AnimatorTransition {
    int from = -1;  // -1: from any state
    int to = -1;
    std::vector<AnimatorCondition> conditions;
    bool hasExitTime = false;
    float exitTime = 1.f;              // normalised time of the source state
    float duration = 0.f;              // seconds of cross-fade
    bool canTransitionToSelf = false;  // any-state transitions only
};

class AnimatorController {
  public:
    std::string name;  // the content name, or "" for an inline controller
    std::vector<AnimatorParameter> parameters;
    std::vector<AnimatorStateDef> states;
    std::vector<AnimatorTransition> transitions;  // any-state ones first, each group in authored order
    int defaultState = 0;

    [[nodiscard]] int FindState(std::string_view stateName) const;
    [[nodiscard]] int FindParameter(std::string_view parameterName) const;

    // Throws ContentError (through ctx) on any mistake.
    static std::shared_ptr<const AnimatorController> Parse(const nlohmann::json& j, LoadContext& ctx);
    // From JSON in memory; nullptr and *error on failure.
    static std::shared_ptr<const AnimatorController> FromJson(const nlohmann::json& j, std::string* error);
    // content/animators/<name>.json, parsed once per run; nullptr and *error on failure.
    static std::shared_ptr<const AnimatorController> Load(std::string_view contentName, std::string* error);
    [[nodiscard]] nlohmann::json ToJson() const;

  private:
    std::unordered_map<std::string, int> stateIndex_, parameterIndex_;
};

using AnimatorControllerPtr = std::shared_ptr<const AnimatorController>;

// A controller field: a content name, an inline object, or null.
template <>
struct Codec<AnimatorControllerPtr> {
    static void Load(const nlohmann::json& j, AnimatorControllerPtr& v, LoadContext& ctx);
    static void Save(const AnimatorControllerPtr& v, nlohmann::json& out);
    static void Visit(AnimatorControllerPtr&, const RefVisitor&) {}
};

template <>
struct EnumNames<AnimatorParameterType> {
    static constexpr std::array<const char*, 4> names{"Float", "Int", "Bool", "Trigger"};
};
template <>
struct EnumNames<AnimatorConditionMode> {
    static constexpr std::array<const char*, 6> names{"If", "IfNot", "Greater", "Less", "Equals", "NotEqual"};
};

}  // namespace engine
