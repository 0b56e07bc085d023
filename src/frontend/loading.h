#pragma once
// The loading screen: shows one random tip, then loads the level a second later.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"

namespace engine {
class Text;
}

namespace game {

class loading : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> tipsPnl;  // may be absent
    std::vector<engine::Ref<engine::Text>> Tips;

    // The level the next loading screen plays, once; GamePlay when empty.
    static inline std::string next;

    void Start() override;
    void showTips();

    static void Reflect(engine::TypeInfo<loading>& t);

  private:
    engine::Sequence LoadLevel();
};

}  // namespace game
