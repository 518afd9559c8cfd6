#pragma once
// An allocator for large buffers (bitmaps, depth maps) whose failure must be survivable.
//
// It asks for memory with the non-throwing operator new and throws std::bad_alloc itself, so a
// failed allocation is an ordinary exception in every build (sanitizer runtimes otherwise abort
// the process when a throwing new fails).
#include <cstddef>
#include <new>
#include <utility>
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

// The same allocator, except that elements made without a value are default-initialised: a
// resize leaves trivial elements (numbers, plain records) unwritten, for large buffers that are
// filled right after, by several threads at once.
template <class T>
struct CheckedUninitAllocator : CheckedAllocator<T> {
  CheckedUninitAllocator() = default;
  template <class U>
  CheckedUninitAllocator(const CheckedUninitAllocator<U>&) noexcept {}

  template <class U>
  void construct(U* p) noexcept(noexcept(U())) {
    ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }

  template <class U>
  bool operator==(const CheckedUninitAllocator<U>&) const noexcept { return true; }
};

template <class T>
using CheckedUninitVector = std::vector<T, CheckedUninitAllocator<T>>;
