#include "scene/DayCycle.h"

#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Transform.h"
#include "platform/render/Light.h"
#include "platform/render/Skybox.h"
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
struct TimeOfDay {
    const char* name;
    float sunPitch, sunYaw;  // degrees
    glm::vec3 light;
    float intensity;
    glm::vec3 ambientSky, ambientGround;
    glm::vec3 zenith, horizon;
    float daylight;  // 0..1, the bar
};
constexpr TimeOfDay kTimes[] = {
    {"Morning",
     22.f,
     70.f,
     {1.f, 0.86f, 0.68f},
     1.f,
     {0.42f, 0.47f, 0.58f},
     {0.27f, 0.23f, 0.18f},
     {0.3f, 0.5f, 0.78f},
     {0.93f, 0.8f, 0.66f},
     0.85f},
    {"Noon",
     58.f,
     150.f,
     {1.f, 0.97f, 0.9f},
     1.1f,
     {0.45f, 0.52f, 0.62f},
     {0.28f, 0.25f, 0.2f},
     {0.26f, 0.47f, 0.78f},
     {0.72f, 0.83f, 0.92f},
     0.55f},
    {"Evening",
     12.f,
     235.f,
     {1.f, 0.62f, 0.38f},
     0.95f,
     {0.38f, 0.36f, 0.48f},
     {0.25f, 0.17f, 0.13f},
     {0.22f, 0.28f, 0.52f},
     {0.98f, 0.6f, 0.38f},
     0.2f},
    {"Night",
     35.f,
     300.f,
     {0.42f, 0.5f, 0.75f},
     0.45f,
     {0.16f, 0.2f, 0.32f},
     {0.06f, 0.07f, 0.1f},
     {0.03f, 0.05f, 0.13f},
     {0.12f, 0.16f, 0.28f},
     0.f},
};
constexpr int kCount = static_cast<int>(sizeof kTimes / sizeof kTimes[0]);
}  // namespace

void DayCycle::Reflect(TypeInfo<DayCycle>& t) {
    t.field("sun", &DayCycle::sun)
        .field("sky", &DayCycle::sky)
        .field("label", &DayCycle::label)
        .field("daylightBar", &DayCycle::daylightBar)
        .field("phase", &DayCycle::phase)
        .op("NextTimeOfDay", &DayCycle::NextTimeOfDay);
}

ENGINE_COMPONENT(DayCycle);

const char* DayCycle::phaseName() const {
    return kTimes[((phase % kCount) + kCount) % kCount].name;
}

float DayCycle::daylight() const {
    // The bar shows what is left of the day; noon is still full daylight.
    const int i = ((phase % kCount) + kCount) % kCount;
    return i == 1 ? 1.f : kTimes[i].daylight;
}

void DayCycle::Start() {
    Apply();
}

void DayCycle::NextTimeOfDay() {
    phase = (((phase + 1) % kCount) + kCount) % kCount;
    Apply();
    Log::Info(std::string("DayCycle: ") + phaseName());
}

void DayCycle::Apply() {
    const TimeOfDay& t = kTimes[((phase % kCount) + kCount) % kCount];
    if (Light* l = sun.get()) {
        l->transform()->SetEulerAngles({t.sunPitch, t.sunYaw, 0.f});
        l->color = t.light;
        l->intensity = t.intensity;
        l->ambientSky = t.ambientSky;
        l->ambientGround = t.ambientGround;
    }
    if (Skybox* s = sky.get()) {
        s->zenithColor = t.zenith;
        s->horizonColor = t.horizon;
        s->sunSize = phase % kCount == 3 ? 0.6f : 1.f;
    }
    if (Text* x = label.get()) x->text = std::string("Time of day: <b>") + t.name + "</b>";
    if (Image* b = daylightBar.get()) b->SetFillAmount(t.daylight);
}

}  // namespace game
