#include "combat/HealthBarCanvasC.h"

#include <string>

#include "combat/StatusC.h"
#include "feeding/PlayerStatus.h"
#include "platform/core/Reflect.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"
#include "quest/QuestManager.h"

namespace game {

void HealthBarCanvasC::Reflect(engine::TypeInfo<HealthBarCanvasC>& t) {
    t.field("hpBar", &HealthBarCanvasC::hpBar)
        .field("expBar", &HealthBarCanvasC::expBar)
        .field("hpText", &HealthBarCanvasC::hpText)
        .field("expText", &HealthBarCanvasC::expText)
        .field("LevelNo", &HealthBarCanvasC::LevelNo)
        .field("player", &HealthBarCanvasC::player)
        .field("stat", &HealthBarCanvasC::stat)
        .field("Level", &HealthBarCanvasC::Level)
        .op("UpdateExp", &HealthBarCanvasC::UpdateExp);
}

void HealthBarCanvasC::Start() {
    if (!player.get()) player = gameObject();
    if (auto* p = player.get()) stat = p->GetComponent<StatusC>();
    if (auto* t = LevelNo.get()) {
        if (auto* parent = t->transform()->parent()) parent->gameObject()->SetActive(true);
    }
    auto* qm = QuestManager::ins.get();
    if (auto* bar = expBar.get(); bar && qm && qm->C_Player == 0) {
        if (auto* parent = bar->transform()->parent()) parent->gameObject()->SetActive(true);
    }
    // The saved stats reach the player here, once every object of the level exists.
    if (auto* ps = PlayerStatus::ins.get())
        ps->setStatus(false);
    else
        UpdateExp();
}

void HealthBarCanvasC::UpdateExp() {
    auto* s = stat.get();
    if (!s) return;
    Level = s->level;
    if (auto* t = LevelNo.get()) t->text = std::to_string(Level);
    if (auto* bar = expBar.get())
        bar->SetFillAmount(s->maxExp != 0 ? static_cast<float>(s->exp) / s->maxExp : 0.f);
    if (auto* t = expText.get()) t->text = std::to_string(s->exp) + "/" + std::to_string(s->maxExp);
}

ENGINE_COMPONENT(HealthBarCanvasC);

}  // namespace game
