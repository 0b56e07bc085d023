// The level interface's commands.
#include "combat/AttackTriggerC.h"
#include "platform/core/SceneObject.h"
#include "platform/services/Localization.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

void QuestManager::MagicAttack(int id) {
    if (C_Player == 0) {
        engine::SceneObject* p = Player.empty() ? nullptr : Player[0].get();
        if (auto* attack = p ? p->GetComponent<AttackTriggerC>() : nullptr) attack->MagicAttack(id);
        return;
    }
    if (id != 0 && id != 1) return;
    engine::Button* btn = (id == 0 ? FireBallAttackBtn : EnergyBallAttackBtn).get();
    if (!btn || btn->transform()->childCount() == 0) return;
    engine::SceneObject* bubble = btn->transform()->GetChild(0)->gameObject();
    if (bubble->activeSelf()) return;
    bubble->SetActive(true);
    if (auto* t = bubble->GetComponent<engine::Text>()) t->text = engine::Localization::Get("NoPower");
    StartSequence(TextInfo(engine::Ref<engine::SceneObject>(bubble), 1.5f));
}

}  // namespace game
