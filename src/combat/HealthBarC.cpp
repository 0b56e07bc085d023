/*
 * Paints a status panel in immediate mode from the player's StatusC. Awake and Start find the
 * player if none is assigned; OnGUI then reads the current values at each redraw and turns them
 * into bar widths in pixels, so no copy of the stats is kept here.
 */
#include "combat/HealthBarC.h"

#include <sstream>

#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"

namespace game {

void HealthBarC::Reflect(engine::TypeInfo<HealthBarC>& t) {
    t.field("maxHpBar", &HealthBarC::maxHpBar)
        .field("hpBar", &HealthBarC::hpBar)
        .field("mpBar", &HealthBarC::mpBar)
        .field("expBar", &HealthBarC::expBar)
        .field("maxHpBarPosition", &HealthBarC::maxHpBarPosition)
        .field("hpBarPosition", &HealthBarC::hpBarPosition)
        .field("mpBarPosition", &HealthBarC::mpBarPosition)
        .field("expBarPosition", &HealthBarC::expBarPosition)
        .field("levelPosition", &HealthBarC::levelPosition)
        .field("maxHpBarWidth", &HealthBarC::maxHpBarWidth)
        .field("maxHpBarHeigh", &HealthBarC::maxHpBarHeigh)
        .field("barHeight", &HealthBarC::barHeight)
        .field("expBarHeight", &HealthBarC::expBarHeight)
        .field("textStyle", &HealthBarC::textStyle)
        .field("hpTextStyle", &HealthBarC::hpTextStyle)
        .field("barMultiply", &HealthBarC::barMultiply)
        .field("player", &HealthBarC::player)
        .field("hptext", &HealthBarC::hptext);
}

namespace {

// Gives 0 to 100 for values within the maximum: 50 of 200 is 25. A maximum of zero or less yields
// 0 instead of a division by zero. There is no upper clamp, so a value over its maximum draws a
// longer bar.
float Percent(float v, int max) {
    return max > 0 ? v * 100.f / static_cast<float>(max) : 0.f;
}

// Mana is fractional and shows its fraction; whole numbers show none.
std::string Number(float v) {
    // Stream formatting drops trailing zeros, which std::to_string would keep: 40 prints as "40"
    // and 12.5 as "12.5".
    std::ostringstream out;
    out << v;
    return out.str();
}

}  // namespace

void HealthBarC::Awake() {
    // Replaces the serialized width with that of a full bar: 1.6 pixels per percent gives 160.
    hptext = barMultiply * 100.f;
    if (!player.get()) player = engine::FindWithTag("Player");
}

void HealthBarC::Start() {
    // At creation the player may not be tagged yet (a level start untags it); look again.
    if (!player.get()) player = engine::FindWithTag("Player");
}

void HealthBarC::OnGUI() {
    const engine::SceneObject* p = player.get();
    const StatusC* s = p ? p->GetComponent<StatusC>() : nullptr;
    // Without a player or its StatusC the whole panel stays undrawn, frame included.
    if (!s) return;
    using engine::GUI;
    const auto bh = static_cast<float>(barHeight);
    // The frame is drawn first because later draws cover earlier ones; the bars and texts must
    // come after it.
    GUI::DrawTexture({maxHpBarPosition.x, maxHpBarPosition.y, static_cast<float>(maxHpBarWidth),
                      static_cast<float>(maxHpBarHeigh)},
                     maxHpBar);
    // Health 150 of 200 is 75 percent, which at 1.6 pixels per percent is 120 pixels wide.
    GUI::DrawTexture({hpBarPosition.x, hpBarPosition.y,
                      barMultiply * Percent(static_cast<float>(s->health), s->maxHealth), bh},
                     hpBar);
    GUI::DrawTexture({mpBarPosition.x, mpBarPosition.y, Percent(s->mana, s->maxMana) * barMultiply, bh},
                     mpBar);
    GUI::DrawTexture(
        {expBarPosition.x, expBarPosition.y, barMultiply * Percent(static_cast<float>(s->exp), s->maxExp),
         static_cast<float>(expBarHeight)},
        expBar);
    GUI::Label({levelPosition.x, levelPosition.y, 50.f, 50.f}, std::to_string(s->level), textStyle);
    // The text box keeps the full-bar width, so it does not shrink with the health bar beneath it.
    GUI::Label({hpBarPosition.x, hpBarPosition.y, hptext, bh},
               std::to_string(s->health) + "/" + std::to_string(s->maxHealth), hpTextStyle);
    GUI::Label({mpBarPosition.x, mpBarPosition.y, hptext, bh},
               Number(s->mana) + "/" + std::to_string(s->maxMana), hpTextStyle);
}

ENGINE_COMPONENT(HealthBarC);

}  // namespace game
