#pragma once
// Key M (or a button) shows and hides the minimap camera.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class MinimapOnOffC : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> minimapCam;

    void Update() override;
    void OnOffCamera();
    static void Reflect(engine::TypeInfo<MinimapOnOffC>& t);
};

}  // namespace game
