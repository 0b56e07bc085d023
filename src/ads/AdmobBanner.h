#pragma once
// AdMob banners: the fixed-size one at a fixed position and the full-width one at the top.
// A new request takes any banner already up off the screen, so there is never more than one.
#include <memory>
#include <string>

#include <glm/glm.hpp>

#include "ads/AdNetworkAdapter.h"

namespace game {

class AdmobBanner : public AdNetworkAdapter {
  public:
    explicit AdmobBanner(AdsSequence& service);

    std::shared_ptr<engine::ads::AdUnit> bannerView;
    std::shared_ptr<engine::ads::AdUnit> bannerViewloading;
    glm::vec2 adSize{400.f, 60.f};  // density-independent pixels

    void RequestBanner(const std::string& id);
    void RequestBannerLoding(const std::string& id);
    void DestroyBanner();

  private:
    void Drop();
    std::shared_ptr<engine::ads::AdUnit> Create(const std::string& unit,
                                                const engine::ads::BannerLayout& layout);
};

}  // namespace game
