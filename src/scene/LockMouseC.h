#pragma once
// Captures and hides the pointer (in play, where the mouse turns the camera).
#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace game {

class LockMouseC : public engine::Behaviour {
  public:
    void Start() override;
    static void Reflect(engine::TypeInfo<LockMouseC>&) {}
};

// Its object survives scene loads.
class DontDestroyOnloadC : public engine::Behaviour {
  public:
    void Awake() override;
    static void Reflect(engine::TypeInfo<DontDestroyOnloadC>&) {}
};

// Buttons that load the first or second scene of the build list.
class test : public engine::Behaviour {
  public:
    void Scene();
    void Scene1();
    static void Reflect(engine::TypeInfo<test>& t);
};

}  // namespace game
