#pragma once
// A flat figure made of sprite parts (its children) that moves with its Animator: every
// frame, after the animator has advanced, each part is set to its rest pose plus the
// motions the playing clips give it. A motion is a wave over one pass of its clip,
//   value = amplitude * wave(2 pi (cycles * normalizedTime + phase)),
// moving, turning (degrees about z) and growing (a fraction of the rest scale) the part.
// During a cross-fade both states' clips count by their weights. Parts a clip lists under
// `show` are drawn only while that clip has most of the weight (a closed, happy eye);
// parts it lists under `hide` are not drawn while it has (the open eye it replaces).
//   {"type": "SpriteRig", "clips": [{"clip": "Eat", "show": ["Head/Mouth"],
//     "motions": [{"part": "Head", "move": [0, -0.1], "cycles": 3}]}]}
// The rest pose is taken when first updated; a part path that names no child is a
// warning once and is skipped.
#include <array>
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Transform;

enum class RigWave {
    Sine,    // -1..1
    Bounce,  // 0..1..0 twice per wave: a hop that never goes below the ground
};
template <>
struct EnumNames<RigWave> {
    static constexpr std::array<const char*, 2> names{"Sine", "Bounce"};
};

struct RigMotion {
    std::string part;     // a child path below the rig ("" is the rig's own object)
    glm::vec2 move{0.f};  // world units
    float turn = 0.f;     // degrees
    glm::vec2 grow{0.f};  // fraction of the rest scale
    float cycles = 1.f;   // waves per pass of the clip
    float phase = 0.f;    // 0..1 of a wave
    RigWave wave = RigWave::Sine;

    static void Reflect(TypeInfo<RigMotion>& t);
};

struct RigClip {
    std::string clip;  // an animator clip name
    std::vector<RigMotion> motions;
    std::vector<std::string> show, hide;

    static void Reflect(TypeInfo<RigClip>& t);
};

class SpriteRig : public Behaviour {
  public:
    std::vector<RigClip> clips;

    void Start() override;
    void LateUpdate() override;

    static void Reflect(TypeInfo<SpriteRig>& t);

  private:
    struct Rest {
        Ref<Transform> part;
        glm::vec3 position{0.f};
        glm::quat rotation{1.f, 0.f, 0.f, 0.f};
        glm::vec3 scale{1.f};
    };
    Rest* RestOf(const std::string& path);

    std::vector<std::pair<std::string, Rest>> rest_;  // filled in Start only, so pointers stay
    bool started_ = false;
};

}  // namespace engine
