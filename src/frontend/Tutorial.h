#pragma once
// The first-start tutorial, the once-per-installation hints inside the level, and the
// quest tray toggle.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Reflect.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Sprite.h"

namespace engine {
class Animator;
class Button;
class Text;
}  // namespace engine

namespace game {

struct BtnsInfo {
    engine::Ref<engine::SceneObject> Obj;           // the control the step introduces
    engine::Ref<engine::SceneObject> animatedHand;  // shown during the step
    engine::Ref<engine::Text> infoText;             // shown during the step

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

class questOpenClose : public engine::Behaviour {
  public:
    engine::Ref<engine::Animator> anim;
    bool isOpen = true;
    std::vector<engine::Sprite> questTray;  // 0: open tray, 1: closed tray
    engine::Ref<engine::Button> openCloseBtn;

    void Start() override;
    void OpenClose();

    static void Reflect(engine::TypeInfo<questOpenClose>& t);

  private:
    engine::Sequence SetSprite(std::size_t entry);
};

}  // namespace game
