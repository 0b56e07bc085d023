#pragma once
// Marks an object the quests can look for.
#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class QuestFlow;

class Findable : public engine::Behaviour {
  public:
    bool Temp = false;
    engine::Ref<QuestFlow> Quest;

    void Start() override;

    static void Reflect(engine::TypeInfo<Findable>& t);
};

}  // namespace game
