/*
 * Builds one looping, silent voice per clip in Start, and afterwards only moves volumes. Each
 * Update turns daylight, distance to water and weather into a target for every bed, and Steer
 * moves the bed's level towards it in limited steps. A bed whose clip is empty has no source and
 * is skipped throughout. Clips are read only in Start, so they must be set before it, while
 * volumes, range and fade speed take effect on the next Update.
 */
#include "scene/Ambience.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneObject.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/physics/Collider.h"
#include "platform/render/WaterSurface.h"
#include "scene/DayCycle.h"
#include "scene/Weather.h"

namespace game {

using engine::AudioSource;
using engine::SceneObject;

void Ambience::Reflect(engine::TypeInfo<Ambience>& t) {
    t.field("wind", &Ambience::wind)
        .field("birds", &Ambience::birds)
        .field("crickets", &Ambience::crickets)
        .field("water", &Ambience::water)
        .field("rain", &Ambience::rain)
        .field("rainVolume", &Ambience::rainVolume)
        .field("stormWind", &Ambience::stormWind)
        .field("windVolume", &Ambience::windVolume)
        .field("birdsVolume", &Ambience::birdsVolume)
        .field("cricketsVolume", &Ambience::cricketsVolume)
        .field("waterVolume", &Ambience::waterVolume)
        .field("waterRange", &Ambience::waterRange)
        .field("fadeSpeed", &Ambience::fadeSpeed)
        .field("dayCycle", &Ambience::dayCycle)
        .field("weather", &Ambience::weather);
}
ENGINE_COMPONENT(Ambience);

Ambience::Bed Ambience::MakeBed(const char* name, const engine::AudioClip& clip) {
    Bed bed;
    if (clip.empty()) return bed;
    SceneObject* o = engine::Scene::Active().CreateObject(name, transform());
    auto* s = o->AddComponent<AudioSource>();
    s->clip = clip;
    s->loop = true;
    // Matches the starting level of a new Bed, so the first fade rises from silence.
    s->SetVolume(0.f);
    bed.source = s;
    return bed;
}

void Ambience::Start() {
    if (!dayCycle.get()) dayCycle = engine::Scene::Active().FindObjectOfType<DayCycle>();
    if (!weather.get()) weather = engine::Scene::Active().FindObjectOfType<Weather>();
    wind_ = MakeBed("Wind", wind);
    birds_ = MakeBed("Birds", birds);
    crickets_ = MakeBed("Crickets", crickets);
    water_ = MakeBed("Water", water);
    rain_ = MakeBed("Rain", rain);
    // Has to be set before the call below, which returns at once while it is false. The flag also
    // covers an enable that comes before the beds exist.
    started_ = true;
    OnEnable();
}

void Ambience::OnEnable() {
    if (!started_) return;
    // A voice that is already playing is left alone, so enabling again does not restart its loop.
    for (Bed* b : {&wind_, &birds_, &crickets_, &water_, &rain_})
        if (auto* s = b->source.get(); s && !s->isPlaying()) s->Play();
}

void Ambience::OnDisable() {
    for (Bed* b : {&wind_, &birds_, &crickets_, &water_, &rain_})
        if (auto* s = b->source.get()) s->Stop();
}

// Without a DayCycle it counts as full day: birds at full mix and crickets silent.
float Ambience::Daylight() const {
    const DayCycle* d = dayCycle.get();
    return d ? std::clamp(d->daylight(), 0.f, 1.f) : 1.f;
}

// Returns the distance to the nearest active water, or 1e9 when there is none. The tagged objects
// are cached between scans, so one may vanish meanwhile, which is why each reference is checked
// again.
float Ambience::DistanceToWater(const glm::vec3& p) {
    rescan_ -= engine::Time::unscaledDeltaTime;
    if (rescan_ <= 0.f) {
        rescan_ = 2.f;  // water comes and goes with the level, not every frame
        waters_.clear();
        for (SceneObject* o : engine::FindGameObjectsWithTag("Water")) waters_.push_back(o);
    }
    float best = 1e9f;
    for (const auto& ref : waters_) {
        SceneObject* o = ref.get();
        if (!o || !o->activeInHierarchy()) continue;
        if (auto* c = o->GetComponent<engine::Collider>(); c && c->enabled()) {
            best = std::min(best, glm::distance(c->ClosestPoint(p), p));
        } else if (auto* w = o->GetComponent<engine::WaterSurface>()) {
            const glm::vec3 local = o->transform()->InverseTransformPoint(p);
            const glm::vec3 scale = o->transform()->lossyScale();
            // Measures how far the point lies outside the rectangle on this axis, 0 when within
            // it, scaled back to world units. With size 20, scale 2 and local x 13 that is (13 -
            // 10) * 2 = 6; at a scaled height of 8 and within the other axis, the distance is 10.
            const float dx = std::max(0.f, std::abs(local.x) - w->size.x * 0.5f) * std::abs(scale.x);
            const float dz = std::max(0.f, std::abs(local.z) - w->size.y * 0.5f) * std::abs(scale.z);
            best = std::min(best, std::sqrt(dx * dx + dz * dz + local.y * local.y * scale.y * scale.y));
        }
    }
    return best;
}

void Ambience::Steer(Bed& bed, float target, float dt) {
    auto* s = bed.source.get();
    if (!s) return;
    const float step = fadeSpeed * dt;
    // The min and max stop the level at the target instead of swinging past it. At fadeSpeed 0.5
    // and dt 0.02 the step is 0.01, so 0.30 moves to 0.31 and 0.445 lands on a target of 0.45.
    bed.level = target > bed.level ? std::min(target, bed.level + step) : std::max(target, bed.level - step);
    if (std::abs(s->volume() - bed.level) > 1e-4f) s->SetVolume(bed.level);
}

void Ambience::Update() {
    // Sound follows real time: the ambience keeps breathing while the game is paused.
    const float dt = engine::Time::unscaledDeltaTime;
    const engine::AudioListener* listener = engine::AudioListener::Current();
    const glm::vec3 ear = listener ? listener->transform()->position() : transform()->position();
    // Birds fall silent through the evening; crickets take over once the light is nearly gone.
    const float light = Daylight();
    // Light of 0.1 or less gives 0, 0.4 or more gives 1, and 0.25 gives 0.5, where birds and
    // crickets each get half their volume.
    day_ = std::clamp((light - 0.1f) / 0.3f, 0.f, 1.f);
    // Without a water voice the search for tagged objects is skipped, and 1e9 makes the mix 0.
    waterDistance_ = water_.source.get() ? DistanceToWater(ear) : 1e9f;
    // The range check avoids dividing by zero. With a range of 40, water 10 away gives 0.75,
    // squared below to 0.5625; at 30 away it is 0.25, squared to 0.0625.
    near_ = waterRange > 0.f ? std::clamp(1.f - waterDistance_ / waterRange, 0.f, 1.f) : 0.f;
    near_ *= near_;  // loud only close to the edge
    const Weather* w = weather.get();
    const float wet = w ? w->rainAmount() : 0.f;
    Steer(wind_, std::min(1.f, windVolume + stormWind * (w ? w->windiness() : 0.f)), dt);
    // Rain at 1 leaves birds a fifth of their volume: 0.45 by full day becomes 0.09.
    Steer(birds_, birdsVolume * day_ * (1.f - 0.8f * wet), dt);
    Steer(rain_, rainVolume * wet, dt);
    Steer(crickets_, cricketsVolume * (1.f - day_), dt);
    Steer(water_, waterVolume * near_, dt);
}

}  // namespace game
