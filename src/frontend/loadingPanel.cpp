/*
 * Sets the global time scale to 1, then schedules the delayed destruction of its own object.
 */
#include "frontend/loadingPanel.h"

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace game {

void loadingPanel::Start() {
    engine::Time::timeScale = 1.f;
    engine::Destroy(gameObject(), 7.f);
}

ENGINE_COMPONENT(loadingPanel);

}  // namespace game
