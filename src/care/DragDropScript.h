#pragma once
// An item on the kid care screen that the player drags with the mouse or a finger. While
// held it is drawn in front and the care controller highlights where it may go; touching
// the kid's play area ("ForToys") or feeding area ("ForFood") asks the controller to act;
// let go, it glides back home.
#include <glm/glm.hpp>

#include "care/KidCareSystem.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"

namespace engine {
class Collider2D;
}

namespace game {

class DragDropScript : public engine::Behaviour {
  public:
    Item_Type item = Item_Type::None;
    bool Draggable = true;
    glm::vec2 DragPosOffset{0.f};
    glm::vec3 InitialPos{0.f};
    float MousePositionOffsetZ = 0.f;
    int OwnLayerOrder = 0;
    engine::Ref<KidCareSystem> KidCare;

    void Start() override;
    void OnMouseDown() override;
    void OnMouseDrag() override;
    void OnMouseUp() override;
    void OnTriggerEnter2D(engine::Collider2D* other) override;

    engine::Sequence ButtonBackOnPosition();

    static void Reflect(engine::TypeInfo<DragDropScript>& t);

  private:
    void SetDrawOrder(int order);
};

}  // namespace game
