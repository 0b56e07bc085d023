/*
 * Toggles an attack controller between normal and raycast aiming and sets the follow camera to
 * match. Update calls SwitchMode on a key press, and Reflect also offers it as an operation by
 * name. The current mode is kept in the controller's aimingType, not here, so a toggle starts from
 * whatever was last set there.
 */
#include "combat/SwitchAimModeC.h"

#include "combat/ARPGcameraC.h"
#include "combat/AttackTriggerC.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/input/Input.h"

namespace game {

void SwitchAimModeC::Reflect(engine::TypeInfo<SwitchAimModeC>& t) {
    t.field("targetHeightNormal", &SwitchAimModeC::targetHeightNormal)
        .field("targetHeightRayCast", &SwitchAimModeC::targetHeightRayCast)
        .op("SwitchMode", &SwitchAimModeC::SwitchMode);
}

void SwitchAimModeC::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::P)) SwitchMode();
}

void SwitchAimModeC::SwitchMode() {
    // It may sit on the animal or on its camera.
    AttackTriggerC* attack = GetComponent<AttackTriggerC>();
    if (!attack)
        if (auto* player = engine::FindWithTag("Player")) attack = player->GetComponent<AttackTriggerC>();
    if (!attack) {
        engine::Log::Warning("SwitchAimModeC on \"" + gameObject()->name +
                             "\": no attack controller to switch");
        return;
    }
    ARPGcameraC* cam = nullptr;
    // The controller's own camera comes first; the component beside this one is the fallback.
    if (auto* m = attack->Maincam.get()) cam = m->gameObject()->GetComponent<ARPGcameraC>();
    if (!cam) cam = GetComponent<ARPGcameraC>();

    if (attack->aimingType == AimType::Raycast) {
        attack->aimingType = AimType::Normal;
        if (cam) {
            cam->target = attack->transform();
            cam->targetHeight = targetHeightNormal;
            cam->lockOn = false;
        }
    } else {
        attack->aimingType = AimType::Raycast;
        if (cam) {
            // Without a zoom point the camera keeps its target, but height and lock still change.
            if (auto* zoom = attack->cameraZoomPoint.get()) cam->target = zoom;
            cam->targetHeight = targetHeightRayCast;
            cam->lockOn = true;
        }
    }
}

ENGINE_COMPONENT(SwitchAimModeC);

}  // namespace game
