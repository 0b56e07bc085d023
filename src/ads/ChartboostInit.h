#pragma once
// Chartboost: carried, never called.
#include "ads/AdNetworkAdapter.h"

namespace game {

class ChartboostInit : public AdNetworkAdapter {
  public:
    explicit ChartboostInit(AdsSequence& service);
};

}  // namespace game
