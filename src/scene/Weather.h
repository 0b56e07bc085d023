#pragma once
// The year and its weather, on top of the DayCycle: a season every few in-game days (summer,
// autumn, winter, spring), and spells of weather a few hours long (clear, rain, fog, snow) drawn
// from the run's seed, the day and the hour, so the same seed always brings the same sky. It
// darkens and greys the light and the sky, pulls the fog in, lets rain or snow fall around the
// camera, and lays snow, autumn colours and wet ground on the land (a SeasonLook). The herds
// follow the seasons: each spawn zone is told the season (SpawnSystem::seasonWeights). The
// senses view sees through the fog. The days lived and the time of day are saved with the slot
// ("WorldDay", "WorldHour"): the next level starts where this one stopped, so the year turns.
#include <cstdint>
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Light;
class ParticleEffect;
class SeasonLook;
class Skybox;
class Text;
}  // namespace engine

namespace game {

class DayCycle;

class Weather : public engine::Behaviour {
  public:
    enum class Season { Summer, Autumn, Winter, Spring };
    enum class Kind { Clear, Rain, Fog, Snow };
    static constexpr const char* kDayKey = "WorldDay";
    static constexpr const char* kHourKey = "WorldHour";  // the time of day, so a level goes on from it

    engine::Ref<DayCycle> dayCycle;  // found in the scene when unset
    engine::Ref<engine::Light> sun;
    engine::Ref<engine::Skybox> sky;
    engine::Ref<engine::SeasonLook> look;
    engine::Ref<engine::ParticleEffect> rain, snow;  // kept around the camera
    engine::Ref<engine::Text> label;                 // "Summer · Rain", when set
    int daysPerSeason = 3;                           // a year is four times this many in-game days
    float hoursPerSpell = 6.f;                       // the weather may change this often (in-game hours)
    float changeSeconds = 25.f;                      // game seconds a new spell takes to set in
    float rainRate = 900.f;                          // drops a second in full rain, at the highest quality
    float snowRate = 260.f;                          // flakes a second

    [[nodiscard]] static Season SeasonOn(int day, int daysPerSeason);
    // The spell's weather: only from the seed, the spell's number and the season.
    [[nodiscard]] static Kind KindFor(std::uint64_t seed, long spell, Season season);
    [[nodiscard]] static const char* SeasonName(Season s);  // "Summer" ..
    [[nodiscard]] static const char* KindName(Kind k);      // "Clear" ..

    [[nodiscard]] int yearDay() const;  // days lived in this slot's world, this one included
    [[nodiscard]] Season season() const { return season_; }
    [[nodiscard]] Kind kind() const { return kind_; }
    [[nodiscard]] const char* seasonName() const { return SeasonName(season_); }
    [[nodiscard]] const char* kindName() const { return KindName(kind_); }
    // How much of each weather is in the air now (0..1, fading between spells).
    [[nodiscard]] float rainAmount() const noexcept { return rain_; }
    [[nodiscard]] float fogAmount() const noexcept { return fog_; }
    [[nodiscard]] float snowAmount() const noexcept { return snowing_; }
    // 0 calm .. 1 storm, for the wind's sound.
    [[nodiscard]] float windiness() const noexcept;

    void Start() override;
    void LateUpdate() override;

    static void Reflect(engine::TypeInfo<Weather>& t);

  private:
    void Choose(bool atOnce);
    void Apply();
    void PlaceEffects();
    void Show();

    int startDay_ = 0;  // WorldDay when the level started
    int savedDay_ = -1;
    int savedQuarter_ = -1;  // the quarter hour last saved
    Season season_ = Season::Summer;
    Kind kind_ = Kind::Clear;
    float rain_ = 0.f, fog_ = 0.f, snowing_ = 0.f;  // fading towards the spell's
    float cover_ = 0.f, autumn_ = 0.f, wet_ = 0.f;  // on the land
    float fogStart_ = 60.f, fogEnd_ = 260.f;        // the sky's own, without weather
    bool started_ = false;
    std::string shownLanguage_;  // the label's; it is written again when the language changes
};

}  // namespace game
