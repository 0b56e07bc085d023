#pragma once
// Slides the quest tray in and out; the button shows the tray's state.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Sprite.h"

namespace engine {
class Animator;
class Button;
}  // namespace engine

namespace game {

class questOpenClose : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    bool isOpen = true;
    std::vector<engine::Sprite> questTray;  // 0: open tray, 1: closed tray
    engine::Ref<engine::Button> openCloseBtn;

    void Start() override;
    void OpenClose();

    static void Reflect(engine::TypeInfo<questOpenClose>& t);

  private:
    engine::Sequence SetSprite(std::size_t entry);
};

}  // namespace game
