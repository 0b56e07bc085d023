#pragma once
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

// A self-removing overlay: seven seconds after it first updates it is gone.
class loadingPanel : public engine::Behaviour {
  public:
    void Start() override;
    static void Reflect(engine::TypeInfo<loadingPanel>&) {}
};

}  // namespace game
