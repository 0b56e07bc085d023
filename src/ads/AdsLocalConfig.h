#pragma once
// Configures the advertising service from values authored in the scene, through the same
// entry points and in the same order as the ad document does: for levels and fixtures run
// without the document. The lists are written like the document's (names split at commas).
// `networkSettings` names a house-network settings file under content (e.g.
// "ads/networks-fixture") to use instead of content/ads/networks.json.
#include <string>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/ReflectFwd.h"

namespace game {

class AdsLocalConfig : public engine::Behaviour {
  public:
    std::string networkSettings;
    std::string MainMenu, OnSuccess, OnFailure, LoadingScene1, onReward, onNative;
    std::vector<std::string> Adids;

    void Start() override;

    static void Reflect(engine::TypeInfo<AdsLocalConfig>& t);
};

// A document list: split at every comma, nothing trimmed.
std::vector<std::string> SplitAdList(const std::string& text);

}  // namespace game
