/*
 * Registers freeze and master for reflection; the component has no per-frame code.
 */
#include "creatures/FollowPlayer.h"

#include "platform/core/Reflect.h"

namespace game {

void FollowPlayer::Reflect(engine::TypeInfo<FollowPlayer>& t) {
    t.field("freeze", &FollowPlayer::freeze).field("master", &FollowPlayer::master);
}

ENGINE_COMPONENT(FollowPlayer);

}  // namespace game
