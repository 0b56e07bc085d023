/*
 * Drives the main menu by switching panels on and off and saving the player's choices before the
 * next scene is asked for. The buttons' operations are registered in Reflect; some load a scene
 * themselves, others go on through gotoInApp on `start`, which Awake looks up. Coins for a
 * rewarded video arrive through an event subscribed to in OnEnable and released in OnDisable.
 * Update gives the back key to the exit window unless the settings or the field guide hold it.
 */
#include "frontend/MainMenu.h"

#include "ads/AdsSequence.h"
#include "frontend/FieldGuidePanel.h"
#include "frontend/SettingsPanel.h"
#include "frontend/gameStartPoint.h"
#include "platform/audio/AudioListener.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/SceneManager.h"
#include "platform/core/Time.h"
#include "platform/input/Input.h"
#include "platform/services/Application.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/InputField.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Text.h"
#include "platform/ui/UINavigation.h"
#include "quest/QuestManager.h"

namespace game {

using engine::SavedProgress;
using engine::SetActive;

void MainMenu::Reflect(engine::TypeInfo<MainMenu>& t) {
    using M = MainMenu;
    t.field("MainPanel", &M::MainPanel)
        .field("Rate", &M::Rate)
        .field("chooseGame", &M::chooseGame)
        .field("MsgPnl", &M::MsgPnl)
        .field("Exit", &M::Exit)
        .field("ChoosePlayerPnl", &M::ChoosePlayerPnl)
        .field("getBonusPnl", &M::getBonusPnl)
        .field("NamePnl", &M::NamePnl)
        .field("CollectionsPnl", &M::CollectionsPnl)
        .field("PlayerName", &M::PlayerName)
        .field("PlayerNameInApp", &M::PlayerNameInApp)
        .field("volumeBtn", &M::volumeBtn)
        .field("ScoreText", &M::ScoreText)
        .field("volImg", &M::volImg)
        .field("sound", &M::sound)
        .field("start", &M::start)
        .field("rateAddress", &M::rateAddress)
        .field("moreGamesAddress", &M::moreGamesAddress)
        .op("play", &M::play)
        .op("PlayGame", &M::PlayGame)
        .op("PlayFreeMode", &M::PlayFreeMode)
        .op("ChoosePlayerAndPlay", &M::ChoosePlayerAndPlay)
        .op("PlayInCity", &M::PlayInCity)
        .op("playDemo", &M::playDemo)
        .op("ChangeName", &M::ChangeName)
        .op("SaveName", &M::SaveName)
        .op("WatchVideo", &M::WatchVideo)
        .op("getReward", &M::getReward)
        .op("triggerAudio", &M::triggerAudio)
        .op("ExitWindow", &M::ExitWindow)
        .op("Exityes", &M::Exityes)
        .op("ExitNo", &M::ExitNo)
        .op("RateNow", &M::RateNow)
        .op("Ratelater", &M::Ratelater)
        .op("rateUrl", &M::rateUrl)
        .op("moregames", &M::moregames)
        .op("YesToBonus", &M::YesToBonus)
        .op("NoToBonus", &M::NoToBonus)
        .op("ExitPnl", &M::ExitPnl)
        .op("OpenCollections", &M::OpenCollections)
        .op("CloseCollections", &M::CloseCollections);
}

void MainMenu::Awake() {
    // While another menu is registered, this one stops here and sets nothing up, its own `sound`
    // and `start` included.
    if (instance.get()) return;
    instance = this;
    registered_ = true;
    // playDemo saves a 1 here; without this reset it would carry over into the next ordinary game.
    SavedProgress::SetInt("demo", 0);
    engine::Screen::orientation = engine::ScreenOrientation::LandscapeLeft;
    sound = gameObject()->GetComponent<engine::AudioSource>();
    // The time scale is global, so a value left behind by a level would otherwise still hold in
    // the menu.
    engine::Time::timeScale = 1.f;
    start = engine::FindObjectOfType<gameStartPoint>(true);
}

void MainMenu::Start() {
    ShowCoins();
    if (auto* t = PlayerNameInApp.get()) t->text = ShownName(SavedProgress::GetString("PlayerName"));
    // A first start asks for the animal's name; saving it leads on to the selection screen.
    if (SavedProgress::GetInt("Started") == 0 && NamePnl.get()) ChangeName();
}

void MainMenu::OnEnable() {
    // The callback holds a Ref and checks it when called, so it does not touch a menu that is
    // gone. The handle in reward_ keeps the subscription until OnDisable, and a video completed
    // after that is not paid by this menu.
    reward_ = AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([self = engine::Ref<MainMenu>(this)] {
        if (auto* m = self.get()) m->getReward();
    });
}

void MainMenu::OnDisable() {
    reward_.Release();
}

void MainMenu::OnDestroy() {
    // A second menu being destroyed must not clear the registered one.
    if (instance.get() == this) instance.reset();
}

std::string MainMenu::ShownName(const std::string& name) {
    // An animal left unnamed goes by its kind.
    return name.empty() ? engine::Localization::Get("Species_Leopard") : name;
}

void MainMenu::Update() {
    // The back key acts when it is let go; the settings panel takes it while it is open.
    if (!engine::UINavigation::BackPressed() || SettingsPanel::AnyOpen() || FieldGuidePanel::AnyOpen())
        return;
    // Pressing back again undoes the first press: ExitWindow opens the question, ExitNo puts the
    // main panel back.
    if (frontend::IsActive(Exit))
        ExitNo();
    else
        ExitWindow();
}

// The text does not follow the store by itself, so this must run after each change of the coins,
// as getReward does.
void MainMenu::ShowCoins() {
    frontend::SetText(ScoreText, std::to_string(SavedProgress::GetCoins()));
}

void MainMenu::play() {
    SetActive(Rate, false);
    SetActive(Exit, false);
    SetActive(MainPanel, false);
    SetActive(ChoosePlayerPnl, true);
}

void MainMenu::PlayGame() {
    SetActive(chooseGame, false);
    // PlayFreeMode leaves a 1 in the saved progress, so an ordinary game has to set it back.
    SavedProgress::SetInt("FreeMode", 0);
    SavedProgress::SetInt("Player", 0);
    if (auto* s = start.get()) s->gotoInApp();
}

void MainMenu::PlayFreeMode() {
    SavedProgress::SetInt("FreeMode", 1);
    SetActive(chooseGame, false);
    SetActive(ChoosePlayerPnl, true);
}

// Choosing 2 saves Player 2 and loads the level at once; choosing 0 saves Player 0 and goes on
// through `start`, or stays in the menu when there is none.
void MainMenu::ChoosePlayerAndPlay(int x) {
    SavedProgress::SetInt("Player", x);
    if (x != 0)
        engine::SceneManager::LoadScene("Loading");
    else if (auto* s = start.get())
        s->gotoInApp();
}

// A value of 1 asks for the city, which opens only when "Unlock" is exactly 1; any other value
// leads to the jungle.
void MainMenu::PlayInCity(int Go) {
    if (Go == 1) {
        if (SavedProgress::GetInt("Unlock") != 1) {
            SetActive(MsgPnl, true);
            // The message goes away by itself; the jungle button also hides it.
            if (MsgPnl.get()) StartSequence(QuestManager::TextInfo(MsgPnl, 3.f));
            // Leaves before "Scene" is written, so trying the locked city keeps the earlier
            // choice.
            return;
        }
        SavedProgress::SetInt("Scene", 1);
        engine::SceneManager::LoadScene("CityLevelSelection");
        return;
    }
    SavedProgress::SetInt("Scene", 0);
    if (frontend::IsActive(MsgPnl)) SetActive(MsgPnl, false);
    engine::SceneManager::LoadScene("JungleLevelSelection");
}

void MainMenu::playDemo() {
    // The three values are saved before the load, so they are in place for the level. The demo
    // flag lasts until a menu's Awake clears it.
    SavedProgress::SetInt("demo", 1);
    SavedProgress::SetInt("Player", 0);
    SavedProgress::SetInt("setTexture", 0);
    engine::SceneManager::LoadScene("Loading");
}

void MainMenu::ChangeName() {
    SetActive(NamePnl, true);
    const std::string name = SavedProgress::GetString("PlayerName");
    auto* text = PlayerName.get();
    if (!text) return;
    // PlayerName is the text inside the input field, so the field is looked for among its parents.
    // The text is written directly only when there is no field; SaveName looks in the same two
    // places.
    if (auto* field = text->gameObject()->GetComponentInParent<engine::InputField>()) {
        field->SetText(name);
        field->ActivateInputField();
    } else {
        text->text = name;
    }
}

void MainMenu::SaveName() {
    std::string name;
    if (auto* text = PlayerName.get()) {
        if (auto* field = text->gameObject()->GetComponentInParent<engine::InputField>()) {
            // Editing is ended before the text is read.
            field->DeactivateInputField();
            name = field->text;
        } else {
            name = text->text;
        }
    }
    // The name is stored as typed, even when empty; just the shown text falls back to the kind, so
    // an unnamed animal is shown in the current language the next time the menu starts.
    SavedProgress::SetString("PlayerName", name);
    frontend::SetText(PlayerNameInApp, ShownName(name));
    // "Started" tells a later change of name, which just closes the panel, from the first start,
    // which goes on to the selection.
    if (SavedProgress::GetInt("Started") != 0) {
        SetActive(NamePnl, false);
        return;
    }
    // Saved before moving on, so the next visit to the menu does not ask for the name again.
    SavedProgress::SetInt("Started", 1);
    SetActive(NamePnl, false);
    if (auto* s = start.get()) s->gotoInApp();
}

void MainMenu::WatchVideo() {
    frontend::RequestRewardedVideo();
}

void MainMenu::getReward() {
    // Each call adds 1000, so 250 coins become 1250.
    SavedProgress::AddCoins(1000);
    ShowCoins();
}

void ToggleListenerVolume(const engine::Ref<engine::Button>& button,
                          const std::vector<engine::Sprite>& images) {
    // Any volume above zero counts as on. From 0.4 the first call mutes and the second sets 1, so
    // the earlier level does not come back.
    const bool mute = engine::AudioListener::volume() > 0.f;
    engine::AudioListener::SetVolume(mute ? 0.f : 1.f);
    // Image 0 stands for muted and image 1 for sounding. The volume has changed by now, even if
    // the button or its image is missing.
    const std::size_t entry = mute ? 0 : 1;
    auto* b = button.get();
    if (!b || entry >= images.size()) return;
    if (auto* img = b->gameObject()->GetComponent<engine::Image>()) img->sprite = images[entry];
}

void MainMenu::triggerAudio() {
    ToggleListenerVolume(volumeBtn, volImg);
}

void MainMenu::ExitWindow() {
    SetActive(Exit, true);
    SetActive(MainPanel, false);
}

void MainMenu::Exityes() {
    engine::Application::Quit();
}

void MainMenu::ExitNo() {
    SetActive(MainPanel, true);
    SetActive(Exit, false);
}

// Closes the question without opening a page; rateUrl does that.
void MainMenu::RateNow() {
    SetActive(Rate, false);
    SetActive(MainPanel, true);
}

void MainMenu::Ratelater() {
    SetActive(Rate, false);
    SetActive(MainPanel, true);
}

void MainMenu::rateUrl() {
    // An empty address leaves the button without effect.
    if (!rateAddress.empty()) engine::Application::OpenURL(rateAddress);
}

void MainMenu::moregames() {
    if (!moreGamesAddress.empty()) engine::Application::OpenURL(moreGamesAddress);
}

void MainMenu::YesToBonus() {
    if (auto* s = start.get()) s->gotoInApp();
    SetActive(getBonusPnl, false);
}

void MainMenu::NoToBonus() {
    // Both answers go on to the selection, and neither pays coins here.
    YesToBonus();
}

// Unlike the two answers, this returns to the main panel without going on.
void MainMenu::ExitPnl() {
    SetActive(getBonusPnl, false);
    SetActive(MainPanel, true);
}

void MainMenu::OpenCollections() {
    SetActive(MainPanel, false);
    SetActive(CollectionsPnl, true);
}

void MainMenu::CloseCollections() {
    SetActive(CollectionsPnl, false);
    SetActive(MainPanel, true);
}

ENGINE_COMPONENT(MainMenu);

}  // namespace game
