#pragma once
// The ad network SDK surface the game's adapters call, served on the desktop by our own
// house-ad network: every named network ("AdMob", "Veldt Ads", "AppLovin", "Vungle",
// "Chartboost", "Facebook Audience Network") is one instance with its own settings
// (AdNetworkSettings.h), so a run can make one network fail while another serves.
//
// An ad unit loads after the network's load delay (counted in run time, like the frame
// loop: a headless run at a fixed frame time sees the same events every time), fills
// with the network's fill rate, and when shown puts a full-screen house ad on screen
// (AdOverlay.h) or, for a banner, a strip at the screen edge.
//
// Threads: the unit's events (loaded, failed to load, opened, rewarded, closed, failed
// to show) are raised on the network's own thread. A listener must not touch game state
// there; it hands the event to the frame thread through the Dispatcher. Events of one
// unit arrive in the order they happened. Events that fall due during a frame are raised
// before the next frame's Dispatch phase drains, so a listener that posts to the
// Dispatcher is heard in that phase. Calls on units are made on the frame thread.
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/services/ads/AdNetworkSettings.h"

namespace engine::ads {

enum class AdFormat { Interstitial, Rewarded, Banner };

enum class AdEventType { Loaded, FailedToLoad, Opened, Rewarded, Closed, FailedToShow };

struct AdEvent {
    AdEventType type = AdEventType::Loaded;
    std::string message;  // why a load or show failed
};

// Called on the network's thread.
using AdListener = std::function<void(const AdEvent&)>;

// What a load asks for besides the unit: the house network keeps it for inspection only.
struct AdRequest {
    bool childDirected = false;
    std::map<std::string, std::string> extras;
};

enum class BannerPosition { Custom, Top, Bottom };

struct BannerLayout {
    BannerPosition position = BannerPosition::Bottom;
    // Custom: size and top-left corner in reference pixels (1920x1080); Top/Bottom span the width.
    float x = 0.f, y = 0.f, width = 0.f, height = 0.f;
};

class AdNetwork;

// One loadable ad: an interstitial, a rewarded video or a banner of one unit id.
class AdUnit {
  public:
    AdUnit(const AdUnit&) = delete;
    AdUnit& operator=(const AdUnit&) = delete;
    ~AdUnit();

    [[nodiscard]] AdFormat format() const noexcept { return format_; }
    [[nodiscard]] const std::string& unitId() const noexcept { return unitId_; }
    [[nodiscard]] AdNetwork& network() const noexcept { return *network_; }

    // Starts a load with this unit id (the unit's own when empty). Loaded or FailedToLoad
    // follows. Nothing happens while a load is running or an ad is ready.
    void Load(std::string unitId = {}, AdRequest request = {});
    // The request of the last load that started.
    [[nodiscard]] AdRequest lastRequest() const;
    [[nodiscard]] bool IsLoaded() const;
    [[nodiscard]] bool IsShowing() const;
    // Shows the loaded ad: Opened, then, for a rewarded video watched to the end, Rewarded,
    // then Closed. False when nothing is loaded, another ad is on screen or the show
    // failed (FailedToShow follows); a failed show uses the ad up.
    bool Show();
    // Banners: takes the strip off the screen (it stays loaded); Show puts it back.
    void Hide();
    // Stops every later event of this unit and takes a banner off the screen.
    void Destroy();

    // For a unit whose network reloads it by itself (Veldt Ads zones): after each close or
    // failed show, and 5 seconds after a failed load.
    void SetAutoReload(bool on);
    BannerLayout banner;

    struct State;

  private:
    friend class AdNetwork;
    AdUnit(AdNetwork* network, AdFormat format, std::string unitId, AdListener listener);
    AdNetwork* network_;
    AdFormat format_;
    std::string unitId_;
    std::shared_ptr<State> state_;
};

class AdNetwork {
  public:
    // The network of that name; an unknown name gets a network that never fills.
    static AdNetwork& Get(std::string_view name);
    // Every named network, in the settings file's order.
    static std::vector<std::string> Names();

    [[nodiscard]] const std::string& name() const noexcept { return name_; }
    [[nodiscard]] NetworkSettings settings() const;

    // Starts the SDK with the network's identifier (logged masked).
    void Initialize(const std::string& appId, bool testMode);
    [[nodiscard]] bool initialized() const;
    [[nodiscard]] bool testMode() const;

    std::shared_ptr<AdUnit> CreateUnit(AdFormat format, std::string unitId, AdListener listener);

    // Units of this network shown so far in this engine run (tests, the developer overlay).
    [[nodiscard]] int shows() const;

    explicit AdNetwork(std::string name);

  private:
    friend class AdUnit;
    std::string name_;
};

// Identifiers in logs: all but the last four characters hidden.
std::string MaskId(std::string_view id);

// The run-time clock the network counts delays in; the frame loop advances it, and waits
// until every event that fell due was raised. Tests may call it between frames.
void AdvanceClock(double now);

}  // namespace engine::ads
