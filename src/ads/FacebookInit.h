#pragma once
// Facebook Audience Network: carried, never called.
#include "ads/AdNetworkAdapter.h"

namespace game {

class FacebookInit : public AdNetworkAdapter {
  public:
    explicit FacebookInit(AdsSequence& service);
};

}  // namespace game
