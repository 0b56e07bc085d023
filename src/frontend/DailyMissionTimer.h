#pragma once
// The daily mission button: usable once the tutorial is done and until today's mission is
// done; the first main menu of a later calendar day makes it usable again.
#include <string>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/services/Clock.h"

namespace engine {
class Button;
}

namespace game {

class DailyMissionTimer : public engine::Behaviour {
  public:
    engine::Ref<engine::Button> DailyMissionButton;  // may be absent
    engine::Date SavedDate;
    engine::Date TodaysDate;
    std::string DateInLogs;
    int MissionStatus = 0;
    bool Test = false;
    std::string TestNewDate;  // "YYYY-MM-DD", today in test mode

    void Start() override;
    void PlayDailyMission();

    static void Reflect(engine::TypeInfo<DailyMissionTimer>& t);

  private:
    void CheckAvailability();
};

}  // namespace game
