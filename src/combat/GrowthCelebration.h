#pragma once
// The player's play controller (GamePlay, which the feeding owns) as the fights see it: a
// level-up hands it the growth celebration and a gain of experience its pop-up. GamePlay
// registers itself at Awake.
#include "platform/core/Component.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Sequence.h"

namespace game {

class GrowthCelebration : public engine::Behaviour {
  public:
    // The level's player controller; set and cleared with GamePlay::ins.
    static inline engine::Ref<GrowthCelebration> current;

    engine::Ref<engine::SceneObject> PopUpsPrefab;  // experience pop-up template

    // The growth celebration; run on the player's status component.
    virtual engine::Sequence UpgradePlayer() = 0;
};

}  // namespace game
