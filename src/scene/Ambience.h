#pragma once
// The sound of the world around the player: wind all the time, birds by day and crickets
// by night (crossfaded with the DayCycle's daylight), and running water that grows louder
// as the listener nears a lake or river (objects tagged "Water": their collider, else
// their WaterSurface). Rain falls with the level's Weather, which also stirs the wind and quiets
// the birds. Each bed is a looping voice on a child the component makes itself.
#include <vector>

#include "platform/audio/AudioClip.h"
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class AudioSource;
}

namespace game {

class DayCycle;
class Weather;

class Ambience : public engine::Behaviour {
  public:
    engine::AudioClip wind, birds, crickets, water, rain;
    float windVolume = 0.3f, birdsVolume = 0.45f, cricketsVolume = 0.4f, waterVolume = 0.6f;  // 0..1
    float rainVolume = 0.55f, stormWind = 0.35f;  // the rain's bed; what a storm adds to the wind
    float waterRange = 40.f;         // metres from the water's edge at which it starts to be heard
    float fadeSpeed = 0.5f;          // volume change per second, so nothing jumps
    engine::Ref<DayCycle> dayCycle;  // found in the scene when unset
    engine::Ref<Weather> weather;    // found in the scene when unset; none: no rain

    // What the beds are aiming at now (0..1 before the bed volumes), for tests and the overlay.
    [[nodiscard]] float dayMix() const noexcept { return day_; }
    [[nodiscard]] float waterMix() const noexcept { return near_; }
    [[nodiscard]] float waterDistance() const noexcept { return waterDistance_; }

    void Start() override;
    void Update() override;
    void OnEnable() override;
    void OnDisable() override;

    static void Reflect(engine::TypeInfo<Ambience>& t);

  private:
    struct Bed {
        engine::Ref<engine::AudioSource> source;
        float level = 0.f;  // where the fade is
    };
    Bed MakeBed(const char* name, const engine::AudioClip& clip);
    void Steer(Bed& bed, float target, float dt);
    [[nodiscard]] float Daylight() const;
    [[nodiscard]] float DistanceToWater(const glm::vec3& p);

    Bed wind_, birds_, crickets_, water_, rain_;
    bool started_ = false;
    float day_ = 1.f, near_ = 0.f, waterDistance_ = 1e9f;
    float rescan_ = 0.f;  // seconds until the water is looked up again
    std::vector<engine::Ref<engine::SceneObject>> waters_;
};

}  // namespace game
