#include "creatures/PatrollingAiC.h"

#include "platform/core/Reflect.h"

namespace game {

void PatrollingAiC::Reflect(engine::TypeInfo<PatrollingAiC>&) {}

ENGINE_COMPONENT(PatrollingAiC);

}  // namespace game
