/*
 * Registers its own object with the engine in Awake, ahead of any Start.
 */
#include "scene/DontDestroyOnloadC.h"

#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void DontDestroyOnloadC::Awake() {
    engine::DontDestroyOnLoad(gameObject());
}

ENGINE_COMPONENT(DontDestroyOnloadC);

}  // namespace game
