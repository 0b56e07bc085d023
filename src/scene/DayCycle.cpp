/*
 * Keeps the in-game hour and a count of mornings, and repaints the world to match. Update turns
 * frame time into hours and hands them to Advance, which moves the clock, counts the mornings
 * passed and calls Apply; NextTimeOfDay and the den's rest go through Advance too, so a jump
 * counts its mornings like normal play. Apply asks LookAt for a blend of two table rows and writes
 * it to whichever of the light, sky, label and bar are set. The static functions depend only on
 * the hour they are given, so they can be asked about any time without moving the clock.
 */
#include "scene/DayCycle.h"

#include <algorithm>
#include <cmath>

#include "combat/GameEvents.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/Skybox.h"
#include "platform/services/Localization.h"
#include "platform/ui/Image.h"
#include "platform/ui/Text.h"

namespace game {

using engine::Image;
using engine::Light;
using engine::Log;
using engine::Skybox;
using engine::Text;
using engine::TypeInfo;

namespace {
// One row of the table below. Rows must stay sorted by hour and the first must be at 0, because
// LookAt searches backwards for the last row not later than the hour and falls back to row 0.
struct Key {
    float hour;
    DayLook look;
};
// The moon stands in for the sun by night (a dimmer, bluer light, a smaller disc). Around
// dusk and dawn the disc is hidden while the light swings between them.
const Key kKeys[] = {
    {0.f,
     {45.f,
      125.f,
      {0.45f, 0.55f, 0.8f},
      0.42f,
      {0.2f, 0.25f, 0.38f},
      {0.09f, 0.1f, 0.13f},
      {0.02f, 0.035f, 0.09f},
      {0.08f, 0.11f, 0.2f},
      0.6f,
      0.f}},
    {4.6f,
     {30.f,
      100.f,
      {0.45f, 0.55f, 0.8f},
      0.4f,
      {0.2f, 0.25f, 0.38f},
      {0.09f, 0.1f, 0.13f},
      {0.03f, 0.045f, 0.1f},
      {0.1f, 0.13f, 0.22f},
      0.6f,
      0.f}},
    {5.3f,
     {0.f,
      75.f,
      {0.55f, 0.5f, 0.62f},
      0.3f,
      {0.26f, 0.27f, 0.38f},
      {0.12f, 0.11f, 0.12f},
      {0.1f, 0.13f, 0.3f},
      {0.42f, 0.34f, 0.42f},
      0.f,
      0.f}},
    {6.3f,
     {5.f,
      80.f,
      {1.f, 0.62f, 0.42f},
      0.7f,
      {0.34f, 0.34f, 0.44f},
      {0.2f, 0.16f, 0.13f},
      {0.2f, 0.3f, 0.56f},
      {0.98f, 0.64f, 0.46f},
      1.f,
      0.98f}},
    {8.5f,
     {22.f,
      100.f,
      {1.f, 0.86f, 0.68f},
      1.f,
      {0.42f, 0.47f, 0.58f},
      {0.27f, 0.23f, 0.18f},
      {0.3f, 0.5f, 0.78f},
      {0.93f, 0.8f, 0.66f},
      1.f,
      0.82f}},
    {12.5f,
     {58.f,
      170.f,
      {1.f, 0.97f, 0.9f},
      1.1f,
      {0.45f, 0.52f, 0.62f},
      {0.28f, 0.25f, 0.2f},
      {0.26f, 0.47f, 0.78f},
      {0.72f, 0.83f, 0.92f},
      1.f,
      0.54f}},
    {16.5f,
     {32.f,
      235.f,
      {1.f, 0.9f, 0.76f},
      1.05f,
      {0.44f, 0.48f, 0.58f},
      {0.28f, 0.24f, 0.19f},
      {0.25f, 0.44f, 0.76f},
      {0.82f, 0.8f, 0.76f},
      1.f,
      0.25f}},
    {19.f,
     {10.f,
      262.f,
      {1.f, 0.62f, 0.38f},
      0.95f,
      {0.38f, 0.36f, 0.48f},
      {0.25f, 0.17f, 0.13f},
      {0.22f, 0.28f, 0.52f},
      {0.98f, 0.6f, 0.38f},
      1.f,
      0.07f}},
    {20.f,
     {1.f,
      270.f,
      {1.f, 0.45f, 0.3f},
      0.55f,
      {0.3f, 0.27f, 0.38f},
      {0.17f, 0.12f, 0.11f},
      {0.12f, 0.14f, 0.32f},
      {0.75f, 0.38f, 0.3f},
      1.f,
      0.f}},
    {20.8f,
     {12.f,
      200.f,
      {0.45f, 0.5f, 0.72f},
      0.3f,
      {0.22f, 0.24f, 0.36f},
      {0.1f, 0.1f, 0.12f},
      {0.05f, 0.07f, 0.17f},
      {0.22f, 0.2f, 0.3f},
      0.f,
      0.f}},
    {22.f,
     {45.f,
      150.f,
      {0.45f, 0.55f, 0.8f},
      0.42f,
      {0.2f, 0.25f, 0.38f},
      {0.09f, 0.1f, 0.13f},
      {0.02f, 0.035f, 0.09f},
      {0.08f, 0.11f, 0.2f},
      0.6f,
      0.f}},
};
constexpr int kKeyCount = static_cast<int>(sizeof kKeys / sizeof kKeys[0]);
// Where "NextTimeOfDay" jumps to, by period.
constexpr float kPeriodStart[] = {8.5f, 12.5f, 19.f, 0.f};
// Indexed by the Period value, like the tables on either side of it, so the order must follow the
// enum: Morning, Noon, Evening, Night.
constexpr const char* kPeriodNames[] = {"Morning", "Noon", "Evening", "Night"};
// Localisation keys for the label; the plain names above go to the log and to PeriodName.
constexpr const char* kPeriodTerms[] = {"DayMorning", "DayNoon", "DayEvening", "DayNight"};

// Brings any hour into 0 up to but not including 24: 25.5 gives 1.5 and -1 gives 23. Infinity and
// NaN become midnight.
float Wrap(float hour) {
    if (!std::isfinite(hour)) return 0.f;
    float h = std::fmod(hour, 24.f);
    if (h < 0.f) h += 24.f;
    // A tiny negative hour plus 24 can round to exactly 24 in a float, which would lie outside the
    // range, so it becomes 0.
    return h >= 24.f ? 0.f : h;
}

// Blends two angles the short way round: from 350 to 10 the difference of -340 becomes 20, so
// halfway is 360 and not 180. The result may leave 0..360, which does no harm to a rotation.
float LerpAngle(float a, float b, float t) {
    float d = std::fmod(b - a, 360.f);
    if (d > 180.f) d -= 360.f;
    if (d < -180.f) d += 360.f;
    return a + d * t;
}
}  // namespace

void DayCycle::Reflect(TypeInfo<DayCycle>& t) {
    t.field("sun", &DayCycle::sun)
        .field("sky", &DayCycle::sky)
        .field("label", &DayCycle::label)
        .field("daylightBar", &DayCycle::daylightBar)
        .field("hour", &DayCycle::hour)
        .field("secondsPerHour", &DayCycle::secondsPerHour)
        .op("NextTimeOfDay", &DayCycle::NextTimeOfDay);
}

ENGINE_COMPONENT(DayCycle);

DayLook DayCycle::LookAt(float hour) {
    const float h = Wrap(hour);
    // Ends on the last row at or before h. After 22:00 that is the final row, and its partner
    // wraps round to row 0.
    int i = kKeyCount - 1;
    while (i > 0 && kKeys[i].hour > h) --i;
    const Key& a = kKeys[i];
    const Key& b = kKeys[(i + 1) % kKeyCount];
    // The last row's span runs over midnight: from 22 to 0 it is 24 - 22 + 0 = 2 hours, so 23:00
    // gives t = 0.5 and a yaw halfway between 150 and 125, 137.5.
    const float span = i + 1 < kKeyCount ? b.hour - a.hour : 24.f - a.hour + b.hour;
    const float t = span > 0.f ? (h - a.hour) / span : 0.f;
    DayLook l;
    l.sunPitch = glm::mix(a.look.sunPitch, b.look.sunPitch, t);
    l.sunYaw = LerpAngle(a.look.sunYaw, b.look.sunYaw, t);
    l.light = glm::mix(a.look.light, b.look.light, t);
    l.intensity = glm::mix(a.look.intensity, b.look.intensity, t);
    l.ambientSky = glm::mix(a.look.ambientSky, b.look.ambientSky, t);
    l.ambientGround = glm::mix(a.look.ambientGround, b.look.ambientGround, t);
    l.zenith = glm::mix(a.look.zenith, b.look.zenith, t);
    l.horizon = glm::mix(a.look.horizon, b.look.horizon, t);
    l.sunSize = glm::mix(a.look.sunSize, b.look.sunSize, t);
    l.daylight = glm::mix(a.look.daylight, b.look.daylight, t);
    return l;
}

// Each period includes its first hour and excludes its last, so 11:00 is already Noon. Night is
// what remains, 21:00 to 5:00 across midnight.
DayCycle::Period DayCycle::PeriodAt(float hour) {
    const float h = Wrap(hour);
    if (h >= 5.f && h < 11.f) return Period::Morning;
    if (h >= 11.f && h < 17.f) return Period::Noon;
    if (h >= 17.f && h < 21.f) return Period::Evening;
    return Period::Night;
}

const char* DayCycle::PeriodName(Period p) {
    return kPeriodNames[static_cast<int>(p)];
}

// A different measure from DayLook::daylight: that one runs down through the day and fills the
// bar, while this one stays at 1 between the two ramps.
float DayCycle::DaylightAt(float hour) {
    // Full from a while after sunrise to a while before sunset, none from dusk to dawn.
    const float h = Wrap(hour);
    if (h < 5.3f || h >= 20.8f) return 0.f;
    // Rises over the 1.7 hours from 5.3 to 7, so 6.15 gives 0.5; the evening ramp below falls over
    // 2.3 hours and gives 0.5 at 19.65.
    if (h < 7.f) return (h - 5.3f) / 1.7f;
    if (h > 18.5f) return (20.8f - h) / 2.3f;
    return 1.f;
}

// The hour is an editable field and may hold any value, so it is wrapped before the first look is
// shown.
void DayCycle::Start() {
    hour = Wrap(hour);
    Apply();
}

void DayCycle::Update() {
    // Zero, negative or non-finite settings stop the clock here, which also keeps the division
    // below valid.
    if (secondsPerHour <= 0.f || !std::isfinite(secondsPerHour)) return;
    const float dt = engine::Time::deltaTime;
    if (dt <= 0.f) return;
    // At 20 seconds per hour a frame of 0.02 s moves the clock by 0.001 hours.
    Advance(dt / secondsPerHour);
}

// The clock only runs forward: zero, negative and non-finite steps are ignored. A morning is
// counted when the clock passes 6:00, not midnight. From 5:00, 50 hours make two whole days plus 2
// hours; the rest ends at 7:00 and crosses 6:00 once more, so three mornings are added.
void DayCycle::Advance(float hours) {
    if (!std::isfinite(hours) || hours <= 0.f) return;
    const float before = Wrap(hour);
    const int dayBefore = day_;
    // Whole days first, so a long jump still counts its mornings.
    const float whole = std::floor(hours / 24.f);
    day_ += static_cast<int>(whole);
    float next = before + (hours - whole * 24.f);
    // The two checks do not both count in one call: starting before 6:00 with less than a day to
    // go, the clock cannot reach 6:00 of the day after.
    if (before < 6.f && next >= 6.f) ++day_;
    if (next >= 24.f) {
        next -= 24.f;
        // From 22:00, 10 hours lead to 32, which wraps to 8:00 and counts the new morning.
        // Stopping at 3:00 counts nothing yet.
        if (next >= 6.f) ++day_;
    }
    hour = Wrap(next);
    Apply();
    // Raised after the hour and the look are set, so listeners find the new time in place. A jump
    // over several mornings raises it once, with the final count.
    if (day_ != dayBefore) GameEvents::morning.Raise(day_);
}

// Goes to the next period's entry in kPeriodStart. Each entry must lie inside its own period as
// PeriodAt sees it, or repeated presses would not walk through the four in order.
void DayCycle::NextTimeOfDay() {
    const int next = (static_cast<int>(period()) + 1) % 4;
    float to = kPeriodStart[next] - Wrap(hour);
    // The target may be past midnight: from 23:00 to 8.5 is -14.5, so 9.5 hours are added.
    if (to <= 0.f) to += 24.f;
    Advance(to);
}

void DayCycle::Apply() {
    const DayLook t = LookAt(hour);
    if (Light* l = sun.get()) {
        l->transform()->SetEulerAngles({t.sunPitch, t.sunYaw, 0.f});
        l->color = t.light;
        l->intensity = t.intensity;
        l->ambientSky = t.ambientSky;
        l->ambientGround = t.ambientGround;
        // Soft moonlight casts faint shadows.
        l->shadowStrength = std::clamp(0.55f * t.intensity, 0.15f, 0.6f);
    }
    if (Skybox* s = sky.get()) {
        s->zenithColor = t.zenith;
        s->horizonColor = t.horizon;
        s->sunSize = t.sunSize;
    }
    const int p = static_cast<int>(period());
    if (Text* x = label.get())
        x->text = engine::Localization::Get("TimeOfDay") + " <b>" +
                  engine::Localization::Get(kPeriodTerms[p]) + "</b>";
    if (Image* b = daylightBar.get()) b->SetFillAmount(t.daylight);
    // shownPeriod_ starts at -1, so the first call only records the period; later calls log it
    // when it changes.
    if (p != shownPeriod_) {
        if (shownPeriod_ >= 0) Log::Info(std::string("DayCycle: ") + kPeriodNames[p]);
        shownPeriod_ = p;
    }
}

}  // namespace game
