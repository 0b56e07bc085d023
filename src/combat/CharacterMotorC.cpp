#include "combat/CharacterMotorC.h"

namespace game {

void CharacterMotorC::Reflect(engine::TypeInfo<CharacterMotorC>&) {}

ENGINE_COMPONENT(CharacterMotorC);

}  // namespace game
