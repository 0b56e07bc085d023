#pragma once
// Look-ups every wild animal makes every frame, answered once per frame for all of them.
#include "platform/core/SceneObject.h"

namespace game {

// The active object tagged "Player", or nullptr. Found once per frame; an answer that
// stops being true during the frame (the tag changed) is looked up again.
engine::SceneObject* PlayerInPlay();

}  // namespace game
