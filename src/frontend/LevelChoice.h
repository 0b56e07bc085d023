#pragma once
// Buttons of a selection screen that play a level of their own (the jungle's valley): the level
// is started through the loading screen, as every level is.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class LevelChoice : public engine::Behaviour {
  public:
    void Play(const std::string& level);
    static void Reflect(engine::TypeInfo<LevelChoice>& t);
};

}  // namespace game
