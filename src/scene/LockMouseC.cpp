/*
 * Locks and hides the cursor once, at Start, through the engine's global cursor state.
 */
#include "scene/LockMouseC.h"

#include "platform/core/Reflect.h"
#include "platform/input/Input.h"

namespace game {

void LockMouseC::Start() {
    engine::Cursor::lockState = engine::CursorLockMode::Locked;
    engine::Cursor::visible = false;
}

ENGINE_COMPONENT(LockMouseC);

}  // namespace game
