/*
 * Turns the day count, the hour and the run's seed into a season and a spell of weather, then into
 * light, sky, land and falling particles. Choose picks the targets and eases the current amounts
 * towards them; Apply writes the result out. Start snaps the amounts into place, and LateUpdate
 * runs the pair from then on. Apply begins each time from the DayCycle's look for the hour and the
 * sky's remembered fog, so its changes never pile up.
 */
#include "scene/Weather.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "creatures/SpawnSystem.h"
#include "platform/core/Log.h"
#include "platform/core/Random.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/ParticleEffect.h"
#include "platform/render/SeasonLook.h"
#include "platform/render/Senses.h"
#include "platform/render/Skybox.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Camera.h"
#include "platform/ui/Quality.h"
#include "platform/ui/Text.h"
#include "scene/DayCycle.h"

namespace game {

using engine::SavedProgress;

namespace {

// These four tables, and the rows and columns of kChances, are indexed by the enum values, so
// their order must follow Season and Kind.
constexpr const char* kSeasonNames[] = {"Summer", "Autumn", "Winter", "Spring"};
constexpr const char* kKindNames[] = {"Clear", "Rain", "Fog", "Snow"};
constexpr const char* kSeasonTerms[] = {"Season_Summer", "Season_Autumn", "Season_Winter", "Season_Spring"};
constexpr const char* kKindTerms[] = {"Weather_Clear", "Weather_Rain", "Weather_Fog", "Weather_Snow"};
// The chance of each weather (Clear, Rain, Fog, Snow) by season.
constexpr std::array<std::array<float, 4>, 4> kChances = {{
    {0.65f, 0.25f, 0.10f, 0.f},  // summer
    {0.40f, 0.35f, 0.25f, 0.f},  // autumn
    {0.40f, 0.f, 0.15f, 0.45f},  // winter
    {0.50f, 0.38f, 0.12f, 0.f},  // spring
}};
// Fog at its thickest: still farther than any animal notices the player, so no sense of the
// game is cut short by it.
constexpr float kFogStart = 10.f, kFogEnd = 120.f;

// The SplitMix64 step: neighbouring inputs come out unrelated, so consecutive spells do not
// resemble each other. The unsigned overflow is intended wraparound.
std::uint64_t Mix(std::uint64_t x) {
    x += 0x9E3779B97F4A7C15ull;
    x = (x ^ (x >> 30)) * 0xBF58476D1CE4E5B9ull;
    x = (x ^ (x >> 27)) * 0x94D049BB133111EBull;
    return x ^ (x >> 31);
}

// Stops exactly at the target from either side, so the amounts can be compared with 0 and 1. The
// step must not be negative.
float Toward(float now, float target, float step) {
    return target > now ? std::min(target, now + step) : std::max(target, now - step);
}

// The weights add up to 1, so a colour that is already grey is unchanged.
glm::vec3 Grey(glm::vec3 c) {
    return glm::vec3(glm::dot(c, glm::vec3(0.3f, 0.59f, 0.11f)));
}

}  // namespace

void Weather::Reflect(engine::TypeInfo<Weather>& t) {
    t.field("dayCycle", &Weather::dayCycle)
        .field("sun", &Weather::sun)
        .field("sky", &Weather::sky)
        .field("look", &Weather::look)
        .field("rain", &Weather::rain)
        .field("snow", &Weather::snow)
        .field("label", &Weather::label)
        .field("daysPerSeason", &Weather::daysPerSeason)
        .field("hoursPerSpell", &Weather::hoursPerSpell)
        .field("changeSeconds", &Weather::changeSeconds)
        .field("rainRate", &Weather::rainRate)
        .field("snowRate", &Weather::snowRate);
}

ENGINE_COMPONENT(Weather);

Weather::Season Weather::SeasonOn(int day, int daysPerSeason) {
    const int per = std::max(1, daysPerSeason);
    // With 3 days a season, day 7 gives 7 / 3 = 2, Winter, and day 12 wraps round to Summer. The
    // added 4 keeps a negative day inside the table.
    const int inYear = ((day / per) % 4 + 4) % 4;
    return static_cast<Season>(inYear);
}

Weather::Kind Weather::KindFor(std::uint64_t seed, long spell, Season season) {
    const std::uint64_t h = Mix(Mix(seed) ^ static_cast<std::uint64_t>(spell));
    // The top 24 bits fit a float exactly, so u stays below 1. In autumn a u of 0.7 passes Clear's
    // 0.40 and falls under 0.75, which gives Rain.
    const float u = static_cast<float>(h >> 40) / static_cast<float>(1ull << 24);  // [0, 1)
    const auto& chances = kChances[static_cast<std::size_t>(season)];
    float sum = 0.f;
    for (std::size_t k = 0; k < chances.size(); ++k) {
        sum += chances[k];
        if (u < sum) return static_cast<Kind>(k);
    }
    // Reached only if rounding leaves the sum of the chances a hair below u.
    return Kind::Clear;
}

const char* Weather::SeasonName(Season s) {
    return kSeasonNames[static_cast<int>(s)];
}

const char* Weather::KindName(Kind k) {
    return kKindNames[static_cast<int>(k)];
}

int Weather::yearDay() const {
    const DayCycle* d = dayCycle.get();
    return startDay_ + (d ? d->day() : 0);
}

float Weather::windiness() const noexcept {
    // Full rain gives 0.6, or 0.85 in autumn; the clamp holds the sum while rain and snow overlap.
    return std::clamp(0.6f * rain_ + 0.8f * snowing_ + (season_ == Season::Autumn ? 0.25f : 0.f), 0.f, 1.f);
}

void Weather::Start() {
    if (!dayCycle.get()) dayCycle = engine::FindObjectOfType<DayCycle>();
    startDay_ = std::max(0, SavedProgress::GetInt(kDayKey, 0));
    // A slot with no saved hour keeps the DayCycle's own, and so does one whose saved hour is not
    // a number or lies outside the day.
    if (DayCycle* d = dayCycle.get(); d && SavedProgress::HasKey(kHourKey)) {
        const float hour = SavedProgress::GetFloat(kHourKey, d->hour);
        if (std::isfinite(hour) && hour >= 0.f && hour < 24.f) d->hour = hour;
    }
    // Must come before Apply, which overwrites these two distances; read later, they would already
    // hold the weather's fog.
    if (const engine::Skybox* s = sky.get()) {
        fogStart_ = s->fogStart;
        fogEnd_ = s->fogEnd;
    }
    started_ = true;
    Choose(true);
    Apply();
}

void Weather::Choose(bool atOnce) {
    const int day = yearDay();
    // The day and the quarter hour are stored only when they change, not every frame.
    if (day != savedDay_) {
        SavedProgress::SetInt(kDayKey, day);
        savedDay_ = day;
    }
    const Season season = SeasonOn(day, daysPerSeason);
    const DayCycle* d = dayCycle.get();
    if (d) {
        // Rounds down: 13.6 is saved as 13.5, and 23.99 as 23.75, which stays within the range
        // Start accepts.
        const int quarter = static_cast<int>(d->hour * 4.f);
        if (quarter != savedQuarter_) {
            SavedProgress::SetFloat(kHourKey, static_cast<float>(quarter) / 4.f);
            savedQuarter_ = quarter;
        }
    }
    // Hours counted through the whole year, so a spell can run past midnight: day 2 at 15:00 is
    // hour 63, and with 6-hour spells that is spell 10. The floor of 0.25 avoids dividing by zero.
    const double hours = static_cast<double>(day) * 24.0 + (d ? d->hour : 12.f);
    const long spell =
        static_cast<long>(std::floor(hours / std::max(0.25, static_cast<double>(hoursPerSpell))));
    const Kind kind = KindFor(engine::Random::Seed(), spell, season);
    if (season != season_ || atOnce) {
        // The herds keep to their summer or winter grounds.
        for (SpawnSystem* zone : engine::FindObjectsOfType<SpawnSystem>(true))
            zone->season = static_cast<int>(season);
    }
    // The members start as Summer and Clear, so atOnce is needed to log and label a level that
    // opens in just that weather. Show reads both members, hence they are set first.
    const bool changed = kind != kind_ || season != season_ || atOnce;
    season_ = season;
    kind_ = kind;
    if (changed) {
        engine::Log::Info(std::string("Weather: day ") + std::to_string(day) + ", " + SeasonName(season) +
                          ", " + KindName(kind));
        Show();
    }

    // Rain and snow bring a light haze of 0.3. In spring the ground stays at least 0.6 wet for as
    // long as snow cover remains to melt.
    const float rainT = kind == Kind::Rain ? 1.f : 0.f;
    const float snowT = kind == Kind::Snow ? 1.f : 0.f;
    const float fogT = kind == Kind::Fog ? 1.f : 0.3f * (rainT + snowT);
    const float coverT = season == Season::Winter ? 1.f : 0.f;
    const float autumnT = season == Season::Autumn ? 1.f : 0.f;
    const float wetT = std::max(rainT, season == Season::Spring && cover_ > 0.f ? 0.6f : 0.f);
    if (atOnce) {
        rain_ = rainT, snowing_ = snowT, fog_ = fogT, cover_ = coverT, autumn_ = autumnT, wet_ = wetT;
        return;
    }
    const float dt = engine::Time::deltaTime;
    // A change time of zero or less makes the step 1, a full change in one frame.
    const float step = changeSeconds > 0.f ? dt / changeSeconds : 1.f;
    rain_ = Toward(rain_, rainT, step);
    snowing_ = Toward(snowing_, snowT, step);
    fog_ = Toward(fog_, fogT, step);
    // The land changes more slowly than the sky: snow settles, then melts over longer still.
    cover_ = Toward(cover_, coverT, step * (coverT > cover_ ? 0.4f : 0.15f));
    // At 25 seconds a change, autumn colours take 125 seconds to turn and the ground 100 to dry;
    // snow cover needs about 63 to settle and 167 to melt.
    autumn_ = Toward(autumn_, autumnT, step * 0.2f);
    wet_ = Toward(wet_, wetT, step * (wetT > wet_ ? 1.f : 0.25f));
}

void Weather::Show() {
    shownLanguage_ = engine::Localization::CurrentLanguage();
    if (engine::Text* t = label.get())
        t->text = engine::Localization::Get(kSeasonTerms[static_cast<int>(season_)]) + "  ·  " +
                  engine::Localization::Get(kKindTerms[static_cast<int>(kind_)]);
}

void Weather::LateUpdate() {
    if (!started_) return;
    // With game time stopped nothing is chosen or eased, but Apply still runs, so the fog follows
    // the senses view and the particles follow the quality setting.
    if (engine::Time::deltaTime > 0.f) Choose(false);
    if (label.get() && engine::Localization::CurrentLanguage() != shownLanguage_) Show();
    Apply();
}

void Weather::Apply() {
    const DayCycle* d = dayCycle.get();
    const DayLook t = DayCycle::LookAt(d ? d->hour : 12.f);
    // Overcast drives the greying, gloom the dimming. Full rain brings 0.3 of fog, so overcast
    // reaches 1 and gloom is 0.5 + 0.105 = 0.605, leaving the sun about 40% of its strength.
    const float overcast = std::clamp(rain_ + fog_ + snowing_, 0.f, 1.f);
    const float gloom = std::clamp(0.5f * rain_ + 0.35f * fog_ + 0.3f * snowing_, 0.f, 0.7f);
    if (engine::Light* l = sun.get()) {
        l->color = glm::mix(t.light, Grey(t.light), 0.6f * overcast);
        l->intensity = t.intensity * (1.f - gloom);
        l->ambientSky = glm::mix(t.ambientSky, Grey(t.ambientSky), 0.5f * overcast) * (1.f - 0.3f * gloom);
        l->ambientGround = t.ambientGround * (1.f - 0.3f * gloom);
        // Taken from the intensity already dimmed above, so shadows soften under cloud.
        l->shadowStrength = std::clamp(0.55f * l->intensity, 0.15f, 0.6f);
    }
    // The senses see through the fog: it thins while they are on.
    const float fog = fog_ * (1.f - 0.8f * std::clamp(engine::Senses::amount, 0.f, 1.f));
    if (engine::Skybox* s = sky.get()) {
        s->zenithColor = glm::mix(t.zenith, Grey(t.horizon) * 0.85f, 0.85f * overcast);
        s->horizonColor = glm::mix(t.horizon, Grey(t.horizon), 0.8f * overcast);
        s->sunSize = t.sunSize * (1.f - overcast);
        // The min keeps the weather from pushing fog farther out than the scene's own. From a
        // start of 60, full fog brings it to 10; with the senses fully on only a fifth of that
        // applies, giving 50.
        s->fogStart = glm::mix(fogStart_, std::min(kFogStart, fogStart_), fog);
        s->fogEnd = glm::mix(fogEnd_, std::min(kFogEnd, fogEnd_), fog);
    }
    if (engine::SeasonLook* l = look.get()) {
        l->snow = cover_;
        l->autumn = autumn_;
        l->wetness = wet_;
    }
    // Fewer drops and flakes at a lower quality; the weather itself is the same.
    const float detail = std::clamp(engine::Quality::Preset().weatherDetail, 0.f, 1.f);
    auto steer = [&](engine::ParticleEffect* p, float rate, float lifetime) {
        if (!p) return;
        p->rate = rate * detail;
        // Room for all the particles alive at once: 900 a second living 2 seconds need 1800. At
        // least 1 is kept even when the rate is zero.
        p->maxParticles = std::max(1, static_cast<int>(std::ceil(rate * detail * lifetime)));
        // Play and Stop are called only when the state has to change, not on every frame.
        if (p->rate > 0.5f && !p->emitting()) p->Play();
        if (p->rate <= 0.5f && p->emitting()) p->Stop();
    };
    steer(rain.get(), rainRate * rain_, rain.get() ? rain->lifetimeMax : 0.f);
    steer(snow.get(), snowRate * snowing_, snow.get() ? snow->lifetimeMax : 0.f);
    PlaceEffects();
}

void Weather::PlaceEffects() {
    const engine::Camera* cam = engine::Camera::main();
    if (!cam) return;
    const engine::Transform* eye = cam->transform();
    glm::vec3 ahead = eye->forward();
    ahead.y = 0.f;
    // Looking straight up or down leaves almost no level direction, and normalising that would
    // divide by nearly zero; the effects then sit right overhead.
    if (glm::dot(ahead, ahead) > 1e-6f) ahead = glm::normalize(ahead);
    // Above and a little ahead of the eye, where the falling drops are seen.
    const glm::vec3 at = eye->position() + glm::vec3(0.f, 9.f, 0.f) + ahead * 7.f;
    // Idle effects are moved too, so the first drops of a new spell already fall around the
    // camera.
    for (engine::ParticleEffect* p : {rain.get(), snow.get()})
        if (p) p->transform()->SetPosition(at);
}

}  // namespace game
