/*
 * Performs an action on a target object once a shared event variable has reached a threshold.
 * Start and Update lead to CheckCondition when checkFromStart or keepUpdate asks for it. The event
 * variables and freeze flags belong to the class, so all instances see the same values until the
 * reset hook restores them. With destroyWhenPass an instance acts once and removes itself;
 * otherwise it acts on each check that finds the condition met.
 */
#include "combat/GlobalConditionC.h"

#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

namespace {
// The lambda runs while the program's static objects are initialised, which registers the hook
// without any instance. The constant exists only to trigger that call.
[[maybe_unused]] const bool kResetHooked = [] {
    engine::Engine::AddHook(engine::Phase::Reset, 0, &GlobalConditionC::ResetGlobals, "GlobalConditionC");
    return true;
}();
}  // namespace

void GlobalConditionC::Reflect(engine::TypeInfo<GlobalConditionC>& t) {
    t.field("eventId", &GlobalConditionC::eventId)
        .field("conditionValue", &GlobalConditionC::conditionValue)
        .field("targetObject", &GlobalConditionC::targetObject)
        .field("eventAction", &GlobalConditionC::eventAction)
        .field("sendMsgTo", &GlobalConditionC::sendMsgTo)
        .field("keepUpdate", &GlobalConditionC::keepUpdate)
        .field("checkFromStart", &GlobalConditionC::checkFromStart)
        .field("destroyWhenPass", &GlobalConditionC::destroyWhenPass)
        .op("CheckCondition", &GlobalConditionC::CheckCondition)
        .classField("freezeAll", &GlobalConditionC::freezeAll)
        .classField("freezePlayer", &GlobalConditionC::freezePlayer)
        .classField("interacting", &GlobalConditionC::interacting)
        .classField("playerId", &GlobalConditionC::playerId);
}

// Static values outlive the instances that use them, so without this they would carry over into
// the state after a reset.
void GlobalConditionC::ResetGlobals() {
    eventVar.fill(0);
    freezeAll = false;
    freezePlayer = false;
    interacting = false;
    playerId = 0;
}

void GlobalConditionC::Start() {
    if (checkFromStart) CheckCondition();
}

void GlobalConditionC::Update() {
    if (keepUpdate) CheckCondition();
}

void GlobalConditionC::CheckCondition() {
    // Removal waits for the end of the frame; the same frame's Update must not act again.
    if (passed_) return;
    // Checked before the index is used: the cast below would turn a negative id into a huge one.
    if (eventId < 0 || eventId >= kEventCount) {
        engine::Log::Warning("GlobalConditionC on \"" + name() + "\": eventId " + std::to_string(eventId) +
                             " is not an event variable (0.." + std::to_string(kEventCount - 1) + ")");
        return;
    }
    // Passing means reaching or exceeding the value: a variable at 3 satisfies a conditionValue of
    // 1.
    if (eventVar[static_cast<std::size_t>(eventId)] < conditionValue) return;

    engine::SceneObject* target = targetObject.get();
    // A template is only ever cloned: switching it on or removing it would change every later clone.
    if (target && target->isAsset() && eventAction != EvAction::Spawn) {
        engine::Log::Warning("GlobalConditionC on \"" + name() + "\": target \"" + target->name +
                             "\" is a template; only Spawn can use it");
        target = nullptr;
    }
    switch (eventAction) {
        case EvAction::Spawn:
            if (target) {
                // The clone appears at this object's own position and rotation, so where this
                // component is placed decides where it spawns.
                engine::SceneObject* clone =
                    engine::Instantiate(target, transform()->position(), transform()->rotation());
                if (clone && !sendMsgTo.empty()) clone->SendMessage(sendMsgTo);
            }
            break;
        case EvAction::Enable:
            if (target) {
                target->SetActive(true);
                if (!sendMsgTo.empty()) target->SendMessage(sendMsgTo);
            }
            break;
        case EvAction::Delete:
            if (target) engine::Destroy(target);
            break;
        case EvAction::None:
            if (target && !sendMsgTo.empty()) target->SendMessage(sendMsgTo);
            break;
    }
    // Reached even if there was no usable target, so the condition is used up then as well.
    if (destroyWhenPass) {
        passed_ = true;
        engine::Destroy(gameObject());
    }
}

ENGINE_COMPONENT(GlobalConditionC);

}  // namespace game
