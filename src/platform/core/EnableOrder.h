#pragma once
// Live components of one kind in the order they were enabled (cameras, canvases): a
// registry their OnEnable/OnDisable keep, read by whoever must walk all of them.
#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/Component.h"
#include "platform/core/Engine.h"
#include "platform/core/SceneObject.h"

namespace engine {

template <class T>
class EnableOrder {
  public:
    static void Add(T* c) {
        auto& v = Ids();
        if (std::find(v.begin(), v.end(), c->GetInstanceID()) == v.end()) v.push_back(c->GetInstanceID());
        ++Changes();
    }
    static void Remove(T* c) {
        std::erase(Ids(), c->GetInstanceID());
        ++Changes();
    }
    // Changes with every Add and Remove: a list built from Live() is good while it is the same.
    static std::uint64_t Version() { return Changes(); }
    // Active and enabled, in enable order: a copy, so callers may enable and disable while walking it.
    // Ones being removed this frame are still in it.
    static std::vector<T*> Live() {
        std::vector<T*> out;
        for (InstanceId id : Ids()) {
            auto* c = dynamic_cast<T*>(detail::LookupObject(id));
            if (c && c->isActiveAndEnabled()) out.push_back(c);
        }
        return out;
    }

  private:
    static std::uint64_t& Changes() {
        static std::uint64_t n = 0;
        return n;
    }
    static std::vector<InstanceId>& Ids() {
        static std::vector<InstanceId> ids;
        // Scene teardown empties it through OnDisable; the reset is a safety net.
        [[maybe_unused]] static const bool hooked = [] {
            Engine::AddHook(
                Phase::Reset, 0,
                [] {
                    ids.clear();
                    ++Changes();
                },
                "enable order");
            return true;
        }();
        return ids;
    }
};

}  // namespace engine
