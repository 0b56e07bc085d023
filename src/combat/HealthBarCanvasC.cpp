/*
 * Copies the player's StatusC into the gauge panel by two routes. Update polls health and mana
 * each frame, while the level and experience change on screen only when UpdateExp is called. Start
 * picks the player and finds its StatusC first, because both routes read it through stat and do
 * nothing without it.
 */
#include "combat/HealthBarCanvasC.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "combat/PlayerNeeds.h"
#include "combat/QuestFlow.h"
#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

void HealthBarCanvasC::Reflect(engine::TypeInfo<HealthBarCanvasC>& t) {
    t.field("playerIcon", &HealthBarCanvasC::playerIcon)
        .field("hpBar", &HealthBarCanvasC::hpBar)
        .field("mpBar", &HealthBarCanvasC::mpBar)
        .field("expBar", &HealthBarCanvasC::expBar)
        .field("hpText", &HealthBarCanvasC::hpText)
        .field("mpText", &HealthBarCanvasC::mpText)
        .field("expText", &HealthBarCanvasC::expText)
        .field("LevelNo", &HealthBarCanvasC::LevelNo)
        .field("player", &HealthBarCanvasC::player)
        .field("stat", &HealthBarCanvasC::stat)
        .field("maxHp", &HealthBarCanvasC::maxHp)
        .field("hp", &HealthBarCanvasC::hp)
        .field("maxMp", &HealthBarCanvasC::maxMp)
        .field("Level", &HealthBarCanvasC::Level)
        .field("mp", &HealthBarCanvasC::mp)
        .op("UpdateExp", &HealthBarCanvasC::UpdateExp);
}

void HealthBarCanvasC::Start() {
    if (!player.get()) player = gameObject();
    if (auto* p = player.get()) stat = p->GetComponent<StatusC>();
    if (auto* icon = playerIcon.get()) icon->gameObject()->SetActive(true);
    if (auto* t = LevelNo.get()) {
        if (auto* parent = t->transform()->parent()) parent->gameObject()->SetActive(true);
    }
    auto* qm = QuestFlow::current.get();
    // The experience bar's parent is switched on only when a quest flow exists and its C_Player is
    // 0; otherwise it keeps the state it had.
    if (auto* bar = expBar.get(); bar && qm && qm->C_Player == 0) {
        if (auto* parent = bar->transform()->parent()) parent->gameObject()->SetActive(true);
    }
    // The saved stats reach the player here, once every object of the level exists.
    if (auto* ps = PlayerNeeds::current.get())
        ps->setStatus(false);
    else
        UpdateExp();
}

namespace {
// A maximum of 0 or less gives an empty bar instead of a division by zero.
float Ratio(float v, int max) {
    return max > 0 ? v / static_cast<float>(max) : 0.f;
}
}  // namespace

void HealthBarCanvasC::Update() {
    if (!player.get()) return;
    const StatusC* s = stat.get();
    if (!s) return;
    maxHp = s->maxHealth;
    hp = static_cast<float>(s->health);
    maxMp = s->maxMana;
    mp = s->mana;
    if (auto* bar = hpBar.get()) {
        const float target = Ratio(hp, maxHp);
        // Real time, so the glide keeps its pace while the game is slowed: a full second from full
        // to empty. The min and max below stop it at the target, so a fill of 0.50 heading for
        // 0.49 with a step of 0.016 lands on 0.49 and does not swing around it.
        const float step = engine::Time::unscaledDeltaTime;
        const float f = bar->fillAmount();
        if (f < target)
            bar->SetFillAmount(std::min(f + step, target));
        else if (f > target)
            bar->SetFillAmount(std::max(f - step, target));
    }
    if (auto* bar = mpBar.get()) bar->SetFillAmount(Ratio(mp, maxMp));
    if (auto* t = hpText.get()) t->text = std::to_string(s->health) + "/" + std::to_string(maxHp);
    // Mana is fractional, so the text cuts it down: 49.9 of 100 reads 49/100.
    if (auto* t = mpText.get())
        t->text = std::to_string(static_cast<long long>(std::trunc(mp))) + "/" + std::to_string(maxMp);
}

// Code that changes the level or experience must call this for the panel to follow.
void HealthBarCanvasC::UpdateExp() {
    auto* s = stat.get();
    if (!s) return;
    Level = s->level;
    if (auto* t = LevelNo.get()) t->text = std::to_string(Level);
    if (auto* bar = expBar.get()) bar->SetFillAmount(Ratio(static_cast<float>(s->exp), s->maxExp));
    if (auto* t = expText.get()) t->text = std::to_string(s->exp) + "/" + std::to_string(s->maxExp);
}

ENGINE_COMPONENT(HealthBarCanvasC);

}  // namespace game
