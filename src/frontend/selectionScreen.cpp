/*
 * Lets the player try textures and hats on the current animal, buy them with coins and go on to
 * play. ChooseTexture and ChooseHat put an item on show and hand it to Offer, which selects an
 * owned or free one at once and otherwise keeps it in pending_ and pendingIndex_, with the buy
 * button in place of the play button. BuyItem later pays for the kept item and ends in the same
 * Select. Ownership, the chosen indices and the coin balance are held in SavedProgress; the
 * members mirror them for display.
 */
#include "frontend/selectionScreen.h"

#include "ads/AdsSequence.h"
#include "frontend/MainMenu.h"
#include "frontend/SettingsPanel.h"
#include "platform/anim/Animator.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/SceneManager.h"
#include "platform/input/Input.h"
#include "platform/render/AnimalModel.h"
#include "platform/render/MeshRenderer.h"
#include "platform/services/Application.h"
#include "platform/services/Localization.h"
#include "platform/store/SavedProgress.h"
#include "platform/ui/Button.h"
#include "platform/ui/Text.h"
#include "platform/ui/UINavigation.h"

namespace game {

using engine::SavedProgress;
using engine::SetActive;

void playerSetting::Reflect(engine::TypeInfo<playerSetting>& t) {
    t.field("Player", &playerSetting::Player)
        .field("PlayerBody", &playerSetting::PlayerBody)
        .field("P_BodyTexture", &playerSetting::P_BodyTexture)
        .field("Hats", &playerSetting::Hats)
        .field("texturePrices", &playerSetting::texturePrices)
        .field("HatsPrices", &playerSetting::HatsPrices);
}

void selectionScreen::Reflect(engine::TypeInfo<selectionScreen>& t) {
    using S = selectionScreen;
    t.field("ExitPnl", &S::ExitPnl)
        .field("ChooseGamePnl", &S::ChooseGamePnl)
        .field("languagePnl", &S::languagePnl)
        .field("playbtn", &S::playbtn)
        .field("PlatefomAnimator", &S::PlatefomAnimator)
        .field("scoretxt", &S::scoretxt)
        .field("Playerprice", &S::Playerprice)
        .field("textureNo", &S::textureNo)
        .field("HatNo", &S::HatNo)
        .field("watchVideoPanel", &S::watchVideoPanel)
        .field("p", &S::p)
        .field("scorecount", &S::scorecount)
        .field("playerData", &S::playerData)
        .field("volumeBtn", &S::volumeBtn)
        .field("volImg", &S::volImg)
        .field("buyBtn", &S::buyBtn)
        .field("storeAddress", &S::storeAddress)
        .field("moreGamesAddress", &S::moreGamesAddress)
        .op("ChooseTexture", &S::ChooseTexture)
        .op("Next", &S::Next)
        .op("Previous", &S::Previous)
        .op("ChooseHat", &S::ChooseHat)
        .op("BuyItem", &S::BuyItem)
        .op("play", &S::play)
        .op("ChooseGame", &S::ChooseGame)
        .op("chooseWorld", &S::chooseWorld)
        .op("GoToLevelSelection", &S::GoToLevelSelection)
        .op("GoToFreeMode", &S::GoToFreeMode)
        .op("getCoins", &S::getCoins)
        .op("watchVideo", &S::watchVideo)
        .op("NowatchVideo", &S::NowatchVideo)
        .op("ifVideoWatched", &S::ifVideoWatched)
        .op("triggerAudio", &S::triggerAudio)
        .op("ExitWindow", &S::ExitWindow)
        .op("ExitNo", &S::ExitNo)
        .op("Exityes", &S::Exityes)
        .op("GotoHome", &S::GotoHome)
        .op("RateNow", &S::RateNow)
        .op("moregames", &S::moregames);
}

namespace {
// Only a saved value of exactly 1 counts as owned, and an empty key is never looked up.
bool Owned(const std::string& key) {
    return !key.empty() && SavedProgress::GetInt(key) == 1;
}
// Bounds-checked access: a negative or too large index gives nullptr. The pointer leads into the
// vector itself, so it must not be kept across a change to that vector.
template <class T>
const T* At(const std::vector<T>& v, int i) {
    return i >= 0 && i < static_cast<int>(v.size()) ? &v[static_cast<std::size_t>(i)] : nullptr;
}
}  // namespace

// Gives nullptr when p is outside playerData, so callers check the result before using it.
playerSetting* selectionScreen::Current() {
    return p >= 0 && p < static_cast<int>(playerData.size()) ? &playerData[static_cast<std::size_t>(p)]
                                                             : nullptr;
}

void selectionScreen::Start() {
    ins = this;
    SetActive(playbtn, true);
    textureNo = 0;
    HatNo = 0;
    p = 0;
    pending_ = Pending::None;
    SetActive(buyBtn, false);
    // The saved choice goes back to index 0 on each start, matching the members reset above and
    // the first texture and hat shown below.
    SavedProgress::SetInt("setHat", 0);
    SavedProgress::SetInt("setP", 0);
    SavedProgress::SetInt("setTexture", 0);
    scorecount = SavedProgress::GetCoins();
    frontend::SetText(scoretxt, std::to_string(scorecount));
    if (auto* c = Current()) {
        SetActive(c->Player, true);
        ShowTexture(0);
        // The first texture and hat are given to the player, so coming back to index 0 never puts
        // them up for sale, even if they have a price.
        if (const auto* tex = At(c->P_BodyTexture, 0)) SavedProgress::SetInt(*tex, 1);
        if (const auto* hat = At(c->Hats, 0); hat && hat->get()) {
            // A hat's ownership key is its scene object's name, so renaming the object would lose
            // earlier purchases.
            SavedProgress::SetInt((*hat)->name, 1);
            // Exactly hat 0 is left visible, in step with HatNo = 0; ChooseHat relies on HatNo to
            // know which hat to take off.
            for (std::size_t i = 0; i < c->Hats.size(); ++i) SetActive(c->Hats[i], i == 0);
        }
    }
    // The flag is set as soon as the panel opens, whatever the player does there, so it opens by
    // itself only once. With no panel assigned the flag stays 0.
    if (SavedProgress::GetInt("Lang") == 0 && languagePnl.get()) {
        SetActive(languagePnl, true);
        SavedProgress::SetInt("Lang", 1);
    }
}

void selectionScreen::OnEnable() {
    // While enabled, the screen pays for each completed video the event announces. The Ref is
    // checked before the call in case the screen can no longer be reached.
    reward_ =
        AdsSequence::onRewardedVideoAdCompletedEvent.Subscribe([self = engine::Ref<selectionScreen>(this)] {
            if (auto* s = self.get()) s->ifVideoWatched();
        });
}

void selectionScreen::OnDisable() {
    reward_.Release();
}

void selectionScreen::OnDestroy() {
    // Another screen may have put itself in ins already; its entry must not be cleared by this one
    // going away.
    if (ins.get() == this) ins.reset();
}

void selectionScreen::Update() {
    // Back closes the exit question if it is up and opens it otherwise. While a settings panel is
    // open the press is left alone here.
    if (engine::UINavigation::BackPressed() && !SettingsPanel::AnyOpen()) {
        if (frontend::IsActive(ExitPnl))
            SetActive(ExitPnl, false);
        else
            ExitWindow();
    }
    // Read again every frame, so a balance changed outside this class also reaches the display.
    scorecount = SavedProgress::GetCoins();
    frontend::SetText(scoretxt, std::to_string(scorecount));
}

// Changes only the look: nothing is saved and textureNo stays as it is. The name is written to
// whichever of the two components the body has.
void selectionScreen::ShowTexture(int x) {
    auto* c = Current();
    const std::string* tex = c ? At(c->P_BodyTexture, x) : nullptr;
    auto* body = c ? c->PlayerBody.get() : nullptr;
    if (!tex || !body) return;
    if (auto* model = body->GetComponent<engine::AnimalModel>()) model->look.bodyTexture = *tex;
    if (auto* mesh = body->GetComponent<engine::MeshRenderer>()) mesh->material.mainTexture = *tex;
}

// textureNo changes together with the picture, 0.4 seconds after the choice, so Next and Previous
// count from the texture actually on show.
engine::Sequence selectionScreen::ChangeTexture(int x) {
    co_await engine::Wait(0.4f);
    textureNo = x;
    ShowTexture(x);
    co_await engine::Wait(0.1f);
}

void selectionScreen::ShowPrice(int price, bool owned) {
    frontend::SetText(Playerprice, owned ? engine::Localization::Get("Owned") : std::to_string(price));
}

// Writing the key also makes a free item owned for good, even if it is given a price later. kind
// has to be passed by value: BuyItem hands in pending_, which is cleared here before kind is read.
void selectionScreen::Select(Pending kind, int index, const std::string& key) {
    SavedProgress::SetInt(key, 1);
    SetActive(playbtn, true);
    SetActive(buyBtn, false);
    pending_ = Pending::None;
    SavedProgress::SetInt(kind == Pending::Texture ? "setTexture" : "setHat", index);
}

// An unowned item at 500 shows "500", is kept for BuyItem and hides the play button; a price of 0
// or less counts as owned. Only one item waits at a time: a later offer replaces it, and selecting
// an owned item drops it.
void selectionScreen::Offer(Pending kind, int index, const std::string& key, int price) {
    const bool owned = Owned(key) || price <= 0;
    ShowPrice(price, owned);
    if (owned) {
        Select(kind, index, key);
        return;
    }
    pending_ = kind;
    pendingIndex_ = index;
    SetActive(playbtn, false);
    SetActive(buyBtn, true);
}

// An index without a texture is logged and changes nothing. The price and buttons update at once,
// while the new look follows from the sequence.
void selectionScreen::ChooseTexture(int x) {
    auto* c = Current();
    const std::string* tex = c ? At(c->P_BodyTexture, x) : nullptr;
    if (!tex) {
        engine::Log::Error("selectionScreen: no body texture " + std::to_string(x));
        return;
    }
    if (auto* a = PlatefomAnimator.get()) a->Play("Move");
    StartSequence(ChangeTexture(x));
    // The price list may be shorter than the texture list; a texture without an entry costs 0 and
    // is therefore free.
    const int* price = At(c->texturePrices, x);
    Offer(Pending::Texture, x, *tex, price ? *price : 0);
}

void selectionScreen::Next() {
    auto* c = Current();
    if (!c || c->P_BodyTexture.empty()) return;
    const int n = static_cast<int>(c->P_BodyTexture.size());
    // Wraps at the end: with three textures, index 2 is followed by 0.
    ChooseTexture(textureNo + 1 < n ? textureNo + 1 : 0);
}

void selectionScreen::Previous() {
    auto* c = Current();
    if (!c || c->P_BodyTexture.empty()) return;
    const int n = static_cast<int>(c->P_BodyTexture.size());
    // Wraps at the start: with three textures, index 0 goes back to 2.
    ChooseTexture(textureNo - 1 >= 0 ? textureNo - 1 : n - 1);
}

void selectionScreen::ChooseHat(int x) {
    auto* c = Current();
    const auto* hat = c ? At(c->Hats, x) : nullptr;
    if (!hat || !hat->get()) {
        engine::Log::Error("selectionScreen: no hat " + std::to_string(x));
        return;
    }
    // The old hat comes off before the new one goes on. In the other order, choosing the hat
    // already worn would leave it hidden.
    if (const auto* shown = At(c->Hats, HatNo)) SetActive(*shown, false);
    HatNo = x;
    SetActive(*hat, true);
    const int* price = At(c->HatsPrices, x);
    Offer(Pending::Hat, x, (*hat)->name, price ? *price : 0);
}

// Offer keeps only the kind and index, so the key and price are looked up again from the lists.
// Does nothing when no item is waiting.
void selectionScreen::BuyItem() {
    auto* c = Current();
    if (!c || pending_ == Pending::None) return;
    const bool texture = pending_ == Pending::Texture;
    std::string key;
    const int* price = nullptr;
    if (texture) {
        if (const auto* tex = At(c->P_BodyTexture, pendingIndex_)) key = *tex;
        price = At(c->texturePrices, pendingIndex_);
    } else {
        if (const auto* hat = At(c->Hats, pendingIndex_); hat && hat->get()) key = (*hat)->name;
        price = At(c->HatsPrices, pendingIndex_);
    }
    const int cost = price ? *price : 0;
    // Without a key the purchase could not be recorded, so it stops before any coins are taken.
    if (key.empty()) return;
    // The saved balance decides, not the displayed scorecount. With 300 coins and a cost of 500
    // the message appears and the item keeps waiting; with exactly 500 the purchase goes through
    // and leaves 0.
    if (SavedProgress::GetCoins() < cost) {
        frontend::SetText(Playerprice, engine::Localization::Get("NotEnoughCoins"));
        return;
    }
    // The item's key is written in the same synced commit as the coins.
    SavedProgress::SetInt(key, 1);
    scorecount = SavedProgress::AddCoins(-cost);
    frontend::SetText(scoretxt, std::to_string(scorecount));
    ShowPrice(cost, true);
    Select(pending_, pendingIndex_, key);
}

void selectionScreen::play() {
    if (SavedProgress::GetInt("DM_Progress") == 1) SavedProgress::SetInt("DM_Progress", 0);
    engine::SceneManager::LoadScene("Loading");
}

void selectionScreen::ChooseGame() {
    SetActive(ChooseGamePnl, true);
}

// World is saved for any x, but only 0 and 1 lead to another scene. FreeMode is cleared so that an
// earlier free-mode choice does not carry over.
void selectionScreen::chooseWorld(int x) {
    SavedProgress::SetInt("World", x);
    SavedProgress::SetInt("FreeMode", 0);
    if (x == 1)
        engine::SceneManager::LoadScene("StuntsSelection");
    else if (x == 0)
        engine::SceneManager::LoadScene("LevelSelection");
}

void selectionScreen::GoToLevelSelection() {
    engine::SceneManager::LoadScene("LevelSelection");
}

void selectionScreen::GoToFreeMode(int FreeMode) {
    // Stored as strictly 0 or 1: an argument of 2, for example, is saved as 0.
    SavedProgress::SetInt("FreeMode", FreeMode == 1 ? 1 : 0);
    engine::SceneManager::LoadScene("Loading");
}

void selectionScreen::getCoins() {
    SetActive(watchVideoPanel, true);
}

// Only requests the video. The coins come later through ifVideoWatched, when the completion event
// fires.
void selectionScreen::watchVideo() {
    SetActive(watchVideoPanel, false);
    frontend::RequestRewardedVideo();
}

void selectionScreen::NowatchVideo() {
    SetActive(watchVideoPanel, false);
}

// Called from the completion event and also registered as an operation; each call adds 1000 coins,
// with no check of its own that a video was requested.
void selectionScreen::ifVideoWatched() {
    SetActive(watchVideoPanel, false);
    scorecount = SavedProgress::AddCoins(1000);
    frontend::SetText(scoretxt, std::to_string(scorecount));
}

void selectionScreen::triggerAudio() {
    ToggleListenerVolume(volumeBtn, volImg);
}

void selectionScreen::ExitWindow() {
    SetActive(ExitPnl, true);
}

void selectionScreen::ExitNo() {
    SetActive(ExitPnl, false);
}

void selectionScreen::Exityes() {
    engine::Application::Quit();
}

void selectionScreen::GotoHome() {
    engine::SceneManager::LoadScene("MainMenu");
}

void selectionScreen::RateNow() {
    if (!storeAddress.empty()) engine::Application::OpenURL(storeAddress);
}

void selectionScreen::moregames() {
    if (!moreGamesAddress.empty()) engine::Application::OpenURL(moreGamesAddress);
}

ENGINE_COMPONENT(selectionScreen);

}  // namespace game
