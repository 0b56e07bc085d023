/*
 * Plays a controller's state machine: a hook after each update advances the enabled animators,
 * which move their state forward, send the clip events passed on the way and then look for a
 * transition to take. Positions are kept in passes of the clip, so 2.25 is a quarter into the
 * third pass. Public calls first go through Build, directly or by way of ParamIndex, with
 * HasParameter as an exception. Events can call back into the animator, so Play and CrossFade
 * raise a generation count that tells a running advance to stop.
 */
#include "platform/anim/Animator.h"

#include <algorithm>
#include <cmath>

#include "platform/core/EnableOrder.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"

namespace engine {
namespace {
// Event windows start just before a freshly entered state's position, so an event at
// the very start of a clip is sent too.
constexpr double kEntrySlack = 1e-6;
// A frame can pass through a looping clip several times (a long stall); its events are
// sent for at most this many passes.
constexpr int kMaxPassesPerFrame = 4;

// The variable exists for its initialiser, which registers the hook during static initialisation.
[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::AfterUpdate, 0,
        [] {
            const float dt = Time::deltaTime;
            // A frame without elapsed time, as when the time scale is 0, moves nothing and sends
            // no events.
            if (dt <= 0.f) return;
            for (Animator* a : EnableOrder<Animator>::Live())
                if (a->isActiveAndEnabled()) a->Advance(dt);  // an earlier one may have disabled it
        },
        "animators");
    return true;
}();

using T = AnimatorParameterType;
const char* TypeName(T t) {
    return EnumNames<T>::names[static_cast<int>(t)];
}
}  // namespace

void Animator::Reflect(TypeInfo<Animator>& t) {
    t.field("controller", &Animator::controller)
        .field("speed", &Animator::speed)
        .op("Play", &Animator::PlayOp)
        .op("SetTrigger", &Animator::SetTriggerOp)
        .op("ResetTrigger", &Animator::ResetTriggerOp);
}
ENGINE_COMPONENT(Animator);

void Animator::OnEnable() {
    EnableOrder<Animator>::Add(this);
}

void Animator::OnDisable() {
    EnableOrder<Animator>::Remove(this);
}

void Animator::Warn(const std::string& key, const std::string& text) const {
    // Each key is reported once per animator, so a wrong name used every frame does not flood the
    // log.
    if (!warned_.insert(key).second) return;
    const std::string where = gameObject() ? gameObject()->Path() : std::string("(detached)");
    Log::Warning("Animator on \"" + where + "\": " + text);
}

void Animator::Build() const {
    // The controller pointer itself is the test, so assigning another one resets parameters and
    // states at the next call, while repeated calls cost one comparison. A null controller is
    // remembered in the same way.
    if (built_ == controller) return;
    built_ = controller;
    params_.clear();
    inTransition_ = false;
    transElapsed_ = transDuration_ = 0.0;
    next_ = {};
    if (!controller) {
        cur_ = {};
        return;
    }
    // params_ runs parallel to controller->parameters; conditions and blend states index both with
    // the same number, so the order must be kept.
    for (const auto& p : controller->parameters)
        params_.push_back({p.defaultFloat, p.defaultInt, p.defaultBool});
    cur_ = Enter(controller->defaultState, 0.0);
}

// Gives the index into params_, or -1 after a warning when the controller or the name is missing
// or the type differs. Callers turn -1 into a neutral value or do nothing.
int Animator::ParamIndex(std::string_view name, T wanted, bool allowTrigger, const char* what) const {
    Build();
    if (!controller) {
        Warn("no controller", "has no controller; parameters and states are ignored");
        return -1;
    }
    int i = controller->FindParameter(name);
    if (i < 0) {
        Warn("param " + std::string(name), "no parameter \"" + std::string(name) + "\"");
        return -1;
    }
    T have = controller->parameters[i].type;
    // GetBool may also read a trigger, because both kinds keep their value in b.
    if (have != wanted && !(allowTrigger && have == T::Trigger)) {
        Warn("type " + std::string(name) + what, std::string(what) + " on the " + TypeName(have) +
                                                     " parameter \"" + std::string(name) + "\" is ignored");
        return -1;
    }
    return i;
}

void Animator::SetFloat(std::string_view name, float value) {
    int i = ParamIndex(name, T::Float, false, "SetFloat");
    if (i < 0) return;
    // A NaN or infinity stored here would spread through blend weights and state lengths into the
    // playing position.
    if (!std::isfinite(value)) {
        Warn("nonfinite " + std::string(name),
             "SetFloat(\"" + std::string(name) + "\") with a non-finite value is ignored");
        return;
    }
    params_[i].f = value;
}

float Animator::GetFloat(std::string_view name) const {
    int i = ParamIndex(name, T::Float, false, "GetFloat");
    return i < 0 ? 0.f : params_[i].f;
}

void Animator::SetInteger(std::string_view name, int value) {
    int i = ParamIndex(name, T::Int, false, "SetInteger");
    if (i >= 0) params_[i].i = value;
}

int Animator::GetInteger(std::string_view name) const {
    int i = ParamIndex(name, T::Int, false, "GetInteger");
    return i < 0 ? 0 : params_[i].i;
}

void Animator::SetBool(std::string_view name, bool value) {
    int i = ParamIndex(name, T::Bool, false, "SetBool");
    if (i >= 0) params_[i].b = value;
}

bool Animator::GetBool(std::string_view name) const {
    int i = ParamIndex(name, T::Bool, true, "GetBool");
    return i >= 0 && params_[i].b;
}

void Animator::SetTrigger(std::string_view name) {
    int i = ParamIndex(name, T::Trigger, false, "SetTrigger");
    if (i >= 0) params_[i].b = true;
}

void Animator::ResetTrigger(std::string_view name) {
    int i = ParamIndex(name, T::Trigger, false, "ResetTrigger");
    if (i >= 0) params_[i].b = false;
}

bool Animator::HasParameter(std::string_view name) const {
    return controller && controller->FindParameter(name) >= 0;
}

// Needs a controller; callers check for one first. A state's own name wins over a clip name.
int Animator::ResolveState(std::string_view name) const {
    int s = controller->FindState(name);
    if (s >= 0) return s;
    // Callers often hold a clip and play "the state named like the clip".
    for (std::size_t i = 0; i < controller->states.size(); ++i) {
        const auto& st = controller->states[i];
        // Blend states are left out, since their first clip does not stand for the whole state.
        if (st.blendParameter < 0 && st.motions[0].clip == name) return static_cast<int>(i);
    }
    return -1;
}

Animator::Playing Animator::Enter(int state, double norm) const {
    Playing p;
    p.state = state;
    // A negative start position is raised to 0.
    p.norm = std::max(0.0, norm);
    p.from = p.norm - kEntrySlack;
    return p;
}

bool Animator::Play(std::string_view state, float normalizedTime) {
    Build();
    if (!controller) {
        Warn("no controller", "has no controller; parameters and states are ignored");
        return false;
    }
    int s = ResolveState(state);
    if (s < 0) {
        Warn("state " + std::string(state), "no state or clip named \"" + std::string(state) + "\"");
        return false;
    }
    // Raised only once the state is known to exist, so a failed Play leaves the current state and
    // a running advance undisturbed.
    ++generation_;
    // Play cuts straight to the state and drops a fade in progress, including its target.
    inTransition_ = false;
    next_ = {};
    cur_ = Enter(s, std::isfinite(normalizedTime) ? normalizedTime : 0.f);
    return true;
}

bool Animator::CrossFade(std::string_view state, float seconds) {
    // The negated test sends NaN here as well as zero and negative durations, so they become a
    // plain cut.
    if (!(seconds > 0.f)) return Play(state);
    Build();
    if (!controller) return Play(state);
    int s = ResolveState(state);
    // Handing the failure to Play gives the same warning and the same false result as a direct
    // call.
    if (s < 0) return Play(state);
    ++generation_;
    StartTransition(s, seconds);
    return true;
}

void Animator::StartTransition(int to, float duration) {
    // The pose jumps to the old target at its present position, and the fade that was running is
    // not finished.
    if (inTransition_) cur_ = next_;  // a new fade starts from where the last one was heading
    if (duration <= 0.f) {
        inTransition_ = false;
        next_ = {};
        cur_ = Enter(to, 0.0);
        return;
    }
    next_ = Enter(to, 0.0);
    inTransition_ = true;
    transElapsed_ = 0.0;
    transDuration_ = duration;
}

// Weights add up to 1 and involve at most two neighbouring motions; values outside the thresholds
// take the nearest end. With thresholds 0, 2, 6 and a parameter of 3, f is (3 - 2) / (6 - 2) =
// 0.25, giving weights 0, 0.75 and 0.25. The search relies on thresholds in ascending order.
void Animator::BlendWeights(int state, std::vector<float>& out) const {
    const auto& st = controller->states[state];
    out.assign(st.motions.size(), 0.f);
    if (st.motions.size() == 1 || st.blendParameter < 0) {
        out[0] = 1.f;
        return;
    }
    const float v = params_[st.blendParameter].f;
    const auto& m = st.motions;
    if (v <= m.front().threshold) {
        out.front() = 1.f;
        return;
    }
    if (v >= m.back().threshold) {
        out.back() = 1.f;
        return;
    }
    for (std::size_t k = 0; k + 1 < m.size(); ++k) {
        if (v <= m[k + 1].threshold) {
            float f = (v - m[k].threshold) / (m[k + 1].threshold - m[k].threshold);
            out[k] = 1.f - f;
            out[k + 1] = f;
            return;
        }
    }
}

double Animator::StateLength(int state) const {
    const auto& st = controller->states[state];
    if (st.motions.size() == 1) return st.motions[0].length;
    // Advanced every frame for every animal: no allocation here.
    static thread_local std::vector<float> w;
    BlendWeights(state, w);
    double len = 0.0;
    // The length is the weighted mean of the motions: weights 0.75 and 0.25 on clips of 1.0 and
    // 0.6 seconds give 0.9 seconds.
    for (std::size_t k = 0; k < w.size(); ++k) len += static_cast<double>(w[k]) * st.motions[k].length;
    // AdvanceState divides by this value, so a blend is kept above zero.
    return std::max(len, 1e-6);
}

// Returns false when an event changed what is playing; the caller must then stop, because p may
// already describe another state.
bool Animator::AdvanceState(Playing& p, double dt) {
    const auto& st = controller->states[p.state];
    const double from = p.from;
    // A step of 0.1 seconds at speed 1 in a state of 0.5 seconds adds 0.2 passes.
    p.norm += dt * st.speed / StateLength(p.state);
    // Moved up before the events are sent, so the next frame's window begins where this one ends
    // and no event is sent twice.
    p.from = p.norm;
    if (st.events.empty()) return true;

    const double len = st.motions[0].length;
    const unsigned gen = generation_;
    // A state that does not loop has only pass 0, so its events are not repeated while the
    // position runs on past 1. For a loop going from 0.5 to 9.2 the passes are 0 to 3, and events
    // of later passes are dropped.
    const int firstPass = st.loop ? static_cast<int>(std::floor(std::max(from, 0.0))) : 0;
    const int lastPass =
        st.loop ? std::min(static_cast<int>(std::floor(p.norm)), firstPass + kMaxPassesPerFrame - 1) : 0;
    // Copy: an event may replace the controller.
    const AnimatorControllerPtr keep = controller;
    for (int pass = firstPass; pass <= lastPass; ++pass) {
        for (const AnimatorEvent& e : st.events) {
            const double at = pass + e.time / len;
            // The window excludes its start and includes its end. Going from 0.9 to 1.1 in a loop,
            // an event at time 0 gives 0 in pass 0, which is skipped, and 1.0 in pass 1, which is
            // sent.
            if (at <= from || at > p.norm) continue;
            if (SceneObject* o = gameObject()) o->SendMessage(e.function, e.arg);
            // The receiver may have played another state, replaced the controller or disabled this
            // animator; the remaining events then belong to something no longer playing.
            if (generation_ != gen || controller != keep || !isActiveAndEnabled()) return false;
        }
    }
    return true;
}

// All conditions must hold, so a transition without conditions passes.
bool Animator::ConditionsHold(const AnimatorTransition& t) const {
    for (const AnimatorCondition& c : t.conditions) {
        const Param& v = params_[c.parameter];
        const bool isInt = controller->parameters[c.parameter].type == T::Int;
        const float x = isInt ? static_cast<float>(v.i) : v.f;
        bool ok = false;
        switch (c.mode) {
            case AnimatorConditionMode::If:
                ok = v.b;
                break;
            case AnimatorConditionMode::IfNot:
                ok = !v.b;
                break;
            case AnimatorConditionMode::Greater:
                ok = x > c.threshold;
                break;
            case AnimatorConditionMode::Less:
                ok = x < c.threshold;
                break;
            case AnimatorConditionMode::Equals:
                // The threshold is cut to a whole number for the comparison, so 2.7 matches the
                // integer 2.
                ok = v.i == static_cast<int>(c.threshold);
                break;
            case AnimatorConditionMode::NotEqual:
                ok = v.i != static_cast<int>(c.threshold);
                break;
        }
        if (!ok) return false;
    }
    return true;
}

void Animator::Advance(float dt) {
    Build();
    if (!controller || !(dt > 0.f)) return;
    // A negative speed counts as 0, so the animator stands still instead of running backwards.
    const double step = static_cast<double>(dt) * std::max(0.f, speed);
    if (step <= 0.0) return;

    // During a fade both states advance and send events, but no transition is looked for until the
    // fade is over.
    if (inTransition_) {
        if (!AdvanceState(cur_, step) || !inTransition_) return;
        if (!AdvanceState(next_, step) || !inTransition_) return;
        transElapsed_ += step;
        if (transElapsed_ >= transDuration_) {
            // The target keeps the position it reached during the fade, so it plays on without a
            // restart.
            cur_ = next_;
            next_ = {};
            inTransition_ = false;
        }
        return;
    }

    // Saved first, because AdvanceState overwrites cur_.from and the exit time test needs the
    // position before this step.
    const double from = cur_.from;
    if (!AdvanceState(cur_, step)) return;
    const double now = cur_.norm;
    const bool loop = controller->states[cur_.state].loop;
    // The list order is the priority: the first transition that qualifies is taken, at most one
    // per frame.
    for (const AnimatorTransition& t : controller->transitions) {
        // A negative from means the transition can leave any state; the next line keeps it from
        // re-entering the current state unless it allows that.
        if (t.from >= 0 && t.from != cur_.state) continue;
        if (t.from < 0 && t.to == cur_.state && !t.canTransitionToSelf) continue;
        if (t.hasExitTime) {
            // With an exit time of 0.75, a loop going from 1.7 to 1.8 compares floor(1.05) = 1
            // with floor(0.95) = 0 and has reached it. Going from 1.8 to 1.9 gives 1 on both
            // sides, so it does not count again.
            const double e = t.exitTime;
            // A looping state reaches an exit time below 1 once per pass.
            const bool reached = (loop && e < 1.0) ? std::floor(now - e) > std::floor(from - e) : now >= e;
            if (!reached) continue;
        }
        if (!ConditionsHold(t)) continue;
        // Only the transition that is taken uses up its triggers; one that fails a condition
        // leaves them set for a later frame.
        for (const AnimatorCondition& c : t.conditions)
            if (controller->parameters[c.parameter].type == T::Trigger) params_[c.parameter].b = false;
        StartTransition(t.to, t.duration);
        return;
    }
}

AnimatorStateInfo Animator::Info(const Playing& p) const {
    AnimatorStateInfo info;
    // Without a state the default info is returned, which also covers an animator with no
    // controller.
    if (!controller || p.state < 0) return info;
    const auto& st = controller->states[p.state];
    info.name = st.name;
    info.normalizedTime = static_cast<float>(p.norm);
    info.length = static_cast<float>(StateLength(p.state));
    info.speed = st.speed;
    info.loop = st.loop;
    return info;
}

std::vector<AnimatorClipInfo> Animator::Clips(const Playing& p) const {
    std::vector<AnimatorClipInfo> out;
    if (!controller || p.state < 0) return out;
    const auto& st = controller->states[p.state];
    std::vector<float> w;
    BlendWeights(p.state, w);
    // A loop keeps only the fraction, while other states hold at the end. At 2.25 passes a looping
    // clip of 0.8 seconds reports 0.2 seconds; a non-looping one reports 0.8.
    const double pass = st.loop ? p.norm - std::floor(p.norm) : std::min(p.norm, 1.0);
    for (std::size_t k = 0; k < w.size(); ++k) {
        // Motions without weight are left out, so the result may be shorter than the state's
        // motion list.
        if (w[k] <= 0.f) continue;
        out.push_back({st.motions[k].clip, w[k], st.motions[k].length,
                       static_cast<float>(pass * st.motions[k].length)});
    }
    return out;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo() const {
    // Building here lets a query made before the first advance already see the default state.
    Build();
    return Info(cur_);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo() const {
    Build();
    return inTransition_ ? Info(next_) : AnimatorStateInfo{};
}

bool Animator::IsInTransition() const {
    Build();
    return inTransition_;
}

float Animator::transitionProgress() const {
    Build();
    // Reads 0 outside a fade, so a finished fade does not report 1; IsInTransition tells the two
    // cases apart.
    if (!inTransition_ || transDuration_ <= 0.0) return 0.f;
    return static_cast<float>(std::min(1.0, transElapsed_ / transDuration_));
}

std::vector<AnimatorClipInfo> Animator::GetCurrentAnimatorClipInfo() const {
    Build();
    return Clips(cur_);
}

std::vector<AnimatorClipInfo> Animator::GetNextAnimatorClipInfo() const {
    Build();
    return inTransition_ ? Clips(next_) : std::vector<AnimatorClipInfo>{};
}

}  // namespace engine
