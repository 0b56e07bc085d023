/*
 * Answers whether the machine is on a network by walking the system's interface list, unless
 * Override has stored an answer in the atomic g_override, which then wins.
 */
#include "platform/services/Reachability.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>

#include <atomic>

namespace engine {
namespace {
// -1: ask the system; otherwise the overriding answer.
std::atomic<int> g_override{-1};
}  // namespace

NetworkReachability Reachability::Current() {
    if (const int o = g_override.load(); o >= 0) return static_cast<NetworkReachability>(o);
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) != 0) return NetworkReachability::NotReachable;
    bool up = false;
    for (ifaddrs* a = list; a && !up; a = a->ifa_next) {
        // An interface may be listed with a null ifa_addr, so this test must come before sa_family
        // is read below.
        if (!a->ifa_addr || (a->ifa_flags & IFF_LOOPBACK) || !(a->ifa_flags & IFF_UP) ||
            !(a->ifa_flags & IFF_RUNNING))
            continue;
        up = a->ifa_addr->sa_family == AF_INET || a->ifa_addr->sa_family == AF_INET6;
    }
    freeifaddrs(list);
    return up ? NetworkReachability::ReachableViaLocalAreaNetwork : NetworkReachability::NotReachable;
}

void Reachability::Override(std::optional<NetworkReachability> answer) {
    g_override = answer ? static_cast<int>(*answer) : -1;
}

}  // namespace engine
