/*
 * Carries the component line for EventManagerSingleton, whose members are defined in the header.
 */
#include "scene/SceneSingleton.h"

#include "platform/core/Reflect.h"

namespace game::MireworksLibrary::Managers {

ENGINE_COMPONENT(EventManagerSingleton);

}  // namespace game::MireworksLibrary::Managers
