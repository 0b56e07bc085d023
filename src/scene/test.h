#pragma once
// Buttons that load the first or the second scene of the build list.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class test : public engine::Behaviour {
  public:
    void Scene();
    void Scene1();
    static void Reflect(engine::TypeInfo<test>& t);
};

}  // namespace game
