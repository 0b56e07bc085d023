#pragma once
// Collection packs unlocked by watching rewarded videos. The last pack is the complete
// collection: finishing it unlocks every pack.
#include <string>
#include <vector>

#include "frontend/FrontEnd.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"

namespace engine {
class Button;
class Text;
}  // namespace engine

namespace game {

struct PackInfo {
    std::string PackID;  // saved key, 1 once unlocked
    int AdsToWatch = 0;
    engine::Ref<engine::Text> infoField;
    engine::Ref<engine::Button> Btn;  // its child 2 is hidden once unlocked

    static void Reflect(engine::TypeInfo<PackInfo>& t);
};

class collectionsController : public engine::Behaviour {
  public:
    std::vector<PackInfo> Collection = std::vector<PackInfo>(4);
    int ad = 0;  // the pack the next completed video counts for

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;

    void watchAnAd(int x);
    void rewardAfterAdd();

    static void Reflect(engine::TypeInfo<collectionsController>& t);

  private:
    static void ShowUnlocked(const PackInfo& pack);
    static void ShowProgress(const PackInfo& pack, int count);
    engine::Subscription reward_;
};

}  // namespace game
