#include "frontend/gameStartPoint.h"

#include "frontend/FrontEnd.h"

namespace game {

void gameStartPoint::Reflect(engine::TypeInfo<gameStartPoint>& t) {
    t.field("MainMenu", &gameStartPoint::MainMenu)
        .field("InApp", &gameStartPoint::InApp)
        .op("gotoMainMenu", &gameStartPoint::gotoMainMenu)
        .op("gotoInApp", &gameStartPoint::gotoInApp);
}

void gameStartPoint::gotoMainMenu() {
    frontend::SetActive(InApp, false);
    frontend::SetActive(MainMenu, true);
}

void gameStartPoint::gotoInApp() {
    frontend::SetActive(MainMenu, false);
    frontend::SetActive(InApp, true);
}

ENGINE_COMPONENT(gameStartPoint);

}  // namespace game
