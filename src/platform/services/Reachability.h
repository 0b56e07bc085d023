#pragma once
// Whether the machine has a network at all, as a phone reports Wi-Fi or carrier data.
// The desktop has no carrier: any network interface that is up, other than loopback, and
// holds an address counts as the local network. Tests set the answer.
#include <optional>

namespace engine {

enum class NetworkReachability { NotReachable, ReachableViaCarrierDataNetwork, ReachableViaLocalAreaNetwork };

class Reachability {
  public:
    [[nodiscard]] static NetworkReachability Current();
    // Replaces the real answer until cleared with nullopt (an engine reset does not clear it).
    static void Override(std::optional<NetworkReachability> answer);
};

}  // namespace engine
