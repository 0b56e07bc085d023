#pragma once
// Puts a walker back where it last stood when it drops through the ground: below the
// terrain by more than `depth`, or below `floor` anywhere. "Stood" means its character
// controller was grounded and its feet were not under the terrain at that moment.
// Without a character controller every frame on or above the terrain counts as standing.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class FallRecovery : public engine::Behaviour {
  public:
    float depth = 2.f;     // metres under the terrain that count as fallen through
    float floor = -100.f;  // world height that counts as fallen, terrain or not
    float lift = 0.5f;     // put back this far above the spot, to land on it again
    int recoveries = 0;    // times it has put the walker back

    void Start() override;
    void LateUpdate() override;

    // The spot it would put the walker back on.
    [[nodiscard]] glm::vec3 LastStood() const { return lastStood_; }

    static void Reflect(engine::TypeInfo<FallRecovery>& t);

  private:
    glm::vec3 lastStood_{0.f};
};

}  // namespace game
