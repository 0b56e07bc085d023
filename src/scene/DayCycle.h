#pragma once
// The running day: game time moves the sun (the moon by night) across the sky and
// recolours the light, the ambient, the sky and the fog; morning turns to night over
// a few minutes, and the night into the next morning. Its text shows the time of day
// and its bar the daylight left. "NextTimeOfDay" (a button) jumps ahead to the next one.
#include <glm/glm.hpp>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Light;
class Skybox;
class Text;
class Image;
}  // namespace engine

namespace game {

// How the world looks at one hour of the day.
struct DayLook {
    float sunPitch = 0.f, sunYaw = 0.f;  // degrees; the light's euler angles
    glm::vec3 light{1.f};
    float intensity = 1.f;
    glm::vec3 ambientSky{0.f}, ambientGround{0.f};
    glm::vec3 zenith{0.f}, horizon{0.f};
    float sunSize = 1.f;   // 0 hides the disc
    float daylight = 0.f;  // 0..1 of the day's light left
};

class DayCycle : public engine::Behaviour {
  public:
    enum class Period { Morning, Noon, Evening, Night };

    engine::Ref<engine::Light> sun;
    engine::Ref<engine::Skybox> sky;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> daylightBar;
    float hour = 8.5f;            // 0..24, the time of day now
    float secondsPerHour = 20.f;  // game seconds per hour of the day: 8 minutes a day; 0 stops it
    // The clock is the save slot's: a level starts where the last one stopped (the days lived
    // and the time of day, saved every quarter hour), so the seasons turn and scent marks age
    // across levels and sessions. Off: every level starts at `hour` on day 0.
    bool saved = true;
    static constexpr const char* kDayKey = "WorldDay";
    static constexpr const char* kHourKey = "WorldHour";

    // The look at an hour (any value; it wraps at midnight), blended between the hours the
    // day is drawn at.
    [[nodiscard]] static DayLook LookAt(float hour);
    [[nodiscard]] static Period PeriodAt(float hour);
    [[nodiscard]] static const char* PeriodName(Period p);  // "Morning" ..
    [[nodiscard]] Period period() const { return PeriodAt(hour); }
    [[nodiscard]] int day() const noexcept { return day_; }  // mornings passed since the start
    // In-game hours since the start, counted from the first morning: grows with the clock and
    // never steps back (what ages scent marks and the cub's hunger).
    [[nodiscard]] double clock() const;
    // Puts the clock where a saved game left it.
    void SetClock(int day, float hourOfDay);
    // Writes the clock to the progress store now (it also saves itself every quarter hour).
    void SaveClock();

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void Update() override;
    // Moves the clock on by `hours` (wrapping at midnight) and shows it.
    void Advance(float hours);
    void NextTimeOfDay();
    [[nodiscard]] const char* phaseName() const { return PeriodName(period()); }
    // How much daylight there is now: 1 in full day, 0 at night (the ambience follows it).
    [[nodiscard]] float daylight() const { return DaylightAt(hour); }
    [[nodiscard]] static float DaylightAt(float hour);

    static void Reflect(engine::TypeInfo<DayCycle>& t);

  private:
    void Apply();
    int day_ = 0;
    int shownPeriod_ = -1;
    int savedQuarter_ = -1;  // day * 96 + quarter hour last saved
};

}  // namespace game
