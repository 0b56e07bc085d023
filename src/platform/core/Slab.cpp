#include "platform/core/Slab.h"

#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#define WK_SLAB_OFF 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define WK_SLAB_OFF 1
#endif
#endif

namespace engine::detail {

#ifdef WK_SLAB_OFF
void* SlabAllocate(std::size_t size) {
    return ::operator new(size);
}

void SlabFree(void* p, std::size_t /*size*/) noexcept {
    ::operator delete(p);
}
#else
namespace {
constexpr std::size_t kGrain = 16;      // every block keeps the alignment new gives
constexpr std::size_t kLargest = 4096;  // bigger objects are rare: plain allocations
constexpr std::size_t kSlabBytes = 64 * 1024;

struct FreeBlock {
    FreeBlock* next;
};

struct SizeClass {
    FreeBlock* free = nullptr;
    char* next = nullptr;  // the unused rest of the newest slab
    char* end = nullptr;
};

// Never freed: objects still alive at exit (the scene is a static too) give their memory
// back during teardown.
std::vector<SizeClass>& Classes() {
    static auto* classes = new std::vector<SizeClass>(kLargest / kGrain + 1);
    return *classes;
}

constexpr std::size_t Rounded(std::size_t size) {
    return (size + kGrain - 1) / kGrain * kGrain;
}
}  // namespace

void* SlabAllocate(std::size_t size) {
    const std::size_t block = Rounded(size);
    if (block > kLargest) return ::operator new(size);
    SizeClass& c = Classes()[block / kGrain];
    if (FreeBlock* f = c.free) {
        c.free = f->next;
        return f;
    }
    if (static_cast<std::size_t>(c.end - c.next) < block) {
        const std::size_t bytes = kSlabBytes > block * 16 ? kSlabBytes : block * 16;
        c.next = static_cast<char*>(::operator new (bytes, std::align_val_t{64}));
        c.end = c.next + bytes;
    }
    void* p = c.next;
    c.next += block;
    return p;
}

void SlabFree(void* p, std::size_t size) noexcept {
    if (!p) return;
    const std::size_t block = Rounded(size);
    if (block > kLargest) {
        ::operator delete(p);
        return;
    }
    SizeClass& c = Classes()[block / kGrain];
    c.free = ::new (p) FreeBlock{c.free};
}
#endif

}  // namespace engine::detail
