/*
 * GetHP records a hit and starts the display, Update ages it and reads the target's current
 * health, and OnGUI draws the frame, bar and name while show is set. The maximum is fixed at the
 * time of the hit, whereas the health is read again each frame, so the bar follows later damage.
 */
#include "combat/ShowEnemyHealthC.h"

#include "combat/StatusC.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/ui/Screen.h"

namespace game {

void ShowEnemyHealthC::Reflect(engine::TypeInfo<ShowEnemyHealthC>& t) {
    t.field("border", &ShowEnemyHealthC::border)
        .field("hpBar", &ShowEnemyHealthC::hpBar)
        .field("enemyName", &ShowEnemyHealthC::enemyName)
        .field("duration", &ShowEnemyHealthC::duration)
        .field("show", &ShowEnemyHealthC::show)
        .field("borderWidth", &ShowEnemyHealthC::borderWidth)
        .field("borderHeigh", &ShowEnemyHealthC::borderHeigh)
        .field("hpBarHeight", &ShowEnemyHealthC::hpBarHeight)
        .field("hpBarY", &ShowEnemyHealthC::hpBarY)
        .field("barMultiply", &ShowEnemyHealthC::barMultiply)
        .field("hpBarWidth", &ShowEnemyHealthC::hpBarWidth)
        .field("textStyle", &ShowEnemyHealthC::textStyle)
        .field("maxHp", &ShowEnemyHealthC::maxHp)
        .field("hp", &ShowEnemyHealthC::hp)
        .field("wait", &ShowEnemyHealthC::wait)
        .field("target", &ShowEnemyHealthC::target);
}

// The width of a full bar, 1.8 x 100 = 180 pixels by default. It is worked out once, so a later
// change to barMultiply does not reach the label.
void ShowEnemyHealthC::Start() {
    hpBarWidth = barMultiply * 100.f;
}

// A new hit replaces the previous target and restarts the timer, so repeated hits keep the display
// up. hp is left for the next Update to fill in.
void ShowEnemyHealthC::GetHP(int mhealth, engine::SceneObject* mon, std::string monName) {
    maxHp = mhealth;
    enemyName = std::move(monName);
    target = mon;
    wait = 0.f;
    show = true;
}

void ShowEnemyHealthC::Update() {
    if (!show) return;
    if (wait >= duration) {
        show = false;
        return;
    }
    wait += engine::Time::deltaTime;
    const engine::SceneObject* t = target.get();
    const StatusC* s = t ? t->GetComponent<StatusC>() : nullptr;
    // A target that is gone or has no StatusC counts as zero health, so the bar stays empty until
    // the time runs out.
    hp = s ? s->health : 0;
}

void ShowEnemyHealthC::OnGUI() {
    if (!show) return;
    const int cx = engine::Screen::width / 2;
    const float left = static_cast<float>(cx - borderWidth / 2);
    engine::GUI::DrawTexture({left, 30.f, static_cast<float>(borderWidth), static_cast<float>(borderHeigh)},
                             border);
    // An animal authored without health shows an empty bar rather than dividing by zero.
    const int percent = maxHp > 0 ? static_cast<int>(static_cast<long long>(hp) * 100 / maxHp) : 0;
    // With hp 45 of 60, percent is 75 and the bar is 135 pixels wide. The product is formed in
    // long long so that a large hp cannot overflow, and the division drops fractions: 1 of 150
    // shows no bar.
    engine::GUI::DrawTexture(
        {left, 30.f, barMultiply * static_cast<float>(percent), static_cast<float>(hpBarHeight)}, hpBar);
    // Drawn last so that the name lies over the bar.
    engine::GUI::Label(
        {static_cast<float>(cx) - hpBarWidth / 2.f, hpBarY, hpBarWidth, static_cast<float>(hpBarHeight)},
        enemyName, textStyle);
}

ENGINE_COMPONENT(ShowEnemyHealthC);

}  // namespace game
