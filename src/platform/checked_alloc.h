#pragma once
// An allocator for large buffers (bitmaps, depth maps) whose failure must be survivable.
//
// It asks for memory with the non-throwing operator new and throws std::bad_alloc itself, so a
// failed allocation is an ordinary exception in every build (sanitizer runtimes otherwise abort
// the process when a throwing new fails).
#include <cstddef>
#include <new>
#include <vector>

template <class T>
struct CheckedAllocator {
  using value_type = T;
  CheckedAllocator() = default;
  template <class U>
  CheckedAllocator(const CheckedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    if (n > std::size_t(-1) / sizeof(T)) throw std::bad_alloc();
    void* p = ::operator new(n * sizeof(T), std::nothrow);
    if (!p) throw std::bad_alloc();
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t) noexcept { ::operator delete(p); }

  template <class U>
  bool operator==(const CheckedAllocator<U>&) const noexcept { return true; }
};

// A vector whose growth failure throws std::bad_alloc in every build.
template <class T>
using CheckedVector = std::vector<T, CheckedAllocator<T>>;
