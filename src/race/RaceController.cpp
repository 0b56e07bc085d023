/*
 * Animates a race rival, sends it along its path and reports a lost race to the quest controller.
 * Start fills in missing references, StartRacing sets off the movement, and EndRace returns the
 * rival to idle and judges the result. All three follow useAnimator, which selects either the
 * animator or the clip player, so the reference of the other may stay empty.
 */
#include "race/RaceController.h"

#include "platform/anim/Animator.h"
#include "platform/anim/ClipPlayer.h"
#include "platform/core/Reflect.h"
#include "platform/services/PathFollower.h"
#include "quest/QuestManager.h"

namespace game {

void RaceController::Reflect(engine::TypeInfo<RaceController>& t) {
    using R = RaceController;
    t.field("mainModel", &R::mainModel)
        .field("anim", &R::anim)
        .field("anim2", &R::anim2)
        .field("useAnimator", &R::useAnimator)
        .field("UseFlying", &R::UseFlying)
        .field("runAnim", &R::runAnim)
        .field("idleAnim", &R::idleAnim)
        .op("StartRacing", &R::StartRacing)
        .op("EndRace", &R::EndRace);
}
ENGINE_COMPONENT(RaceController);

void RaceController::Start() {
    if (!mainModel.get()) mainModel = gameObject();
    if (useAnimator) {
        if (!anim.get()) anim = gameObject()->GetComponent<engine::Animator>();
        return;
    }
    if (!anim2.get()) {
        anim2 = gameObject()->GetComponent<engine::ClipPlayer>();
        if (auto* c = anim2.get(); c && !idleAnim.empty()) c->Play(idleAnim);
    }
}

void RaceController::StartRacing() {
    if (useAnimator) {
        if (auto* a = anim.get()) {
            // Both flags are written each time, so exactly one is true whichever was set before.
            a->SetBool("fly", UseFlying);
            a->SetBool("run", !UseFlying);
        }
    } else if (auto* c = anim2.get(); c && !runAnim.empty()) {
        c->CrossFade(runAnim, 0.4f);
    }
    if (auto* path = gameObject()->GetComponent<engine::PathFollower>()) path->StartPath();
}

void RaceController::EndRace() {
    if (useAnimator) {
        if (auto* a = anim.get()) {
            a->SetBool("fly", false);
            a->SetBool("run", false);
        }
    } else if (auto* c = anim2.get(); c && !idleAnim.empty()) {
        c->CrossFade(idleAnim, 1.f);
    }
    auto* qm = QuestManager::ins.get();
    if (!qm) return;
    auto* success = qm->SuccessPanel.get();
    // One touched check point is enough to avoid the loss, and a success panel already on screen
    // is not overridden by a late rival.
    if (qm->checkPoints <= 0 && !(success && success->activeInHierarchy())) qm->RaceLost();
}

}  // namespace game
