/*
 * Puts the ad and banner prefabs on screen, fills them in and runs a full-screen ad until it ends.
 * AdOverlay::Present refuses a second ad, keeps the show's settings and picks a card; Update then
 * adds up elapsed_ and calls End at the full length, unless Close gets there first. The ended_
 * flag keeps End and OnDestroy from both reporting through onEnd. OverlayState holds the current
 * overlay and the card counter for the engine run. Input capture and the cursor are taken in
 * OnEnable and given back through Release. Banners keep no such state: Count searches the scene
 * for them.
 */
#include "platform/services/ads/AdOverlay.h"

#include <cmath>

#include "platform/content/SceneLoader.h"
#include "platform/core/Engine.h"
#include "platform/core/Log.h"
#include "platform/core/Reflect.h"
#include "platform/core/Scene.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/input/Input.h"
#include "platform/services/Localize.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/Text.h"

namespace engine::ads {
namespace {
constexpr const char* kOverlayPrefab = "ui/AdOverlay";
constexpr const char* kBannerPrefab = "ui/AdBanner";

struct OverlayState {
    Ref<AdOverlay> current;
    int shown = 0;  // cards take turns
};
OverlayState& O() {
    static OverlayState s;
    return s;
}

// The variable exists for its initializer, which registers the hook at program start. Each reset
// forgets the overlay and starts again from the first card.
[[maybe_unused]] const bool g_hooks = [] {
    Engine::AddHook(
        Phase::Reset, 0, [] { O() = {}; }, "ads.overlay");
    return true;
}();

SceneObject* Spawn(const char* prefab, std::string* error) {
    std::string why;
    SceneObject* p = content::GetPrefab(prefab, &why);
    if (!p) {
        if (error) *error = why;
        return nullptr;
    }
    SceneObject* o = Scene::Active().Instantiate(p);
    DontDestroyOnLoad(o);
    return o;
}
}  // namespace

void HouseAdCard::Reflect(TypeInfo<HouseAdCard>& t) {
    t.field("sprite", &HouseAdCard::sprite)
        .field("title", &HouseAdCard::title)
        .field("tagline", &HouseAdCard::tagline)
        .field("color", &HouseAdCard::color);
}

void AdOverlay::Reflect(TypeInfo<AdOverlay>& t) {
    t.field("cards", &AdOverlay::cards)
        .field("card", &AdOverlay::card)
        .field("title", &AdOverlay::title)
        .field("tagline", &AdOverlay::tagline)
        .field("countdownLabel", &AdOverlay::countdownLabel)
        .field("countdown", &AdOverlay::countdown)
        .field("networkLabel", &AdOverlay::networkLabel)
        .field("closeButton", &AdOverlay::closeButton)
        .op("Close", &AdOverlay::Close);
}

AdOverlay* AdOverlay::Present(OverlayShow show, std::string* error) {
    if (Current()) {
        if (error) *error = "another ad is on screen";
        return nullptr;
    }
    SceneObject* o = Spawn(kOverlayPrefab, error);
    if (!o) return nullptr;
    auto* overlay = o->GetComponent<AdOverlay>();
    if (!overlay) {
        if (error) *error = std::string(kOverlayPrefab) + " has no AdOverlay";
        Destroy(o);
        return nullptr;
    }
    // Set after the object was instantiated, so OnEnable must not rely on show_; it reads only
    // holding_ and ended_.
    overlay->show_ = std::move(show);
    // The check also keeps the modulo below from dividing by zero. With three cards, successive
    // shows use 0, 1, 2, then 0 again.
    if (!overlay->cards.empty()) {
        overlay->cardIndex_ = O().shown % static_cast<int>(overlay->cards.size());
        const HouseAdCard& c = overlay->cards[static_cast<std::size_t>(overlay->cardIndex_)];
        if (auto* img = overlay->card.get()) {
            img->sprite = c.sprite;
            img->color = c.color;
        }
        if (auto* l = overlay->title.get()) l->SetTerm(c.title);
        if (auto* l = overlay->tagline.get()) l->SetTerm(c.tagline);
    }
    ++O().shown;
    if (auto* l = overlay->countdownLabel.get())
        l->SetTerm(overlay->show_.format == AdFormat::Rewarded ? "Ads_RewardIn" : "Ads_EndsIn");
    if (auto* t = overlay->networkLabel.get()) t->text = overlay->show_.network;
    O().current = overlay;
    // Sets the countdown and the close button now; otherwise they would stay as the prefab has
    // them until the first Update.
    overlay->Refresh();
    return overlay;
}

// An overlay that has ended no longer counts, even while its object awaits destruction, so an
// onEnd callback can present the next ad at once.
AdOverlay* AdOverlay::Current() {
    AdOverlay* o = O().current.get();
    return o && !o->ended_ ? o : nullptr;
}

// With a closeDelay of 5, closing is refused at 4.9 seconds and allowed from 5.0. When
// closableEarly is false this stays false, and the ad runs until Update ends it.
bool AdOverlay::closeAllowed() const {
    return show_.closableEarly && elapsed_ >= show_.closeDelay;
}

void AdOverlay::Close() {
    if (ended_) return;
    // The button only shows when closing is allowed; a script or a message may still ask.
    if (!closeAllowed()) return;
    End(elapsed_ >= show_.length);
}

// The player needs the pointer to close it, even where the game had locked or hidden it.
void AdOverlay::OnEnable() {
    // A second enable while holding would save the ad's free cursor over the game's own settings.
    if (holding_ || ended_) return;
    holding_ = true;
    Input::SetCaptured(true);
    savedLock_ = Cursor::lockState;
    savedVisible_ = Cursor::visible;
    Cursor::lockState = CursorLockMode::None;
    Cursor::visible = true;
}

void AdOverlay::OnDisable() {
    Release();
}

void AdOverlay::Release() {
    // Reached from End and again from OnDisable; the flag makes the later call do nothing, so it
    // cannot disturb a cursor that the game or a following ad has set since.
    if (!holding_) return;
    holding_ = false;
    Input::SetCaptured(false);
    Cursor::lockState = savedLock_;
    Cursor::visible = savedVisible_;
}

void AdOverlay::Update() {
    if (ended_) return;
    elapsed_ += Time::unscaledDeltaTime;
    if (elapsed_ >= show_.length) {
        End(true);
        return;
    }
    Refresh();
}

void AdOverlay::OnDestroy() {
    // Taken away before it ended (the run is ending): the ad was not watched.
    if (!ended_) {
        // Set before the callback, so Current already reports no ad while onEnd runs.
        ended_ = true;
        if (show_.onEnd) show_.onEnd(false);
    }
    // A following ad may already have taken this place, and its reference must stay.
    if (O().current.get() == this) O().current.reset();
}

void AdOverlay::Refresh() {
    // Rounded up, so a 15 second ad starts at 15 and still shows 1 with 0.8 seconds left.
    const float left = std::max(0.f, show_.length - elapsed_);
    if (auto* t = countdown.get()) t->text = std::to_string(static_cast<int>(std::ceil(left)));
    if (auto* b = closeButton.get()) {
        if (b->activeSelf() != closeAllowed()) b->SetActive(closeAllowed());
    }
}

void AdOverlay::End(bool watched) {
    ended_ = true;
    // Has to come before onEnd: an ad presented from the callback saves the cursor in its own
    // OnEnable, and must find the game's settings there.
    Release();
    // Moved to a local so the callback no longer depends on this object. The member is then
    // cleared explicitly, because a moved-from std::function may still hold something.
    auto onEnd = std::move(show_.onEnd);
    show_.onEnd = nullptr;
    Destroy(gameObject());
    if (onEnd) onEnd(watched);
}

// --- banners ---------------------------------------------------------------------------

void AdBanner::Reflect(TypeInfo<AdBanner>& t) {
    t.field("label", &AdBanner::label).field("networkLabel", &AdBanner::networkLabel);
}

AdBanner* AdBanner::Present(const BannerLayout& layout, const std::string& network, std::string* error) {
    SceneObject* o = Spawn(kBannerPrefab, error);
    if (!o) return nullptr;
    auto* b = o->GetComponent<AdBanner>();
    Transform* strip = o->transform()->Find("Strip");
    auto* rt = strip ? strip->gameObject()->GetComponent<RectTransform>() : nullptr;
    if (!b || !rt) {
        if (error) *error = std::string(kBannerPrefab) + " needs an AdBanner and a child \"Strip\"";
        Destroy(o);
        return nullptr;
    }
    // The default height applies to all three positions; x, y and width are read for Custom only.
    const float h = layout.height > 0.f ? layout.height : 120.f;
    switch (layout.position) {
        case BannerPosition::Top:
            // The anchors span the full width, so a sizeDelta of 0 across adds nothing to it; the
            // pivot on the top edge makes the strip hang down into the screen.
            rt->anchorMin = {0.f, 1.f};
            rt->anchorMax = {1.f, 1.f};
            rt->pivot = {0.5f, 1.f};
            rt->anchoredPosition = {0.f, 0.f};
            rt->sizeDelta = {0.f, h};
            break;
        case BannerPosition::Bottom:
            rt->anchorMin = {0.f, 0.f};
            rt->anchorMax = {1.f, 0.f};
            rt->pivot = {0.5f, 0.f};
            rt->anchoredPosition = {0.f, 0.f};
            rt->sizeDelta = {0.f, h};
            break;
        case BannerPosition::Custom:
            rt->anchorMin = rt->anchorMax = {0.f, 1.f};
            rt->pivot = {0.f, 1.f};
            // The layout counts y downwards from the top, the anchored position upwards, hence the
            // sign: x 100, y 50 becomes {100, -50}.
            rt->anchoredPosition = {layout.x, -layout.y};
            rt->sizeDelta = {layout.width > 0.f ? layout.width : 400.f, h};
            break;
    }
    if (auto* t = b->networkLabel.get()) t->text = network;
    return b;
}

int AdBanner::Count() {
    int n = 0;
    for (auto* b : Scene::Active().FindObjectsOfType<AdBanner>(true))
        if (!b->gameObject()->destroyPending()) ++n;
    return n;
}

ENGINE_COMPONENT(AdOverlay);
ENGINE_COMPONENT(AdBanner);

}  // namespace engine::ads
