#pragma once
// How the season and the weather lie on the land: snow on the ground and on the trees' upward
// faces, leaves and grass turned to autumn colours, wet ground darker and shining. The renderer
// paints the terrain and the props with it (the first one in the scene); animals and buildings
// keep their own colours. The weather sets it as the days go by.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class SeasonLook : public Behaviour {
  public:
    float snow = 0.f;     // 0..1: how much of what faces the sky is under snow
    float autumn = 0.f;   // 0..1: how far green has turned to red and gold
    float wetness = 0.f;  // 0..1: rain on the ground

    static void Reflect(TypeInfo<SeasonLook>& t);
};

}  // namespace engine
