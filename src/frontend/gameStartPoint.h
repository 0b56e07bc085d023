#pragma once
// Switches the front end between its two screens without reloading the scene.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class gameStartPoint : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> MainMenu;  // root of the main menu
    engine::Ref<engine::SceneObject> InApp;     // root of the selection screen

    void gotoMainMenu();
    void gotoInApp();

    static void Reflect(engine::TypeInfo<gameStartPoint>& t);
};

}  // namespace game
