#include "platform/core/Object.h"

#include <vector>

namespace engine {
namespace {
struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};
// Frame-thread only, like everything that touches engine objects. Never freed: objects
// still alive at exit (the scene is a static too) must find the table during teardown.
std::vector<Slot>& Slots() {
    static auto* slots = new std::vector<Slot>();
    return *slots;
}
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free = new std::vector<std::uint32_t>();
    return *free;
}
}  // namespace

Object::Object() {
    auto& slots = Slots();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back({});
    }
    slots[index].object = this;
    id_ = (static_cast<InstanceId>(slots[index].generation) << 32) | index;
}

Object::~Object() {
    auto& slots = Slots();
    auto index = static_cast<std::uint32_t>(id_ & 0xffffffffu);
    slots[index].object = nullptr;
    ++slots[index].generation;
    FreeSlots().push_back(index);
}

namespace detail {
Object* LookupObject(InstanceId id) noexcept {
    if (id == 0) return nullptr;
    const auto& slots = Slots();
    auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
    if (index >= slots.size()) return nullptr;
    const Slot& s = slots[index];
    return s.generation == static_cast<std::uint32_t>(id >> 32) ? s.object : nullptr;
}
}  // namespace detail

}  // namespace engine
