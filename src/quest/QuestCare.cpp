// The care button: the kid care screen opens only in the care quests.
#include "feeding/GamePlay.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SceneObject;
using engine::SetActive;

// val true opens the care screen and false closes it. Only opening depends on the quest; closing
// goes straight to the switch below.
void QuestManager::OpenCloseCare(bool val) {
    if (val && currentQuest != 5 && currentQuest != 15) {
        auto* btn = CareBtn.get();
        if (!btn) return;
        // Quest 3 puts "12" in the bubble and quest 9 puts "25"; from quest 16 on the button is
        // disabled instead.
        if (currentQuest >= 16) {
            btn->interactable = false;
            return;
        }
        const auto& kids = btn->transform()->children();
        SceneObject* bubble = kids.empty() ? nullptr : kids.front()->gameObject();
        // A bubble still on screen is left alone, so repeated taps do not start a second TextInfo
        // timer for it.
        if (!bubble || bubble->activeSelf()) return;
        const auto& inner = bubble->transform()->children();
        if (!inner.empty())
            if (auto* t = inner.front()->gameObject()->GetComponent<engine::Text>())
                t->text = currentQuest < 5 ? "12" : "25";
        bubble->SetActive(true);
        StartSequence(TextInfo(engine::Ref<SceneObject>(bubble), 1.5f));
        return;
    }
    // The map, player, game buttons and main camera take the opposite state to the care screen.
    const bool a = !val;
    SetActive(mapPnl, a);
    if (SceneObject* p = ControlledPlayer()) p->SetActive(a);
    if (auto* g = GameBtns.get())
        if (auto* parent = g->transform()->parent()) parent->gameObject()->SetActive(a);
    SetActive(MainCam, a);
    if (auto* gp = GamePlay::ins.get()) {
        SetActive(gp->EatBtn, false);
        SetActive(gp->DrinkBtn, false);
    }
    SetActive(CareSystem, val);
    SetActive(careCanvas, val);
}

}  // namespace game
