/*
 * Rolls a level once in Start, writes the matching strength into the StatusC on the same object,
 * then lets Update ease the bar towards the health that is left. Start has to come first:
 * _maxHealth is 0 until it copies the raised maximum, and Update draws nothing on that.
 */
#include "combat/HealthBar1.h"

#include <string>

#include "combat/StatusC.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

void HealthBar1::Reflect(engine::TypeInfo<HealthBar1>& t) {
    t.field("LevelText", &HealthBar1::LevelText)
        .field("_healthSlider", &HealthBar1::_healthSlider)
        .field("_currentHealth", &HealthBar1::_currentHealth)
        .field("_maxHealth", &HealthBar1::_maxHealth)
        .field("MaxLevel", &HealthBar1::MaxLevel)
        .field("level", &HealthBar1::level);
}

void HealthBar1::Start() {
    // The top level is never drawn: 1..MaxLevel-1.
    level = MaxLevel > 1 ? engine::Random::Range(1, MaxLevel) : 1;
    if (auto* t = LevelText.get()) t->text = std::to_string(level);
    auto* s = status_.Get(gameObject());
    if (!s) return;
    s->level = level;
    // Added to the maximum already there: 50 at level 3 becomes 80.
    s->maxHealth += 10 * level;
    s->health = s->maxHealth;
    s->atk = level;
    _currentHealth = s->health;
    _maxHealth = static_cast<float>(s->maxHealth);
}

void HealthBar1::Update() {
    const auto* s = status_.Get(gameObject());
    if (!s || s->health >= s->maxHealth) return;
    _currentHealth = s->health;
    auto* bar = _healthSlider.get();
    if (!bar || _maxHealth <= 0.f) return;
    const float target = static_cast<float>(_currentHealth) / _maxHealth;
    // Share of the remaining gap closed per frame: a step of 0.02 gives 0.05.
    const float k = engine::Time::fixedDeltaTime * 2.5f;
    bar->SetFillAmount(bar->fillAmount() + (target - bar->fillAmount()) * k);
}

ENGINE_COMPONENT(HealthBar1);

}  // namespace game
