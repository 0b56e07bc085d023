#pragma once
// An action's key on a control. Its `hint` text shows the inputs that do the action now
// ("J / Pad X": a rebinding shows at once), and with `clicks`, pressing the action's key
// clicks the control's button whenever a click would do something. A control the game
// already reads its key for (the attack key, the skills) only shows the hint.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace engine {

class Text;

class ActionKey : public Behaviour {
  public:
    std::string action;  // a logical key ("A", "Alpha1", "E") or button ("Jump") of the bindings
    bool clicks = false;
    Ref<Text> hint;

    void Update() override;
    static void Reflect(TypeInfo<ActionKey>& t);

  private:
    int shownFrame_ = -1000;
};

}  // namespace engine
