#pragma once
// The map keys: M (Tab, the pad's View button) opens the full-screen map of the minimap beside
// it and closes it again, as does Escape. While it is open the level stands still, the move
// keys or the left stick pan it, the mouse wheel, E / Q (+ / -) and the pad's shoulder buttons
// zoom, and dragging with the mouse moves it. With a `minimapCam` the key shows and hides that camera
// instead.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/SceneObject.h"

namespace engine {
class Minimap;
}

namespace game {

class MinimapOnOffC : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> minimapCam;

    void Update() override;
    void OnDisable() override;
    void OnOffCamera();
    void OpenCloseMap();
    static void Reflect(engine::TypeInfo<MinimapOnOffC>& t);

  private:
    void Open(engine::Minimap& map);
    void Close(engine::Minimap& map);
    void Steer(engine::Minimap& map);
    float timeScaleBefore_ = 1.f;
};

}  // namespace game
