/*
 * Ties an adapter to its network's SDK and carries events between threads in two steps. The SDK
 * calls the listener, which only posts; the posted closure later runs the handler if the service
 * reference still resolves.
 */
#include "ads/AdNetworkAdapter.h"

#include "ads/AdsSequence.h"
#include "platform/core/Engine.h"
#include "platform/services/Dispatcher.h"

namespace game {

AdNetworkAdapter::AdNetworkAdapter(AdsSequence& service, const char* network)
    : service_(&service), sdk_(&engine::ads::AdNetwork::Get(network)) {}

// With no live service instance, test mode counts as off.
bool AdNetworkAdapter::TestAds() {
    auto* s = AdsSequence::instance.get();
    return s && s->Test_Ads;
}

// A format without a test unit gives an empty string.
std::string AdNetworkAdapter::TestUnit(const char* format) const {
    const auto settings = sdk_->settings();
    auto it = settings.testUnits.find(format);
    return it == settings.testUnits.end() ? std::string() : it->second;
}

AdsSequence* AdNetworkAdapter::service() const {
    return service_.get();
}

engine::ads::AdListener AdNetworkAdapter::OnFrameThread(
    std::function<void(const engine::ads::AdEvent&)> handler) {
    // The adapter lives exactly as long as its service, so a live service means a live adapter.
    return [service = service_, run = engine::Engine::RunNumber(),
            handler = std::move(handler)](const engine::ads::AdEvent& e) {
        // The closure takes its own copy of the event, since the SDK's reference may end with the
        // call.
        engine::Dispatcher::Post(run, [service, handler, e] {
            if (service.get()) handler(e);
        });
    };
}

}  // namespace game
