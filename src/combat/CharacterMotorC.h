#pragma once
// The player's movement motor. Nothing moves yet; a dying character disables it.
#include "platform/core/Component.h"
#include "platform/core/Reflect.h"

namespace game {

class CharacterMotorC : public engine::Behaviour {
public:
    static void Reflect(engine::TypeInfo<CharacterMotorC>& t);
};

}  // namespace game
