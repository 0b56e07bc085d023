#pragma once
// What the house-ad network puts on screen.
//
// AdOverlay: a shown interstitial or rewarded video. The prefab content/prefabs/ui/AdOverlay
// (root "Ads", a canvas above every other) covers the window with one of the game's own
// promotional cards, a countdown, and a close button ("Ads/Close") that appears when the
// network allows closing. It plays for the network's video length in run time, whatever the
// game's time scale; at the end it closes by itself as watched, and a close before the end
// counts as not watched. While it is on screen the game reads no input (Input::SetCaptured).
//
// AdBanner: a banner strip at the screen edge (content/prefabs/ui/AdBanner).
//
// Both survive scene loads; they are frame-thread objects the network creates and removes.
#include <functional>
#include <glm/glm.hpp>
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"
#include "platform/input/Input.h"
#include "platform/services/ads/AdNetwork.h"
#include "platform/ui/Sprite.h"

namespace engine {
class Image;
class Text;
class Localize;
class RectTransform;
}  // namespace engine

namespace engine::ads {

// One promotional card: its picture and its two lines (localisation terms).
struct HouseAdCard {
    Sprite sprite;
    std::string title;
    std::string tagline;
    glm::vec4 color{1.f};
    static void Reflect(TypeInfo<HouseAdCard>& t);
};

struct OverlayShow {
    std::string network;
    AdFormat format = AdFormat::Interstitial;
    float length = 15.f;
    bool closableEarly = true;
    float closeDelay = 5.f;
    // Called once, on the frame thread: true when watched to the end.
    std::function<void(bool watched)> onEnd;
};

class AdOverlay : public Behaviour {
  public:
    std::vector<HouseAdCard> cards;
    Ref<Image> card;
    Ref<Localize> title;
    Ref<Localize> tagline;
    Ref<Localize> countdownLabel;
    Ref<Text> countdown;
    Ref<Text> networkLabel;
    Ref<SceneObject> closeButton;

    // Puts a new overlay on screen; nullptr (and *error) when one is already up or the
    // prefab cannot be loaded.
    static AdOverlay* Present(OverlayShow show, std::string* error);
    // The overlay on screen, or nullptr.
    static AdOverlay* Current();

    // The close button: ends the ad, watched only if its time had run out.
    void Close();

    [[nodiscard]] float elapsed() const noexcept { return elapsed_; }
    [[nodiscard]] bool closeAllowed() const;
    [[nodiscard]] int cardIndex() const noexcept { return cardIndex_; }

    void OnEnable() override;
    void OnDisable() override;
    void Update() override;
    void OnDestroy() override;

    static void Reflect(TypeInfo<AdOverlay>& t);

  private:
    void Refresh();
    void End(bool watched);
    void Release();
    OverlayShow show_;
    float elapsed_ = 0.f;
    int cardIndex_ = 0;
    bool ended_ = false;
    bool holding_ = false;  // the input and the cursor
    CursorLockMode savedLock_ = CursorLockMode::None;
    bool savedVisible_ = true;
};

class AdBanner : public Behaviour {
  public:
    Ref<Localize> label;
    Ref<Text> networkLabel;

    // A strip laid out as asked; nullptr (and *error) when the prefab cannot be loaded.
    static AdBanner* Present(const BannerLayout& layout, const std::string& network, std::string* error);
    // Banners on screen now.
    [[nodiscard]] static int Count();

    static void Reflect(TypeInfo<AdBanner>& t);
};

}  // namespace engine::ads
