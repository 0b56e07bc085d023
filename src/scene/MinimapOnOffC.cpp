/*
 * Toggles the minimap camera's object, from the M key in Update or through the named operation.
 */
#include "scene/MinimapOnOffC.h"

#include "platform/core/Reflect.h"
#include "platform/input/Input.h"

namespace game {

void MinimapOnOffC::Reflect(engine::TypeInfo<MinimapOnOffC>& t) {
    t.field("minimapCam", &MinimapOnOffC::minimapCam).op("OnOffCamera", &MinimapOnOffC::OnOffCamera);
}

void MinimapOnOffC::Update() {
    if (engine::Input::GetKeyDown(engine::KeyCode::M) && minimapCam.get()) OnOffCamera();
}

void MinimapOnOffC::OnOffCamera() {
    // Checked again here because the operation can be called without going through Update.
    if (auto* c = minimapCam.get()) c->SetActive(!c->activeSelf());
}

ENGINE_COMPONENT(MinimapOnOffC);

}  // namespace game
