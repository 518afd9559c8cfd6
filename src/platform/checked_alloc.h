#pragma once
// An allocator for large buffers (bitmaps, depth maps) whose failure must be survivable.
//
// It asks for memory with the non-throwing operator new and throws a std::bad_alloc itself, so a
// failed allocation is an ordinary exception in every build (sanitizer runtimes otherwise abort
// the process when a throwing new fails).
//
// It also counts the bytes it holds, and a limit on them can be set: tests stand in for a machine
// with less memory this way, whatever memory this one has.
//
// Its failures say how many bytes could not be had, and the work that asked for them can add its
// name (NamedAllocation), so that a person can be told what needed the memory.
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <utility>
#include <vector>

// A std::bad_alloc that knows what failed: Buffer() names it for a person ("the depth map"; null
// when unnamed) and Bytes() is the size asked for (0 when unknown).
class OutOfMemoryError : public std::bad_alloc {
 public:
  // buffer must be a string literal (or live as long as the program).
  explicit OutOfMemoryError(std::uint64_t bytes, const char* buffer = nullptr) noexcept
      : bytes_(bytes), buffer_(buffer) {}
  const char* what() const noexcept override { return "not enough memory"; }
  const char* Buffer() const noexcept { return buffer_; }
  std::uint64_t Bytes() const noexcept { return bytes_; }

 private:
  std::uint64_t bytes_;
  const char* buffer_;
};

// Runs work() and returns its result; a std::bad_alloc from it that names nothing yet leaves as an
// OutOfMemoryError named buffer (a string literal), with the bytes it knew.
template <class Work>
decltype(auto) NamedAllocation(const char* buffer, Work&& work) {
  try {
    return std::forward<Work>(work)();
  } catch (const OutOfMemoryError& e) {
    if (e.Buffer()) throw;
    throw OutOfMemoryError(e.Bytes(), buffer);
  } catch (const std::bad_alloc&) {
    throw OutOfMemoryError(0, buffer);
  }
}

namespace checked_alloc_detail {
inline std::atomic<std::size_t> bytes_held{0};
inline std::atomic<std::size_t> bytes_limit{std::size_t(-1)};
}  // namespace checked_alloc_detail

// The bytes that the checked allocators hold at this moment, over all threads.
inline std::size_t CheckedBytesHeld() { return checked_alloc_detail::bytes_held.load(); }
// From now on an allocation fails (OutOfMemoryError) when the bytes held would exceed limit;
// std::size_t(-1), the default, is no limit. Memory already held stays.
inline void SetCheckedBytesLimit(std::size_t limit) { checked_alloc_detail::bytes_limit.store(limit); }

template <class T>
struct CheckedAllocator {
  using value_type = T;
  CheckedAllocator() = default;
  template <class U>
  CheckedAllocator(const CheckedAllocator<U>&) noexcept {}

  T* allocate(std::size_t n) {
    using namespace checked_alloc_detail;
    if (n > std::size_t(-1) / sizeof(T)) throw OutOfMemoryError(0);
    const std::size_t bytes = n * sizeof(T);
    const std::size_t held = bytes_held.fetch_add(bytes) + bytes;
    void* p = held < bytes || held > bytes_limit.load() ? nullptr : ::operator new(bytes, std::nothrow);
    if (!p) {
      bytes_held.fetch_sub(bytes);
      throw OutOfMemoryError(bytes);
    }
    return static_cast<T*>(p);
  }
  void deallocate(T* p, std::size_t n) noexcept {
    checked_alloc_detail::bytes_held.fetch_sub(n * sizeof(T));
    ::operator delete(p);
  }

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
