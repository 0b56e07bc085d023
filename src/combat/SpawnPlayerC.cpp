/*
 * On Start a scene gets its player: one already tagged is moved to its named spawn point,
 * otherwise one is created from the template at this object's place. Both paths then write the
 * resulting position to saved progress. They differ in the camera: an existing player with its own
 * camera displaces the level's, while a created one is followed by the camera found in the scene.
 * The static onLoadGame skips the move to the spawn point once.
 */
#include "combat/SpawnPlayerC.h"

#include "combat/ARPGcameraC.h"
#include "combat/AttackTriggerC.h"
#include "combat/StatusC.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"
#include "platform/store/SavedProgress.h"

namespace game {

namespace {
// Being static, the flag would otherwise survive a Reset and suppress the next placement.
[[maybe_unused]] const bool kResetHook = [] {
    engine::Engine::AddHook(
        engine::Phase::Reset, 0, [] { SpawnPlayerC::onLoadGame = false; }, "SpawnPlayerC");
    return true;
}();

void SavePosition(const engine::SceneObject& p) {
    const glm::vec3 pos = p.transform()->position();
    engine::SavedProgress::SetFloat("PlayerX", pos.x);
    engine::SavedProgress::SetFloat("PlayerY", pos.y);
    engine::SavedProgress::SetFloat("PlayerZ", pos.z);
}
}  // namespace

void SpawnPlayerC::Reflect(engine::TypeInfo<SpawnPlayerC>& t) {
    t.field("player", &SpawnPlayerC::player).field("mainCam", &SpawnPlayerC::mainCam);
}

void SpawnPlayerC::Start() {
    if (auto* p = engine::FindWithTag("Player"))
        PlaceExisting(*p);
    else
        CreatePlayer();
}

void SpawnPlayerC::PlaceExisting(engine::SceneObject& p) {
    const StatusC* status = p.GetComponent<StatusC>();
    engine::SceneObject* point = nullptr;
    // An empty name means no spawn point is wanted, so there is neither a search nor a warning.
    if (status && !status->spawnPointName.empty())
        point = engine::Scene::Active().Find(status->spawnPointName);
    if (point && !onLoadGame) {
        // The whole hierarchy is moved, since the tagged object may be a child. In that case the
        // root lands on the point and the child keeps its offset from it.
        engine::Transform* root = p.transform()->root();
        root->SetPosition(point->transform()->position());
        root->SetRotation(point->transform()->rotation());
    } else if (status && !status->spawnPointName.empty() && !point) {
        engine::Log::Warning("SpawnPlayerC on \"" + gameObject()->name + "\": no spawn point \"" +
                             status->spawnPointName + "\"; the player stays where it is");
    }
    // Saved after the move, so progress holds the final position.
    SavePosition(p);
    // Cleared whether or not a spawn point was found, so one load affects one placement only.
    onLoadGame = false;

    // A player carried over from the last scene brings its own camera; the level's goes.
    const AttackTriggerC* attack = p.GetComponent<AttackTriggerC>();
    const engine::Transform* own = attack ? attack->Maincam.get() : nullptr;
    // Without a camera of its own the player needs the level's, so nothing is destroyed.
    if (!own) return;
    // The player's own camera may carry the same tag, so it is spared by comparing objects.
    for (engine::SceneObject* cam : engine::FindGameObjectsWithTag("MainCamera"))
        if (cam != own->gameObject()) engine::Destroy(cam);
}

void SpawnPlayerC::CreatePlayer() {
    const engine::SceneObject* templ = player.get();
    if (!templ) {
        engine::Log::Warning("SpawnPlayerC on \"" + gameObject()->name +
                             "\": no player here and no template to create one");
        return;
    }
    engine::SceneObject* p = engine::Instantiate(templ, transform()->position(), transform()->rotation());
    if (!p) return;
    if (auto* camObject = engine::FindWithTag("MainCamera")) {
        mainCam = camObject->transform();
        // The camera must be pointed at the new player here, because the object did not exist
        // until now.
        if (auto* follow = camObject->GetComponent<ARPGcameraC>()) follow->target = p->transform();
    }
    SavePosition(*p);
    // Only a newly created player locks and hides the pointer; PlaceExisting leaves it as it was.
    engine::Cursor::lockState = engine::CursorLockMode::Locked;
    engine::Cursor::visible = false;
}

ENGINE_COMPONENT(SpawnPlayerC);

}  // namespace game
