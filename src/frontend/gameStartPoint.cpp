/*
 * Shows one of two screen roots by toggling their active state; each switch hides the other root
 * before showing its own, so a switch does not put both on screen together.
 */
#include "frontend/gameStartPoint.h"

#include "frontend/FrontEnd.h"
#include "platform/core/Reflect.h"

namespace game {

void gameStartPoint::Reflect(engine::TypeInfo<gameStartPoint>& t) {
    t.field("MainMenu", &gameStartPoint::MainMenu)
        .field("InApp", &gameStartPoint::InApp)
        .op("gotoMainMenu", &gameStartPoint::gotoMainMenu)
        .op("gotoInApp", &gameStartPoint::gotoInApp);
}

void gameStartPoint::gotoMainMenu() {
    engine::SetActive(InApp, false);
    engine::SetActive(MainMenu, true);
}

void gameStartPoint::gotoInApp() {
    engine::SetActive(MainMenu, false);
    engine::SetActive(InApp, true);
}

ENGINE_COMPONENT(gameStartPoint);

}  // namespace game
