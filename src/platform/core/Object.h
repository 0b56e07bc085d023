#pragma once
// Engine objects and weak references to them.
//
// Every scene object and component has an InstanceId made of a slot index and a
// generation. A stale id (its object destroyed) never matches again, so a Ref<T>
// reads as null once its target is gone instead of dangling.
#include <cstddef>
#include <cstdint>
#include <type_traits>

#include "platform/core/Slab.h"

namespace engine {

using InstanceId = std::uint64_t;  // 0 is "none"

class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    [[nodiscard]] InstanceId GetInstanceID() const noexcept { return id_; }

    // Objects of one kind are kept side by side (see Slab.h).
    static void* operator new(std::size_t size) { return detail::SlabAllocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { detail::SlabFree(p, size); }

  private:
    InstanceId id_;
};

namespace detail {
// The live object with this id, or nullptr.
Object* LookupObject(InstanceId id) noexcept;
}  // namespace detail

// Untyped part of Ref<T>, so reflection can visit and remap references generically.
class RefBase {
  public:
    [[nodiscard]] InstanceId id() const noexcept { return id_; }
    [[nodiscard]] Object* object() const noexcept { return detail::LookupObject(id_); }

  protected:
    RefBase() = default;
    explicit RefBase(InstanceId id) : id_(id) {}
    InstanceId id_ = 0;
    friend struct RefAccess;
};

struct RefAccess {
    static void Set(RefBase& r, InstanceId id) noexcept { r.id_ = id; }
};

template <class T>
class Ref : public RefBase {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* p) : RefBase(p ? static_cast<const Object*>(p)->GetInstanceID() : 0) {}
    template <class U>
    requires std::is_base_of_v<T, U> Ref(const Ref<U>& other) : RefBase(other.id()) {}

    // The target, or nullptr once it was destroyed (or never set).
    [[nodiscard]] T* get() const noexcept { return static_cast<T*>(detail::LookupObject(id_)); }
    T* operator->() const noexcept { return get(); }
    T& operator*() const noexcept { return *get(); }
    explicit operator bool() const noexcept { return get() != nullptr; }
    void reset() noexcept { id_ = 0; }

    friend bool operator==(const Ref& a, const Ref& b) noexcept { return a.id_ == b.id_; }
    friend bool operator==(const Ref& a, const T* b) noexcept { return a.get() == b; }
};

}  // namespace engine
