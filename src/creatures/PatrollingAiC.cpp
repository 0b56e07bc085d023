#include "creatures/PatrollingAiC.h"

namespace game {

void PatrollingAiC::Reflect(engine::TypeInfo<PatrollingAiC>&) {}

ENGINE_COMPONENT(PatrollingAiC);

}  // namespace game
