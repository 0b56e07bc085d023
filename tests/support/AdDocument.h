#pragma once
// A scene with the advertising service, the ad document reader (pointed at a loopback
// server) and the promotion pop-up, for the tests of the remote configuration.
#include <nlohmann/json.hpp>
#include <string>

namespace wktest {

constexpr const char* kAdDocumentPath = "/AdsXML/ZID/com.wildkin.animalfamily.xml";

inline nlohmann::json RemoteAdsScene() {
    return {
        {"objects",
         {{{"name", "Ads"},
           {"components",
            {{{"type", "AdsSequence"}}, {{"type", "Reader"}, {"settings", "ads/remote-tests"}}}}},
          {{"name", "Promo"},
           {"components", {{{"type", "Promo_Image"}, {"promoImage", {{"ref", "UI/Pop"}}}}}}},
          {{"name", "UI"},
           {"components", {{{"type", "Canvas"}}}},
           {"children",
            {{{"name", "Pop"},
              {"components", {{{"type", "RectTransform"}}, {{"type", "Image"}}, {{"type", "Button"}}}}}}}}}}};
}

}  // namespace wktest
