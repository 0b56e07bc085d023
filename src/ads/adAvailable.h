#pragma once
// Keeps a video button interactable while a rewarded video is loaded.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class adAvailable : public engine::Behaviour {
  public:
    // Load states written by the adapters: "Loaded", "Failed", or for AdMob also "called".
    static inline std::string VeldtRewardLoaded = "Failed";
    static inline std::string AdmobRewardLoaded = "Failed";

    void Update() override;

    static void Reflect(engine::TypeInfo<adAvailable>& t);
};

}  // namespace game
