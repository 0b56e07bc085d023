/*
 * Works out each frame what an animal is doing and turns that into a pose, either clips of a
 * loaded model or a body built from simple shapes. LateUpdate measures ground speed, picks the
 * action to show, advances the stride and then the clip, in that order, since each step reads what
 * the one before it stored. Pose, ClipSamples and hurtFlash are const readers of that state
 * (shown_, actionTime_, gaitPhase_, the clip fields), so asking them twice in a frame gives the
 * same answer. Awake settles whether there is a model and Start gives the speed measurement its
 * first position.
 */
#include "platform/render/AnimalModel.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>

#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Model.h"

namespace engine {

void AnimalLook::Reflect(TypeInfo<AnimalLook>& t) {
    t.field("bodyLength", &AnimalLook::bodyLength)
        .field("bodyHeight", &AnimalLook::bodyHeight)
        .field("bodyWidth", &AnimalLook::bodyWidth)
        .field("legLength", &AnimalLook::legLength)
        .field("legThickness", &AnimalLook::legThickness)
        .field("neckLength", &AnimalLook::neckLength)
        .field("neckThickness", &AnimalLook::neckThickness)
        .field("neckAngle", &AnimalLook::neckAngle)
        .field("headLength", &AnimalLook::headLength)
        .field("headSize", &AnimalLook::headSize)
        .field("snoutLength", &AnimalLook::snoutLength)
        .field("earSize", &AnimalLook::earSize)
        .field("earShape", &AnimalLook::earShape)
        .field("tailLength", &AnimalLook::tailLength)
        .field("tailThickness", &AnimalLook::tailThickness)
        .field("tailAngle", &AnimalLook::tailAngle)
        .field("hornLength", &AnimalLook::hornLength)
        .field("tuskLength", &AnimalLook::tuskLength)
        .field("maneLength", &AnimalLook::maneLength)
        .field("bodyColor", &AnimalLook::bodyColor)
        .field("bellyColor", &AnimalLook::bellyColor)
        .field("patternColor", &AnimalLook::patternColor)
        .field("hoofColor", &AnimalLook::hoofColor)
        .field("pattern", &AnimalLook::pattern)
        .field("bodyTexture", &AnimalLook::bodyTexture);
}

void AnimalModel::Reflect(TypeInfo<AnimalModel>& t) {
    t.field("species", &AnimalModel::species)
        .field("model", &AnimalModel::model)
        .field("look", &AnimalModel::look)
        .field("action", &AnimalModel::action)
        .field("runSpeed", &AnimalModel::runSpeed)
        .field("tint", &AnimalModel::tint);
}

ENGINE_COMPONENT(AnimalModel);

// Matches by substring on a lower-cased copy, and the first group that matches wins. "Death01"
// gives Death, and a name that holds none of the words gives Auto, which callers take as unknown.
AnimalAction ActionFromName(std::string_view name) {
    std::string n(name);
    // The lambda takes unsigned char because std::tolower is undefined for negative values, which
    // a plain char can hold for non-ASCII bytes.
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    auto has = [&](const char* w) { return n.find(w) != std::string::npos; };
    // Order matters: "run_attack" attacks, "hit" inside "white" is unlikely in clip names.
    if (has("death") || has("die") || has("dead")) return AnimalAction::Death;
    if (has("stun") || has("dizzy")) return AnimalAction::Stunned;
    if (has("webbed") || has("snared") || has("bound")) return AnimalAction::Webbed;
    if (has("frozen") || has("iced") || has("freeze")) return AnimalAction::Frozen;
    if (has("hurt") || has("hit") || has("damage") || has("flinch")) return AnimalAction::Hurt;
    if (has("attack") || has("bite") || has("combo") || has("skill") || has("claw"))
        return AnimalAction::Attack;
    // "death" contains "eat", so this test has to stay below the Death one or dying animals would
    // graze.
    if (has("eat") || has("drink") || has("graze")) return AnimalAction::Eat;
    if (has("swim")) return AnimalAction::Swim;
    if (has("run") || has("sprint") || has("gallop")) return AnimalAction::Run;
    if (has("walk") || has("trot") || has("move")) return AnimalAction::Walk;
    if (has("idle") || has("stand") || has("sit") || has("wait")) return AnimalAction::Idle;
    return AnimalAction::Auto;
}

void AnimalModel::Awake() {
    // Models are read with the content that uses them, not on the first frame drawn.
    const std::string& name = model.empty() ? species : model;
    // An animal without a model file keeps asset_ null, and that null is what makes LateUpdate
    // skip the clip work and asset() report a built body.
    if (Models::Exists(name)) asset_ = Models::Get(name);
}

// Without this starting point the first LateUpdate would have nothing to measure from; it would
// then only store the position and leave the speed at zero.
void AnimalModel::Start() {
    lastPosition_ = transform()->position();
    havePosition_ = true;
}

namespace {
// A part counts only while its object is active, as a fresh look-up would have it.
template <class T>
const T* Active(T* c) {
    return c && c->gameObject()->activeInHierarchy() ? c : nullptr;
}
}  // namespace

// Tries the clip player, then the animator, then speed alone, and stops at the first that names a
// known action. source receives the name that was read, because ClipFor later picks a finer clip
// from its wording.
AnimalAction AnimalModel::Observe(std::string& source) const {
    const SceneObject* o = gameObject();
    // A clip player shows its strongest clip on the highest layer playing (a bite on the
    // combo layer wins over the walk below it).
    if (const auto* clips = Active(clips_.Get(o, true))) {
        AnimalAction best = AnimalAction::Auto;
        // Starts below layer 0 so that the first recognised clip on the base layer is accepted.
        int bestLayer = -1;
        float bestWeight = 0.f;
        clips->ForEachPlaying([&](const AnimationState& s) {
            // The weight limit comes before the layer test, so a clip nearly faded out on a high
            // layer cannot hide the one below. With a walk at full weight on layer 0, a bite on
            // layer 1 shows at weight 0.3 but no longer at 0.2.
            if (s.weight < 0.25f) return;
            AnimalAction a = ActionFromName(s.name());
            // Clips with unknown names are passed over entirely, so they cannot mask a recognised
            // clip on a lower layer.
            if (a == AnimalAction::Auto) return;
            if (s.layer > bestLayer || (s.layer == bestLayer && s.weight > bestWeight)) {
                best = a;
                source = s.name();
                bestLayer = s.layer;
                bestWeight = s.weight;
            }
        });
        if (best != AnimalAction::Auto) return Refine(best);
    }
    if (const auto* animator = Active(animator_.Get(o, true)); animator && animator->isActiveAndEnabled()) {
        // During a transition the action switches at the halfway point, when the next state begins
        // to dominate the blend.
        AnimatorStateInfo info = animator->IsInTransition() && animator->transitionProgress() > 0.5f
                                     ? animator->GetNextAnimatorStateInfo()
                                     : animator->GetCurrentAnimatorStateInfo();
        AnimalAction a = ActionFromName(info.name);
        // Stored even when the name maps to no action. A state called "Sleep" is unknown to
        // ActionFromName, but ClipFor can still find the word once speed has settled on Idle.
        source = info.name;
        if (a != AnimalAction::Auto) return Refine(a);
    }
    return Refine(AnimalAction::Auto);
}

// The result is never Auto: whatever stays undecided is settled by speed. A Walk can be raised to
// Run, but a named Run is not lowered and a named Idle stays Idle even while the animal moves.
AnimalAction AnimalModel::Refine(AnimalAction a) const {
    // A "move" state blends walk and run by speed; the ground speed tells which one shows.
    if (a == AnimalAction::Walk && speed_ >= runSpeed) return AnimalAction::Run;
    if (a != AnimalAction::Auto) return a;
    if (speed_ >= runSpeed) return AnimalAction::Run;
    // The small threshold keeps slight drifting or jitter from starting the legs.
    if (speed_ > 0.15f) return AnimalAction::Walk;
    return AnimalAction::Idle;
}

void AnimalModel::LateUpdate() {
    const float dt = Time::deltaTime;
    const glm::vec3 p = transform()->position();
    // With no time passed the speed would divide by zero. lastPosition_ is also left alone, so
    // movement made during such a frame counts towards the next measured one.
    if (dt > 0.f) {
        if (havePosition_) {
            // Only x and z count, so falling or being lifted does not make the legs run.
            glm::vec2 d(p.x - lastPosition_.x, p.z - lastPosition_.z);
            float v = glm::length(d) / dt;
            // Smoothed so a single long frame does not flip walk into run.
            speed_ += (v - speed_) * std::min(1.f, dt * 8.f);
        }
        lastPosition_ = p;
        havePosition_ = true;
    }
    std::string source;
    // A forced action bypasses Observe and Refine, so a forced Walk stays Walk at any speed.
    // source stays empty then, and ClipFor falls back on speed or its default, such as Attack1 for
    // Attack.
    AnimalAction next = action != AnimalAction::Auto ? action : Observe(source);
    // The clock restarts only when the action changes. The easings in Pose, which start from
    // actionTime_ zero, depend on this.
    if (next != shown_) {
        shown_ = next;
        actionTime_ = 0.f;
    }
    actionTime_ += dt;
    idleTime_ += dt;

    // Strides per second follow the ground speed, with a nominal pace when an action
    // is forced on an animal that stands still.
    const float legSpan = look.legLength + look.bodyHeight * 0.25f;
    const bool running = shown_ == AnimalAction::Run;
    // These are the swing amplitudes Pose uses for Walk and Run. Change them together, or the
    // stride length no longer fits the legs that are drawn.
    const float amplitude = running ? 0.7f : 0.38f;
    // Ground covered in one full cycle. The default look has a legSpan of 0.7375, so a walking
    // stride is 0.7375 * sin(0.38) * 3.3, about 0.90 m. The floor keeps the division below valid
    // for a look with no legs.
    const float stride = std::max(0.05f, legSpan * std::sin(amplitude) * (running ? 4.2f : 3.3f));
    float pace = speed_;
    // For the default look the lowest walking pace is about 1.35 m/s, or roughly one and a half
    // strides a second.
    if (shown_ == AnimalAction::Walk) pace = std::max(pace, 1.1f * legSpan / 0.6f);
    if (running) pace = std::max(pace, runSpeed);
    // fmod keeps the remainder when a stride completes, so the cycle runs on without a jump. Other
    // actions leave the phase where it is, and the next walk resumes from there.
    if (shown_ == AnimalAction::Walk || running) gaitPhase_ = std::fmod(gaitPhase_ + dt * pace / stride, 1.f);
    if (asset_) AdvanceClip(dt, source);
}

namespace {
// Only name is lower-cased, so word must be given in lower case.
bool Has(std::string_view name, std::string_view word) {
    std::string n(name);
    std::transform(n.begin(), n.end(), n.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return n.find(word) != std::string::npos;
}
// Clips that play once and hold their last frame; the rest loop.
bool Once(std::string_view clip) {
    return clip == "Jump" || clip == "Hurt" || clip == "Death" || clip.starts_with("Attack");
}
// Clips whose time ClipTime takes from gaitPhase_ instead of their own clock while the animal
// walks or runs.
bool Gait(std::string_view clip) {
    return clip == "Walk" || clip == "Trot" || clip == "Run" || clip == "Stalk";
}
constexpr float kCrossFade = 0.2f;  // seconds
}  // namespace

// Wording in source is tried before speed, so a sneaking animal stalks even at trotting pace. With
// runSpeed 3 an unmarked walk becomes a trot from 1.65 m/s. The returned clip may not exist in the
// model; AdvanceClip checks that.
std::string AnimalModel::ClipFor(AnimalAction a, std::string_view source) const {
    switch (a) {
        case AnimalAction::Auto:
        case AnimalAction::Idle:
            if (Has(source, "jump") || Has(source, "leap")) return "Jump";
            if (Has(source, "sleep") || Has(source, "rest")) return "Sleep";
            return "Idle";
        case AnimalAction::Walk:
            if (Has(source, "stalk") || Has(source, "sneak") || Has(source, "crouch")) return "Stalk";
            // Between a stroll and the run the legs trot.
            if (Has(source, "trot") || speed_ >= runSpeed * 0.55f) return "Trot";
            return "Walk";
        case AnimalAction::Run:
            return "Run";
        case AnimalAction::Eat:
            return Has(source, "drink") ? "Drink" : "Eat";
        case AnimalAction::Attack: {
            // The combo's step by its number (Claw1..Claw3), skills as the heaviest blow.
            for (auto it = source.rbegin(); it != source.rend(); ++it)
                if (*it >= '1' && *it <= '3') return std::string("Attack") + *it;
            // Reached only when the name has no digit from 1 to 3. The scan above runs from the
            // end and comes first, so "Skill2" has already given Attack2 and "Combo1_Claw3"
            // Attack3.
            if (Has(source, "skill") || Has(source, "pounce") || Has(source, "magic")) return "Attack3";
            if (Has(source, "claw") || Has(source, "swipe")) return "Attack2";
            return "Attack1";
        }
        case AnimalAction::Hurt:
            return "Hurt";
        case AnimalAction::Death:
            return "Death";
        case AnimalAction::Swim:
            return "Swim";
        case AnimalAction::Stunned:
            return "Stunned";
        case AnimalAction::Webbed:
            return "Webbed";
        case AnimalAction::Frozen:
            return "Frozen";
    }
    return "Idle";
}

// Maps seconds since the clip began to a position inside it: gaits by stride phase, one-shot clips
// clamped to their end, the rest wrapped.
float AnimalModel::ClipTime(const std::string& clip, float time) const {
    const ModelClip* c = asset_ ? asset_->FindClip(clip) : nullptr;
    // Covers a missing clip, and a zero length that fmod could not divide by.
    if (!c || c->length <= 0.f) return 0.f;
    // Strides follow the ground speed, so the feet do not slide.
    if (Gait(clip) && (shown_ == AnimalAction::Walk || shown_ == AnimalAction::Run))
        return gaitPhase_ * c->length;
    if (Once(clip)) return std::min(time, c->length);
    return std::fmod(time, c->length);
}

// Requires asset_, which LateUpdate checks before calling. Switching moves the current clip into
// the fading slot, so a change in the middle of a fade drops the older of the two clips at once.
void AnimalModel::AdvanceClip(float dt, std::string_view source) {
    std::string next = ClipFor(shown_, source);
    // A model need not have every clip: what it lacks is shown as Idle, and if that is missing too
    // no clip is chosen.
    if (!asset_->FindClip(next)) next = asset_->FindClip("Idle") ? "Idle" : "";
    if (next != clip_) {
        prevClip_ = clip_;
        // Read before clip_ and clipTime_ are overwritten. The outgoing clip then stays at this
        // one time for the whole fade while only the new clip advances.
        prevTime_ = ClipTime(clip_, clipTime_);
        clip_ = next;
        clipTime_ = 0.f;
        // The very first clip has nothing to fade from, so it starts at full strength.
        fade_ = prevClip_.empty() ? 1.f : 0.f;
    }
    clipTime_ += dt;
    // With a dt of 0.05 each frame adds a quarter, so the fade lasts about four frames.
    fade_ = std::min(1.f, fade_ + dt / kCrossFade);
    if (fade_ >= 1.f) prevClip_.clear();
}

// The last value of each entry does not sum to one across the two: the fading clip gets 1 and the
// new one fade_, which suits laying the second over the first in order. A clip on its own gets 1,
// also when the fading clip cannot be found.
int AnimalModel::ClipSamples(ClipSample (&out)[2]) const {
    if (!asset_) return 0;
    int n = 0;
    if (fade_ < 1.f && !prevClip_.empty())
        if (const ModelClip* c = asset_->FindClip(prevClip_)) out[n++] = {c, prevTime_, 1.f};
    if (const ModelClip* c = asset_->FindClip(clip_))
        out[n++] = {c, ClipTime(clip_, clipTime_), n ? fade_ : 1.f};
    return n;
}

// Falls in a straight line over the same 0.45 s as the flinch in Pose; 0.09 s after the hit it is
// 0.8. If Hurt lasts longer, the clamp holds it at 0.
float AnimalModel::hurtFlash() const {
    if (shown_ != AnimalAction::Hurt) return 0.f;
    return std::clamp(1.f - actionTime_ / 0.45f, 0.f, 1.f);
}

namespace {
constexpr float kPi = 3.14159265f;

// Appends to the caller's vector through a reference, so it must not outlive that vector. The unit
// shapes are one across, which makes sizes and thicknesses full widths, not radii.
struct Builder {
    std::vector<AnimalPart>& out;

    void Blob(AnimalPart::Shape s, AnimalPart::Paint p, const glm::mat4& frame, glm::vec3 centre,
              glm::vec3 size) {
        out.push_back({s, p, glm::scale(glm::translate(frame, centre), size)});
    }
    // A limb-like part from a to b (in `frame`), `thickness` across.
    void Segment(AnimalPart::Shape s, AnimalPart::Paint p, const glm::mat4& frame, glm::vec3 a, glm::vec3 b,
                 float thickness) {
        glm::vec3 d = b - a;
        float len = glm::length(d);
        // Two points this close give no direction to normalise, so no part is added.
        if (len < 1e-5f) return;
        glm::vec3 y = d / len;
        // The helper axis must not be nearly parallel to the segment, or the cross product shrinks
        // towards zero and cannot be normalised.
        glm::vec3 helper = std::abs(y.x) < 0.9f ? glm::vec3(1, 0, 0) : glm::vec3(0, 0, 1);
        glm::vec3 z = glm::normalize(glm::cross(helper, y));
        glm::vec3 x = glm::cross(y, z);
        // The columns are the shape's own axes: y stretched to the segment's length, x and z to
        // its thickness, and the origin at the midpoint because unit shapes are centred. An
        // upright segment keeps the axes of its frame.
        glm::mat4 m(1.f);
        m[0] = glm::vec4(x * thickness, 0);
        m[1] = glm::vec4(y * len, 0);
        m[2] = glm::vec4(z * thickness, 0);
        m[3] = glm::vec4((a + b) * 0.5f, 1);
        out.push_back({s, p, frame * m});
    }
};

glm::vec3 Dir(float pitch) {
    return {0.f, -std::cos(pitch), std::sin(pitch)};
}  // down, tilted forward by pitch
// Eases from 0 to 1 with no speed at either end. The clamp lets callers pass times before the
// start or long past the end, which Attack relies on to overlap its phases.
float Smooth(float u) {
    u = std::clamp(u, 0.f, 1.f);
    return u * u * (3.f - 2.f * u);
}
}  // namespace

// Works in two stages: the switch turns the action and clocks into a few offsets and angles, then
// shared code builds the body from them. A new action therefore only needs to set those values,
// and whatever it leaves alone keeps its resting default.
std::vector<AnimalPart> AnimalModel::Pose() const {
    using Shape = AnimalPart::Shape;
    using Paint = AnimalPart::Paint;
    const AnimalLook& k = look;
    std::vector<AnimalPart> parts;
    // Just a starting capacity; a long thin tail alone adds ten parts, so the vector may still
    // grow.
    parts.reserve(28);
    Builder b{parts};

    const float L = k.bodyLength, H = k.bodyHeight, W = k.bodyWidth;
    // Height of the torso's centre with the feet on the ground: 0.6 + 0.22 = 0.82 m for the
    // default look.
    const float bodyY = k.legLength + H * 0.4f;
    const float t = idleTime_;
    const float tau = 2.f * kPi;

    // Whole-body motion.
    float bob = 0.f, pitch = 0.f, roll = 0.f, lunge = 0.f, breathe = 1.f + 0.012f * std::sin(t * 2.2f);
    // Angles are in radians, and positive pitch raises the neck, the nose or the front of the
    // body.
    float neckPitch = k.neckAngle * kPi / 180.f, headPitch = -0.15f, headYaw = 0.f;
    float tailSwing = 0.25f * std::sin(t * 2.f), tailLift = 0.f, earFlick = 0.f;
    // swing tilts a whole leg forward from the hip; knee folds only the lower half back.
    float swing[4] = {0, 0, 0, 0}, knee[4] = {0, 0, 0, 0};  // FL FR HL HR
    float lowered = 0.f;                                    // body drop towards the ground (death)
    const float p = gaitPhase_;

    switch (shown_) {
        case AnimalAction::Auto:
        case AnimalAction::Idle:
            headYaw = 0.35f * std::sin(t * 0.45f);
            headPitch += 0.08f * std::sin(t * 0.31f);
            // Just the top of the sine passes 0.93, so the ears flick for about 0.6 s in every 4.8
            // s and rest in between.
            earFlick = std::max(0.f, std::sin(t * 1.3f) - 0.93f) * 6.f;
            break;
        case AnimalAction::Walk: {
            const float offs[4] = {0.25f, 0.75f, 0.f, 0.5f};  // lateral-sequence walk
            for (int i = 0; i < 4; ++i) {
                float ph = tau * (p + offs[i]);
                swing[i] = 0.38f * std::sin(ph);
                // The cosine is positive exactly while the swing is moving forward, so the foot
                // lifts on its way to the front and the leg straightens for the push back.
                knee[i] = 0.6f * std::max(0.f, std::cos(ph));
            }
            // Twice the stride rate, so the body rises and falls two times per cycle.
            bob = 0.015f * k.legLength * std::sin(2.f * tau * p);
            headPitch += 0.06f * std::sin(2.f * tau * p);
            tailSwing = 0.3f * std::sin(tau * p);
            break;
        }
        case AnimalAction::Run: {
            const float offs[4] = {0.f, 0.12f, 0.5f, 0.62f};  // gallop: front pair, then hind pair
            for (int i = 0; i < 4; ++i) {
                float ph = tau * (p + offs[i]);
                swing[i] = 0.7f * std::sin(ph);
                knee[i] = 0.9f * std::max(0.f, std::cos(ph));
            }
            bob = 0.06f * k.legLength * std::sin(tau * p + 1.f);
            pitch = 0.1f * std::sin(tau * p);
            neckPitch *= 0.55f;
            tailLift = 0.35f;
            tailSwing = 0.1f * std::sin(tau * p);
            break;
        }
        case AnimalAction::Eat: {
            float down = Smooth(actionTime_ / 0.5f);
            neckPitch = glm::mix(neckPitch, -0.95f, down);
            // The chewing nod is scaled by down, so it fades in as the head reaches the ground.
            headPitch = glm::mix(headPitch, -0.9f, down) + down * 0.08f * std::sin(t * 12.f);
            swing[0] = swing[1] = 0.12f * down;  // front feet brace forward
            break;
        }
        case AnimalAction::Attack: {
            // The blow repeats every 0.9 s while Attack is shown. The animal draws back until u =
            // 0.35, strikes fully from 0.5 to 0.6 and has recovered by 0.95. With a body length of
            // 1.2 the lunge goes from -0.144 m at 0.315 s to +0.36 m at 0.45 s.
            float u = std::fmod(actionTime_, 0.9f) / 0.9f;
            float wind = Smooth(u / 0.35f) * (1.f - Smooth((u - 0.35f) / 0.1f));
            float strike = Smooth((u - 0.35f) / 0.15f) * (1.f - Smooth((u - 0.6f) / 0.35f));
            lunge = (-0.12f * wind + 0.3f * strike) * L;
            pitch = -0.12f * wind + 0.18f * strike;
            swing[0] = swing[1] = 0.7f * strike;
            knee[0] = knee[1] = 0.8f * strike;
            swing[2] = swing[3] = -0.25f * strike + 0.2f * wind;
            neckPitch = glm::mix(neckPitch, 0.1f, strike);
            headPitch = 0.15f * strike - 0.2f * wind;
            tailLift = 0.4f * strike;
            break;
        }
        case AnimalAction::Hurt: {
            // Half a sine wave: the flinch peaks at 0.225 s and is gone at 0.45 s, then stays gone
            // if Hurt is still shown.
            float s = std::sin(kPi * std::clamp(actionTime_ / 0.45f, 0.f, 1.f));
            pitch = 0.22f * s;
            roll = 0.12f * s;
            lunge = -0.12f * L * s;
            headPitch = 0.3f * s;
            earFlick = 1.f * s;
            break;
        }
        case AnimalAction::Swim: {
            // Head held high above the surface, legs paddling quickly under it.
            const float offs[4] = {0.f, 0.5f, 0.25f, 0.75f};
            for (int i = 0; i < 4; ++i) {
                // Paddling runs on idleTime_, 1.6 strokes a second, because LateUpdate advances
                // gaitPhase_ only for Walk and Run.
                float ph = tau * (t * 1.6f + offs[i]);
                swing[i] = 0.5f * std::sin(ph);
                knee[i] = 0.7f * std::max(0.f, std::cos(ph));
            }
            neckPitch = glm::mix(neckPitch, 1.1f, 0.6f);
            headPitch = 0.1f;
            bob = 0.02f * std::sin(t * 3.f);
            tailSwing = 0.4f * std::sin(t * 3.2f);
            break;
        }
        case AnimalAction::Stunned: {
            // Dazed: the head droops and circles, the body sways on legs set wide.
            const float u = Smooth(actionTime_ / 0.3f);
            neckPitch = glm::mix(neckPitch, -0.25f, u);
            // The sine here and the cosine in headYaw are a quarter turn apart, so the nose traces
            // a loop about every 1.6 s.
            headPitch = -0.35f * u + 0.18f * std::sin(t * 4.f);
            headYaw = 0.45f * u * std::cos(t * 4.f);
            roll = 0.1f * u * std::sin(t * 4.f);
            swing[0] = 0.15f * u;
            swing[2] = swing[3] = -0.12f * u;
            earFlick = 0.6f * u;
            tailLift = -0.3f * u;
            tailSwing = 0.f;
            break;
        }
        case AnimalAction::Webbed: {
            // Bound: the legs pulled together under the body, which sinks and twitches.
            const float u = Smooth(actionTime_ / 0.25f);
            // A fast tremble multiplied by the positive half of a slow sine, so the struggling
            // comes in bursts with still pauses between.
            const float twitch = 0.06f * u * std::sin(t * 17.f) * std::max(0.f, std::sin(t * 2.3f));
            swing[0] = swing[1] = -0.35f * u;
            swing[2] = swing[3] = 0.4f * u;
            knee[0] = knee[1] = knee[2] = knee[3] = 0.5f * u;
            lowered = 0.18f * u * bodyY;
            roll = twitch;
            neckPitch = glm::mix(neckPitch, 0.05f, u);
            headPitch = -0.2f * u + twitch * 2.f;
            tailSwing = twitch * 3.f;
            tailLift = -0.4f * u;
            break;
        }
        case AnimalAction::Frozen:
            // Held rigid in a braced stance: nothing moves, not even the breath.
            swing[0] = swing[1] = 0.08f;
            swing[2] = swing[3] = -0.08f;
            headPitch = -0.1f;
            // The tail's swing and the breathing are initialised from idleTime_, so both have to
            // be overwritten for the pose to stay still.
            tailSwing = 0.f;
            breathe = 1.f;
            break;
        case AnimalAction::Death: {
            float u = Smooth(actionTime_ / 0.8f);
            roll = u * 1.52f;  // onto its side
            // Lying on its side, the body is as high as it is wide, so the centre must end half a
            // width above the ground. The default look drops 0.595 m, from 0.82 to 0.225.
            lowered = u * (bodyY - W * 0.5f);
            neckPitch = glm::mix(neckPitch, -0.1f, u);
            headPitch = glm::mix(headPitch, -0.3f, u);
            for (int i = 0; i < 4; ++i) swing[i] = u * (i < 2 ? 0.35f : -0.3f);
            tailSwing = 0.f;
            tailLift = -0.2f * u;
            breathe = 1.f;
            break;
        }
    }

    // The shift comes first, so bob, drop and lunge follow the animal's upright axes however far
    // it has rolled, and both rotations turn about the torso's centre.
    glm::mat4 body = glm::translate(glm::mat4(1.f), {0.f, bodyY + bob - lowered, lunge});
    body = glm::rotate(body, roll, {0, 0, 1});
    body = glm::rotate(body, -pitch, {1, 0, 0});

    // Torso.
    b.Blob(Shape::Ellipsoid, Paint::Coat, body, {0, 0, 0}, glm::vec3(W, H, L) * breathe);
    b.Blob(Shape::Ellipsoid, Paint::Coat, body, {0, H * 0.08f, L * 0.26f},
           glm::vec3(W * 1.04f, H * 1.02f, L * 0.5f));

    // Legs: hip joints inside the torso, two segments each, a hoof at the end.
    const float jointDrop = H * 0.18f;
    // Distance from hip to ground, shared equally by the two leg segments, so a straight leg just
    // reaches y = 0. The default look gives 0.82 - 0.099 = 0.721 m.
    const float span = bodyY - jointDrop;
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const float side = (i % 2 == 0) ? -1.f : 1.f;
        glm::vec3 hip(side * W * 0.28f, -jointDrop, (front ? 0.34f : -0.34f) * L);
        // Hind legs stand with a bent hock.
        float rest = front ? 0.f : 0.28f;
        // The hind upper leg leans forward by 0.28 and the lower one back by 0.32, which bends the
        // joint yet leaves the foot almost under the hip.
        float upperA = swing[i] + rest;
        float lowerA = swing[i] - knee[i] - (front ? 0.f : 0.32f);
        float thick = k.legThickness * (front ? 1.f : 1.1f);
        glm::vec3 kneeP = hip + Dir(upperA) * (span * 0.5f);
        glm::vec3 foot = kneeP + Dir(lowerA) * (span * 0.5f);
        b.Segment(Shape::Cylinder, Paint::Coat, body, hip, kneeP, thick * 1.25f);
        b.Segment(Shape::Cylinder, Paint::Coat, body, kneeP, foot, thick);
        // A ball over the joint covers the gap that opens between the two cylinders when the leg
        // bends.
        b.Blob(Shape::Ellipsoid, Paint::Coat, body, kneeP, glm::vec3(thick * 1.15f));
        b.Segment(Shape::Cylinder, Paint::Hoof, body, foot + Dir(lowerA) * (-thick * 0.6f), foot,
                  thick * 1.05f);
    }

    // Neck and head.
    glm::vec3 neckBase(0.f, H * 0.2f, L * 0.4f);
    // The neck's pitch lives in this direction and not in neckFrame, so the head, which builds on
    // that frame, does not inherit it. Lowering the neck moves the head down without tilting it;
    // headPitch does that separately.
    glm::vec3 neckDir(0.f, std::sin(neckPitch), std::cos(neckPitch));
    glm::mat4 neckFrame = glm::rotate(glm::translate(body, neckBase), headYaw * 0.5f, {0, 1, 0});
    glm::vec3 neckEnd = neckDir * k.neckLength;
    b.Segment(Shape::Cylinder, Paint::Coat, neckFrame,
              glm::vec3(0.f, -k.neckThickness * 0.2f, -k.neckThickness * 0.3f), neckEnd, k.neckThickness);
    b.Blob(Shape::Ellipsoid, Paint::Coat, neckFrame, {0, 0, 0}, glm::vec3(k.neckThickness * 1.3f));
    if (k.maneLength > 0.f) {
        // A short crest along the top of the neck, drawn in the pattern colour.
        const glm::vec3 up(0.f, std::cos(neckPitch), -std::sin(neckPitch));
        const glm::vec3 from = up * (k.neckThickness * 0.45f);
        b.Segment(Shape::Box, Paint::Mane, neckFrame, from - neckEnd * 0.15f, from + neckEnd * 0.95f,
                  k.maneLength);
    }

    glm::mat4 head = glm::translate(neckFrame, neckEnd);
    // The other half of the yaw; the neck has already turned by the first half, so the look to the
    // side bends along the neck.
    head = glm::rotate(head, headYaw * 0.5f, {0, 1, 0});
    head = glm::rotate(head, -headPitch, {1, 0, 0});
    const float hs = k.headSize, hl = k.headLength;
    b.Blob(Shape::Ellipsoid, Paint::Coat, head, {0, 0, hl * 0.15f}, {hs * 0.92f, hs, hl});
    b.Blob(Shape::Ellipsoid, Paint::Coat, head, {0, -hs * 0.15f, hl * 0.5f + k.snoutLength * 0.3f},
           {hs * 0.58f, hs * 0.55f, k.snoutLength + hl * 0.35f});
    b.Blob(Shape::Ellipsoid, Paint::Nose, head, {0, -hs * 0.06f, hl * 0.62f + k.snoutLength * 0.75f},
           glm::vec3(hs * 0.22f));
    // Eyes, ears, tusks and horns are mirrored by multiplying x offsets by side.
    for (float side : {-1.f, 1.f}) {
        b.Blob(Shape::Ellipsoid, Paint::Eye, head, {side * hs * 0.4f, hs * 0.14f, hl * 0.42f},
               glm::vec3(hs * 0.13f));
        // Ears.
        glm::mat4 ear = glm::translate(head, {side * hs * 0.3f, hs * 0.38f, hl * 0.0f});
        ear = glm::rotate(ear, side * (0.35f + 0.25f * earFlick), {0, 0, 1});
        ear = glm::rotate(ear, -0.25f, {1, 0, 0});
        const float e = k.earSize;
        switch (k.earShape) {
            case EarShape::Pointed:
                b.Blob(Shape::Cone, Paint::Coat, ear, {0, e * 0.5f, 0}, {e * 0.7f, e, e * 0.35f});
                break;
            case EarShape::Round:
                b.Blob(Shape::Ellipsoid, Paint::Coat, ear, {0, e * 0.35f, 0},
                       {e * 0.9f, e * 0.9f, e * 0.35f});
                break;
            case EarShape::Long: {
                // Long ears lean back and apart, with their pink inside towards the front.
                glm::mat4 lean = glm::rotate(glm::rotate(ear, -0.45f, {1, 0, 0}), side * 0.2f, {0, 0, 1});
                b.Blob(Shape::Ellipsoid, Paint::Coat, lean, {0, e * 0.7f, 0},
                       {e * 0.42f, e * 1.6f, e * 0.2f});
                b.Blob(Shape::Ellipsoid, Paint::Inner, lean, {0, e * 0.72f, e * 0.05f},
                       {e * 0.26f, e * 1.3f, e * 0.12f});
                break;
            }
        }
        if (k.tuskLength > 0.f) {
            const glm::vec3 root(side * hs * 0.22f, -hs * 0.3f, hl * 0.5f + k.snoutLength * 0.6f);
            b.Segment(Shape::Cone, Paint::Horn, head, root,
                      root + glm::vec3(side * 0.25f, 0.8f, 0.45f) * k.tuskLength,
                      k.tuskLength * 0.3f + 0.01f);
        }
        if (k.hornLength > 0.f) {
            glm::vec3 base(side * hs * 0.18f, hs * 0.42f, hl * 0.08f);
            glm::vec3 tip = base + glm::vec3(side * 0.45f, 0.85f, -0.3f) * k.hornLength;
            b.Segment(Shape::Cone, Paint::Horn, head, base, tip, k.hornLength * 0.14f + 0.02f);
            // A second, thinner cone leaves the horn halfway up and points upward and forward,
            // giving it a branch.
            glm::vec3 mid = glm::mix(base, tip, 0.5f);
            b.Segment(Shape::Cone, Paint::Horn, head, mid,
                      mid + glm::vec3(side * 0.1f, 0.35f, 0.3f) * k.hornLength,
                      k.hornLength * 0.09f + 0.015f);
        }
    }

    // Tail: a puff when short, else a chain that bends along its length and sways more
    // towards the tip. Thick tails are bushy (wolves); thin long ones hang and curl up at
    // the end (the big cats).
    if (k.tailLength > 0.f) {
        // Measured from straight back: 0 is level and positive values raise the tail.
        float up = (k.tailAngle * kPi / 180.f) + tailLift;
        glm::mat4 tail = glm::translate(body, {0.f, H * 0.15f, -L * 0.46f});
        if (k.tailLength < 0.25f) {
            tail = glm::rotate(tail, tailSwing, {0, 1, 0});
            glm::vec3 tip(0.f, std::sin(up) * k.tailLength, -std::cos(up) * k.tailLength);
            b.Segment(Shape::Ellipsoid, Paint::Coat, tail, tip * -0.08f, tip, k.tailThickness * 2.f);
        } else {
            const bool bushy = k.tailThickness >= 0.1f;
            constexpr int kMaxSegments = 5;
            const int segments = bushy ? 3 : kMaxSegments;
            // Bend of each segment from the one before: thin tails droop, then curl up.
            const float thinBend[kMaxSegments] = {0.f, -0.2f, -0.15f, 0.15f, 0.45f + 0.3f * tailLift};
            const float bushyBend[kMaxSegments] = {0.f, -0.12f, 0.08f, 0.f, 0.f};
            const float seg = k.tailLength / static_cast<float>(segments);
            glm::vec3 at(0.f);
            float pitchNow = up, yawNow = 0.f;
            for (int i = 0; i < segments; ++i) {
                // Bends add up along the chain. With the default -35 degrees and no lift, the five
                // pitches are about -0.61, -0.81, -0.96, -0.81 and -0.36, a droop that turns up at
                // the end.
                pitchNow += bushy ? bushyBend[i] : thinBend[i];
                // Yaw accumulates too, with a growing share per segment. Over five segments the
                // shares sum to 2.45, so a tailSwing of 0.25 turns the last one by about 0.61
                // radians.
                yawNow += tailSwing * (0.25f + 0.12f * static_cast<float>(i));
                const glm::vec3 dir(std::cos(pitchNow) * -std::sin(yawNow), std::sin(pitchNow),
                                    -std::cos(pitchNow) * std::cos(yawNow));
                const glm::vec3 next = at + dir * seg;
                const float taper = 1.f - 0.09f * static_cast<float>(i);
                if (bushy) {
                    // Long overlapping puffs read as one brush.
                    const float width = k.tailThickness * (i == 0 ? 1.5f : i == 1 ? 2.1f : 1.8f);
                    // Each puff reaches 0.45 of a segment past both ends, which hides the joints
                    // when the tail bends.
                    b.Segment(Shape::Ellipsoid, Paint::Coat, tail, at - dir * (seg * 0.45f),
                              next + dir * (seg * 0.45f), width);
                } else {
                    const float width = k.tailThickness * 1.55f * taper;
                    b.Segment(Shape::Cylinder, Paint::Coat, tail, at, next, width);
                    // Fills the outside of each bend and rounds off the tip after the last
                    // segment.
                    b.Blob(Shape::Ellipsoid, Paint::Coat, tail, next, glm::vec3(width));
                }
                at = next;
            }
        }
    }
    return parts;
}

}  // namespace engine
