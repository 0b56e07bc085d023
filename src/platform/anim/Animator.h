#pragma once
// The state-machine animator: named parameters drive transitions between authored
// states (AnimatorController.h). The renderer poses models from the current and next
// state and their clip weights; game code sets parameters and plays states.
//
// Every frame, in Phase::AfterUpdate (after Update and the sequences, before
// LateUpdate), each active and enabled animator advances by Time::deltaTime * speed:
//   1. the current state's time moves on and its events in the passed stretch are sent
//      (SendMessage on this object; each loop of a looping clip sends them again);
//   2. unless a cross-fade is under way, the first transition whose conditions hold is
//      taken: transitions from any state first, then the current state's, in authored
//      order. The triggers in its conditions are consumed, so a trigger fires once.
//      A trigger that no transition uses yet stays set until one does or ResetTrigger.
// At time scale 0 nothing moves. The state and parameters are kept while the animator
// is disabled or its object inactive. The animator has one layer, the base layer.
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "platform/anim/AnimatorController.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

struct AnimatorStateInfo {
    std::string name;  // empty when the animator has no controller
    // Passes through the state: the integer part counts completed loops; above 1 on a
    // state that does not loop, it holds its last frame.
    float normalizedTime = 0.f;
    float length = 0.f;  // seconds of one pass at speed 1 (a blend: its weighted length)
    float speed = 1.f;
    bool loop = false;
    [[nodiscard]] bool IsName(std::string_view n) const { return !name.empty() && name == n; }
};

struct AnimatorClipInfo {
    std::string clip;
    float weight = 0.f;  // within its state; the weights of one state add up to 1
    float length = 0.f;  // seconds
    float time = 0.f;    // seconds into the clip
};

class Animator : public Behaviour {
  public:
    AnimatorControllerPtr controller;
    float speed = 1.f;  // playback multiplier, at least 0

    static void Reflect(TypeInfo<Animator>& t);

    // Parameters. An unknown name or a type mismatch changes nothing and is logged once.
    // Bool getters also read triggers (true while set).
    void SetFloat(std::string_view name, float value);  // a non-finite value is refused
    [[nodiscard]] float GetFloat(std::string_view name) const;
    void SetInteger(std::string_view name, int value);
    [[nodiscard]] int GetInteger(std::string_view name) const;
    void SetBool(std::string_view name, bool value);
    [[nodiscard]] bool GetBool(std::string_view name) const;
    void SetTrigger(std::string_view name);
    void ResetTrigger(std::string_view name);
    [[nodiscard]] bool HasParameter(std::string_view name) const;

    // Plays a state at once from `normalizedTime`, ending any cross-fade. A name that is no
    // state's is taken as a clip name (the first state playing that clip). False, logged
    // once, when neither exists.
    bool Play(std::string_view state, float normalizedTime = 0.f);
    // Fades from the current state to `state` over `seconds`.
    bool CrossFade(std::string_view state, float seconds);

    [[nodiscard]] AnimatorStateInfo GetCurrentAnimatorStateInfo() const;
    // The state being faded to; empty name when not in a transition.
    [[nodiscard]] AnimatorStateInfo GetNextAnimatorStateInfo() const;
    [[nodiscard]] bool IsInTransition() const;
    [[nodiscard]] float transitionProgress() const;  // 0..1 of the cross-fade; 0 outside one
    // The clips of the current (next) state with weight above 0, in authored order.
    [[nodiscard]] std::vector<AnimatorClipInfo> GetCurrentAnimatorClipInfo() const;
    [[nodiscard]] std::vector<AnimatorClipInfo> GetNextAnimatorClipInfo() const;

    // The frame loop's step; public for tools that scrub animation.
    void Advance(float dt);

    void OnEnable() override;
    void OnDisable() override;

  private:
    struct Param {
        float f = 0.f;
        int i = 0;
        bool b = false;
    };
    struct Playing {
        int state = -1;
        double norm = 0.0;
        double from = 0.0;  // where the events of the next advance start (exclusive)
    };

    void Build() const;
    int ParamIndex(std::string_view name, AnimatorParameterType wanted, bool allowTrigger,
                   const char* what) const;
    void Warn(const std::string& key, const std::string& text) const;
    int ResolveState(std::string_view name) const;
    Playing Enter(int state, double norm) const;
    [[nodiscard]] double StateLength(int state) const;
    void BlendWeights(int state, std::vector<float>& out) const;
    bool AdvanceState(Playing& p, double dt);  // false when an event changed the state
    [[nodiscard]] bool ConditionsHold(const AnimatorTransition& t) const;
    void StartTransition(int to, float duration);
    [[nodiscard]] AnimatorStateInfo Info(const Playing& p) const;
    [[nodiscard]] std::vector<AnimatorClipInfo> Clips(const Playing& p) const;

    void PlayOp(std::string state) { Play(state); }
    void SetTriggerOp(std::string name) { SetTrigger(name); }
    void ResetTriggerOp(std::string name) { ResetTrigger(name); }

    // Runtime state, built from the controller on first use (so content and clones
    // need not be complete before Awake).
    mutable AnimatorControllerPtr built_;
    mutable std::vector<Param> params_;
    mutable Playing cur_, next_;
    mutable bool inTransition_ = false;
    mutable double transElapsed_ = 0.0, transDuration_ = 0.0;
    mutable std::unordered_set<std::string> warned_;
    unsigned generation_ = 0;  // bumped by Play, so events of the replaced state stop
};

}  // namespace engine
