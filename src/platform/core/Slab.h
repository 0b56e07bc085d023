#pragma once
// Memory for engine objects: objects of one size come from slabs of their own, one after
// another in the order they are made. A scene's thousands of animals then keep each kind of
// component (every status, every controller, every transform) side by side, in the order
// the frame's walks visit them, instead of scattered over the heap between strings and
// vectors; an update pass over 4,000 animals streams through memory.
//
// Frame thread only, like everything that makes or destroys engine objects. A freed block
// goes back to its size's free list and is handed out again; slabs are kept for the life of
// the process. Under AddressSanitizer every object is an allocation of its own, so a use
// after free is still caught.
#include <cstddef>

namespace engine::detail {

[[nodiscard]] void* SlabAllocate(std::size_t size);
void SlabFree(void* p, std::size_t size) noexcept;

}  // namespace engine::detail
