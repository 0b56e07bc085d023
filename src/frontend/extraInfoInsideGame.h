#pragma once
// A hint shown a while after chosen quests start, until the player has closed it once.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"

namespace engine {
class Text;
}

namespace game {

struct extraInfo {
    int levelNo = 0;          // the quest the hint is for
    std::string instruction;  // localisation term of the hint
    engine::Ref<engine::SceneObject> Hand;

    static void Reflect(engine::TypeInfo<extraInfo>& t);
};

class extraInfoInsideGame : public engine::Behaviour {
  public:
    std::vector<extraInfo> Info = std::vector<extraInfo>(4);
    engine::Ref<engine::SceneObject> infoPnl;
    engine::Ref<engine::Text> InfoField;
    float waitTime = 10.f;
    int Level = 0;

    void Start() override;
    void CloseInfo();
    void CheckIfInfoAvailable(int no);

    static void Reflect(engine::TypeInfo<extraInfoInsideGame>& t);

  private:
    engine::Sequence ShowHint();
};

}  // namespace game
