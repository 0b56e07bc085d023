#pragma once
// Steps the sandbox through the times of day: moves the sun, recolours the sky and
// the light, and shows the time and the daylight left on its text and bar. Bound to
// a button ("NextTimeOfDay"), so a click visibly changes the world.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Light;
class Skybox;
class Text;
class Image;
}  // namespace engine

namespace game {

class DayCycle : public engine::Behaviour {
  public:
    engine::Ref<engine::Light> sun;
    engine::Ref<engine::Skybox> sky;
    engine::Ref<engine::Text> label;
    engine::Ref<engine::Image> daylightBar;
    int phase = 0;  // index into the times of day: Morning, Noon, Evening, Night

    void Start() override;
    void NextTimeOfDay();
    [[nodiscard]] const char* phaseName() const;
    // How much daylight there is now: 1 in full day, 0 at night (the ambience follows it).
    [[nodiscard]] float daylight() const;

    static void Reflect(engine::TypeInfo<DayCycle>& t);

  private:
    void Apply();
};

}  // namespace game
