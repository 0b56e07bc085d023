#pragma once
// The first-start tutorial: the level's controls one at a time, then the level again without it.
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Text;
}

namespace game {

struct BtnsInfo {
    engine::Ref<engine::SceneObject> Obj;           // the control the step introduces
    engine::Ref<engine::SceneObject> animatedHand;  // shown during the step
    engine::Ref<engine::Text> infoText;             // shown during the step
    // Controls that appear only now and then in play, shown (not pressable) during the step so
    // the player knows them when they come.
    std::vector<engine::Ref<engine::SceneObject>> preview;

    static void Reflect(engine::TypeInfo<BtnsInfo>& t);
};

class Tutorial : public engine::Behaviour {
  public:
    engine::Ref<engine::SceneObject> InfoPnl;
    engine::Ref<engine::SceneObject> Nextbtn;
    int x = 0;
    std::vector<BtnsInfo> ins = std::vector<BtnsInfo>(5);

    void Start() override;
    void Next();
    void SkipTutorial();
    void TutInfo(int a);

    static void Reflect(engine::TypeInfo<Tutorial>& t);

  private:
    static void Finish();
};

}  // namespace game
