/*
 * Runs the full-screen map from the keyboard and mouse: opening stops game time and frees the
 * pointer, steering works on real time, and closing puts the earlier time scale back. Update and
 * OpenCloseMap both read fullOpen from the map itself before they call Open or Close, so no second
 * open flag has to be kept in step. In Update a set minimapCam replaces all this with a plain show
 * and hide.
 */
#include "scene/MinimapOnOffC.h"

#include <algorithm>
#include <cmath>

#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Minimap.h"
#include "platform/ui/Button.h"
#include "quest/QuestManager.h"

namespace game {

namespace {
constexpr float kPanScreens = 0.8f;  // of the shown width per second, stick or keys full over
constexpr float kZoomPerSecond = 2.5f;
constexpr float kZoomPerNotch = 1.25f;

// A minimap on the same object wins over the main one; callers check the result for null.
engine::Minimap* MapOf(engine::SceneObject* o) {
    auto* map = o->GetComponent<engine::Minimap>();
    return map ? map : engine::Minimap::Main();
}

// Only where the pause key would work: in play, not over a panel, a cut scene or the end.
bool InPlay() {
    // A scene without a quest manager has no pause button to ask, so the map may open there.
    QuestManager* qm = QuestManager::ins.get();
    if (!qm) return true;
    const engine::Button* btn = qm->pauseBtn.get();
    return btn && btn->interactable && engine::IsActive(qm->GameBtns);
}
}  // namespace

void MinimapOnOffC::Reflect(engine::TypeInfo<MinimapOnOffC>& t) {
    t.field("minimapCam", &MinimapOnOffC::minimapCam)
        .op("OnOffCamera", &MinimapOnOffC::OnOffCamera)
        .op("OpenCloseMap", &MinimapOnOffC::OpenCloseMap);
}

void MinimapOnOffC::Update() {
    if (minimapCam.get()) {
        if (engine::Input::GetKeyDown(engine::KeyCode::M)) OnOffCamera();
        return;
    }
    engine::Minimap* map = MapOf(gameObject());
    if (!map) return;
    if (map->fullOpen) {
        if (engine::Input::GetKeyDown(engine::KeyCode::M) || engine::Input::GetKeyUp(engine::KeyCode::Escape))
            Close(*map);
        else
            Steer(*map);
    } else if (engine::Input::GetKeyDown(engine::KeyCode::M) && InPlay()) {
        Open(*map);
    }
}

void MinimapOnOffC::OpenCloseMap() {
    if (engine::Minimap* map = MapOf(gameObject())) {
        if (map->fullOpen)
            Close(*map);
        else if (InPlay())
            Open(*map);
    }
}

// Without this, disabling the component while the map is open would leave the time scale at 0,
// since Update would no longer run to close it.
void MinimapOnOffC::OnDisable() {
    if (engine::Minimap* map = MapOf(gameObject()); map && map->fullOpen) Close(*map);
}

void MinimapOnOffC::Open(engine::Minimap& map) {
    // Must be read before the scale is set to 0. Opening a map that is already open would store 0
    // here, and Close would then leave the level stopped.
    timeScaleBefore_ = engine::Time::timeScale;
    engine::Time::timeScale = 0.f;
    engine::Cursor::lockState = engine::CursorLockMode::None;
    engine::Cursor::visible = true;
    map.OpenFull();
}

void MinimapOnOffC::Close(engine::Minimap& map) {
    map.CloseFull();
    engine::Time::timeScale = timeScaleBefore_;
}

void MinimapOnOffC::Steer(engine::Minimap& map) {
    // Real time: the level stands still while the map is open.
    const float dt = std::min(engine::Time::unscaledDeltaTime, 0.1f);
    glm::vec2 lo, hi;
    if (!map.FullBounds(1.f, lo, hi)) return;
    const float span = hi.x - lo.x;
    const glm::vec2 move(engine::Input::GetAxisRaw("Horizontal"), engine::Input::GetAxisRaw("Vertical"));
    // With 200 units shown across, keys full over pan 160 units a second.
    map.PanFull(move * span * kPanScreens * dt);
    float zoom = 0.f;
    if (engine::Input::GetKey(engine::KeyCode::E) || engine::Input::GetKey(engine::KeyCode::Alpha3))
        zoom += 1.f;
    if (engine::Input::GetKey(engine::KeyCode::Q) || engine::Input::GetKey(engine::KeyCode::Alpha2))
        zoom -= 1.f;
    // A power of the elapsed time makes the zoom independent of frame rate: half a second held
    // gives 2.5^0.5, about 1.58 times. Opposite keys held together cancel out.
    if (zoom != 0.f) map.ZoomFull(std::pow(kZoomPerSecond, zoom * dt));
    const float wheel = engine::Input::mouseScrollDelta().y;
    if (wheel != 0.f) map.ZoomFull(std::pow(kZoomPerNotch, wheel));
    // Dragging takes the map with the pointer (a drag across the screen's height moves one span).
    if (engine::Input::GetMouseButton(0)) {
        const glm::vec2 d(engine::Input::GetAxisRaw("Mouse X"), engine::Input::GetAxisRaw("Mouse Y"));
        // Pointer movement is already an amount per frame, so dt is left out; 10 axis units move
        // the map a tenth of the span.
        map.PanFull(-d * span * 0.01f);
    }
}

void MinimapOnOffC::OnOffCamera() {
    if (auto* c = minimapCam.get()) c->SetActive(!c->activeSelf());
}

ENGINE_COMPONENT(MinimapOnOffC);

}  // namespace game
