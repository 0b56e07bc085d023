/*
 * Keeps one tag look-up together with the frame it was made in. PlayerInPlay reuses it only within
 * that frame and only while the object still qualifies, and otherwise searches again.
 */
#include "creatures/WorldLookup.h"

#include "platform/core/Engine.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"

namespace game {

namespace {

struct PlayerCache {
    int frame = -1;
    engine::Ref<engine::SceneObject> player;
};

PlayerCache& Cache() {
    static PlayerCache cache;
    // The static initialiser registers the hook once, however often Cache is called.
    [[maybe_unused]] static const bool hooked = [] {
        engine::Engine::AddHook(
            engine::Phase::Reset, 0, [] { cache = PlayerCache{}; }, "player look-up");
        return true;
    }();
    return cache;
}

}  // namespace

engine::SceneObject* PlayerInPlay() {
    PlayerCache& c = Cache();
    if (c.frame == engine::Time::frameCount) {
        engine::SceneObject* o = c.player.get();
        if (!o) {
            // An empty id means the search found nobody; a set id whose object has gone leads to a
            // new search.
            if (c.player.id() == engine::InstanceId{}) return nullptr;  // none this frame
        } else if (o->activeInHierarchy() && !o->destroyPending() && o->CompareTag("Player")) {
            return o;
        }
    }
    c.frame = engine::Time::frameCount;
    engine::SceneObject* found = engine::FindWithTag("Player");
    c.player = found;
    return found;
}

}  // namespace game
