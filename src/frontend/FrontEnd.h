#pragma once
// Small helpers the front-end screens share.
#include <string>

#include "platform/core/SceneObject.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game::frontend {

// An authored object that may be missing is there and active itself.
inline bool IsActive(const engine::Ref<engine::SceneObject>& o) {
    auto* p = o.get();
    return p && p->activeSelf();
}
void SetText(const engine::Ref<engine::Text>& t, const std::string& text);
void SetInteractable(const engine::Ref<engine::Button>& b, bool interactable);

// Asks the advertising service for a rewarded video at placement 3. The reward comes only
// with the completion event; without a service nothing happens.
void RequestRewardedVideo();

}  // namespace game::frontend
