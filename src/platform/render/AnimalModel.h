#pragma once
// How an animal looks and moves. With a model (content/models/<model or species>.glb)
// the renderer draws that skinned mesh, posed by the model's clip for what the animal is
// doing (shownClip(), cross-faded from the one before); without one it builds a low-poly
// body from the species' look (torso, neck and head, four legs, tail, ears). What the
// animal is doing comes from the playing clip of its ClipPlayer, the state of its
// Animator, or, with neither, how fast it moves.
#include <array>
#include <glm/glm.hpp>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Kept.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Animator;
class ClipPlayer;

enum class CoatPattern { None, Spots, Stripes, Patches };
template <>
struct EnumNames<CoatPattern> {
    static constexpr std::array<const char*, 4> names{"None", "Spots", "Stripes", "Patches"};
};

enum class EarShape { Pointed, Round, Long };
template <>
struct EnumNames<EarShape> {
    static constexpr std::array<const char*, 3> names{"Pointed", "Round", "Long"};
};

// What the body is doing; Auto reads it from the clip player, the animator or the motion.
// Stunned, Webbed and Frozen are the held poses of the abnormal states.
enum class AnimalAction { Auto, Idle, Walk, Run, Eat, Attack, Hurt, Death, Swim, Stunned, Webbed, Frozen };
template <>
struct EnumNames<AnimalAction> {
    static constexpr std::array<const char*, 12> names{"Auto", "Idle",    "Walk",   "Run",
                                                       "Eat",  "Attack",  "Hurt",   "Death",
                                                       "Swim", "Stunned", "Webbed", "Frozen"};
};

// The species' proportions (metres) and coat. Authored per species in its prefab.
struct AnimalLook {
    float bodyLength = 1.2f;
    float bodyHeight = 0.55f;
    float bodyWidth = 0.45f;
    float legLength = 0.6f;
    float legThickness = 0.11f;
    float neckLength = 0.35f;
    float neckThickness = 0.2f;
    float neckAngle = 35.f;  // degrees above the horizontal
    float headLength = 0.38f;
    float headSize = 0.26f;
    float snoutLength = 0.16f;
    float earSize = 0.12f;
    EarShape earShape = EarShape::Pointed;
    float tailLength = 0.45f;
    float tailThickness = 0.07f;
    float tailAngle = -35.f;  // degrees above the horizontal, pointing back
    float hornLength = 0.f;   // antlers or horns; 0 for none
    float tuskLength = 0.f;   // tusks curving up from the snout; 0 for none
    float maneLength = 0.f;   // a crest of hair standing up along the neck; 0 for none
    glm::vec3 bodyColor{0.55f, 0.42f, 0.3f};
    glm::vec3 bellyColor{0.85f, 0.78f, 0.66f};
    glm::vec3 patternColor{0.25f, 0.18f, 0.12f};
    glm::vec3 hoofColor{0.18f, 0.14f, 0.12f};
    CoatPattern pattern = CoatPattern::None;
    std::string bodyTexture;  // content/textures/<name>.png instead of the generated coat

    static void Reflect(TypeInfo<AnimalLook>& t);
};

// One posed body part, in the animal's model space (feet on y = 0, facing +Z).
struct AnimalPart {
    enum class Shape { Ellipsoid, Cylinder, Cone, Box };
    enum class Paint { Coat, Belly, Hoof, Eye, Nose, Horn, Inner, Mane };
    Shape shape;
    Paint paint;
    glm::mat4 matrix;  // unit shape (radius 0.5 / height 1 centred on the origin) to model space
};

class Model;
struct ClipSample;

class AnimalModel : public Behaviour {
  public:
    std::string species;
    std::string model;  // content/models/<model>.glb; empty: the species' model, when there is one
    AnimalLook look;
    AnimalAction action = AnimalAction::Auto;
    float runSpeed = 3.f;  // metres per second from which a moving animal runs
    glm::vec3 tint{0.f};   // light added to the whole body (a frozen or poisoned animal)
    float crouch = 0.f;    // 0..1: pressed low to the ground (a stalking player)

    // --- read by the renderer -------------------------------------------------
    // The action being shown and for how long (game seconds).
    [[nodiscard]] AnimalAction shownAction() const noexcept { return shown_; }
    [[nodiscard]] float actionTime() const noexcept { return actionTime_; }
    [[nodiscard]] float speed() const noexcept { return speed_; }
    // 0..1 through one stride while walking or running (footsteps follow it).
    [[nodiscard]] float gaitPhase() const noexcept { return gaitPhase_; }
    // The body parts posed for the current action, in model space.
    [[nodiscard]] std::vector<AnimalPart> Pose() const;
    // Recolour flash while hurt, 0..1.
    [[nodiscard]] float hurtFlash() const;

    // The model drawn, or nullptr for the built body.
    [[nodiscard]] const Model* asset() const noexcept { return asset_.get(); }
    // The model's clip playing ("Walk", "Attack2", "Drink"...) and the one it fades from.
    [[nodiscard]] const std::string& shownClip() const noexcept { return clip_; }
    [[nodiscard]] const std::string& fadingClip() const noexcept { return prevClip_; }
    // The clips posing the model this frame (at most two, the fading one first); returns
    // how many were written.
    int ClipSamples(ClipSample (&out)[2]) const;

    void Awake() override;
    void Start() override;
    void LateUpdate() override;

    static void Reflect(TypeInfo<AnimalModel>& t);

  private:
    AnimalAction Observe(std::string& source) const;
    AnimalAction Refine(AnimalAction a) const;
    [[nodiscard]] std::string ClipFor(AnimalAction a, std::string_view source) const;
    [[nodiscard]] float ClipTime(const std::string& clip, float time) const;
    void AdvanceClip(float dt, std::string_view source);

    std::shared_ptr<const Model> asset_;
    std::string clip_, prevClip_;
    float clipTime_ = 0.f, prevTime_ = 0.f;
    float fade_ = 1.f;  // 0..1 through the cross-fade from prevClip_

    AnimalAction shown_ = AnimalAction::Idle;
    float actionTime_ = 0.f;
    float gaitPhase_ = 0.f;  // 0..1 through one stride
    float speed_ = 0.f;      // measured, metres per second over the ground
    float idleTime_ = 0.f;
    glm::vec3 lastPosition_{0.f};
    bool havePosition_ = false;
    // What the pose is read from, found once.
    mutable Kept<ClipPlayer> clips_;
    mutable Kept<Animator> animator_;
};

// Which action a clip or animator state name shows ("Run", "attack_bite", "Death01"); Auto when unknown.
AnimalAction ActionFromName(std::string_view name);

}  // namespace engine
