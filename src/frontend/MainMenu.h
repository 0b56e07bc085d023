#pragma once
// The main menu: naming the animal, quest chain or free roam, map choice, the demo,
// coins for a rewarded video, the sound toggle and leaving the game.
#include <string>
#include <vector>

#include "frontend/FrontEnd.h"
#include "platform/core/Component.h"
#include "platform/core/Event.h"
#include "platform/core/ReflectFwd.h"
#include "platform/ui/Sprite.h"

namespace engine {
class AudioSource;
class Button;
class Text;
}  // namespace engine

namespace game {

class gameStartPoint;

class MainMenu : public engine::Behaviour {
  public:
    static inline engine::Ref<MainMenu> instance;

    engine::Ref<engine::SceneObject> MainPanel, Rate, chooseGame, MsgPnl, Exit, ChoosePlayerPnl, getBonusPnl,
        NamePnl;
    engine::Ref<engine::SceneObject> CollectionsPnl;  // the collection packs
    engine::Ref<engine::Text> PlayerName;             // the name entry field's text
    engine::Ref<engine::Text> PlayerNameInApp;        // the name on the selection screen
    engine::Ref<engine::Button> volumeBtn;
    engine::Ref<engine::Text> ScoreText;
    std::vector<engine::Sprite> volImg;  // 0: sound off, 1: sound on
    engine::Ref<engine::AudioSource> sound;
    engine::Ref<gameStartPoint> start;
    // Store pages (settings).
    std::string rateAddress, moreGamesAddress;

    void Awake() override;
    void Start() override;
    void OnEnable() override;
    void OnDisable() override;
    void OnDestroy() override;
    void Update() override;

    void play();
    void PlayGame();
    void PlayFreeMode();
    void ChoosePlayerAndPlay(int x);
    void PlayInCity(int Go);
    void playDemo();
    void ChangeName();
    void SaveName();
    void WatchVideo();
    void getReward();
    void triggerAudio();
    void ExitWindow();
    void Exityes();
    void ExitNo();
    void RateNow();
    void Ratelater();
    void rateUrl();
    void moregames();
    void YesToBonus();
    void NoToBonus();
    void ExitPnl();
    void OpenCollections();
    void CloseCollections();

    static void Reflect(engine::TypeInfo<MainMenu>& t);

  private:
    void ShowCoins();
    static std::string ShownName(const std::string& name);
    engine::Subscription reward_;
    bool registered_ = false;
};

// The sound toggle of both screens: mutes or unmutes the listener and shows the state.
void ToggleListenerVolume(const engine::Ref<engine::Button>& button,
                          const std::vector<engine::Sprite>& images);

}  // namespace game
