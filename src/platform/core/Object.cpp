#include "platform/core/Object.h"

#include <vector>

namespace engine {
namespace {
// Frame-thread only, like everything that touches engine objects. Never freed: objects
// still alive at exit (the scene is a static too) must find the table during teardown.
// A look-up reads only the object's slot and then the object, whose own id tells whether
// the slot still holds the object asked for; the generations are read only when a slot is
// taken or given back, so the table a frame's references go through is half as big.
std::vector<Object*>& Slots() {
    static auto* slots = new std::vector<Object*>();
    return *slots;
}
std::vector<std::uint32_t>& Generations() {
    static auto* generations = new std::vector<std::uint32_t>();
    return *generations;
}
std::vector<std::uint32_t>& FreeSlots() {
    static auto* free = new std::vector<std::uint32_t>();
    return *free;
}
}  // namespace

Object::Object() {
    auto& slots = Slots();
    auto& generations = Generations();
    auto& free = FreeSlots();
    std::uint32_t index;
    if (!free.empty()) {
        index = free.back();
        free.pop_back();
    } else {
        index = static_cast<std::uint32_t>(slots.size());
        slots.push_back(nullptr);
        generations.push_back(1);
    }
    slots[index] = this;
    id_ = (static_cast<InstanceId>(generations[index]) << 32) | index;
}

Object::~Object() {
    auto index = static_cast<std::uint32_t>(id_ & 0xffffffffu);
    Slots()[index] = nullptr;
    ++Generations()[index];
    FreeSlots().push_back(index);
}

namespace detail {
Object* LookupObject(InstanceId id) noexcept {
    if (id == 0) return nullptr;
    const auto& slots = Slots();
    auto index = static_cast<std::uint32_t>(id & 0xffffffffu);
    if (index >= slots.size()) return nullptr;
    Object* o = slots[index];
    return o && o->GetInstanceID() == id ? o : nullptr;
}
}  // namespace detail

}  // namespace engine
