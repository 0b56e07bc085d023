#pragma once
// The selection screen: the animal on its turning platform, body textures and hats with
// their prices, the coin balance, coins for a rewarded video, and the way into play.
//
// An item that is not owned yet is shown with its price and bought with BuyItem; a purchase
// the balance cannot cover is refused and costs nothing. Bought items stay bought (one saved
// key per item, named after it).
#include <string>
#include <vector>

#include "frontend/FrontEnd.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/core/Sequence.h"
#include "platform/ui/Sprite.h"

namespace engine {
class Animator;
class Button;
class Text;
}  // namespace engine

namespace game {

struct playerSetting {
    engine::Ref<engine::SceneObject> Player;      // the model on the platform
    engine::Ref<engine::SceneObject> PlayerBody;  // wears the body texture
    std::vector<std::string> P_BodyTexture;       // texture names, in display order
    std::vector<engine::Ref<engine::SceneObject>> Hats;
    std::vector<int> texturePrices;
    std::vector<int> HatsPrices;

    static void Reflect(engine::TypeInfo<playerSetting>& t);
};

class selectionScreen : public engine::Behaviour {
  public:
    static inline engine::Ref<selectionScreen> ins;

    engine::Ref<engine::SceneObject> ExitPnl, ChooseGamePnl, languagePnl, playbtn;
    engine::Ref<engine::Animator> PlatefomAnimator;
    engine::Ref<engine::Text> scoretxt, Playerprice;
    int textureNo = 0;
    int HatNo = 0;
    engine::Ref<engine::SceneObject> watchVideoPanel;
    int p = 0;
    int scorecount = 0;
    std::vector<playerSetting> playerData = std::vector<playerSetting>(3);
    engine::Ref<engine::Button> volumeBtn;
    std::vector<engine::Sprite> volImg;
    // Shown while an item that is not owned is on show.
    engine::Ref<engine::SceneObject> buyBtn;
    std::string storeAddress, moreGamesAddress;  // settings

    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void ChooseTexture(int x);
    void Next();
    void Previous();
    void ChooseHat(int x);
    void BuyItem();
    void play();
    void ChooseGame();
    void chooseWorld(int x);
    void GoToLevelSelection();
    void GoToFreeMode(int FreeMode);
    void getCoins();
    void watchVideo();
    void NowatchVideo();
    void ifVideoWatched();
    void triggerAudio();
    void ExitWindow();
    void ExitNo();
    void Exityes();
    void GotoHome();
    void RateNow();
    void moregames();

    // The item on show waiting to be bought: none, a texture or a hat.
    enum class Pending { None, Texture, Hat };
    [[nodiscard]] Pending pending() const noexcept { return pending_; }

    static void Reflect(engine::TypeInfo<selectionScreen>& t);

  private:
    [[nodiscard]] playerSetting* Current();
    engine::Sequence ChangeTexture(int x);
    void ShowTexture(int x);
    // Owned (or free) items are selected; others wait for BuyItem.
    void Offer(Pending kind, int index, const std::string& key, int price);
    void Select(Pending kind, int index, const std::string& key);
    void ShowPrice(int price, bool owned);
    engine::Subscription reward_;
    Pending pending_ = Pending::None;
    int pendingIndex_ = 0;
};

}  // namespace game
