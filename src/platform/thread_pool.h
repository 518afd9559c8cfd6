#pragma once
// The process's pool of worker threads for the heavy per-texel and per-face loops.
//
// The threads are created on first use and live until the program ends (or the count changes);
// a parallel loop only hands them work. A thread out of work, and a caller waiting for a loop's
// end, keep checking for a fifth of a millisecond (yielding the processor in between) before they
// sleep, since the loops of one task follow each other closely and waking a thread costs more. The calling thread does not run loop bodies: it waits and
// meanwhile runs the poll callback, so anything that must stay on the calling thread (a bake's stop
// test and progress counter, a progress bar, user-interface hooks) lives there. Loop bodies must
// never call user-interface hooks.
//
// Results must not depend on the thread count: a loop's bodies write disjoint data, or data whose
// final value does not depend on which body ran first.
#include <algorithm>
#include <cstddef>
#include <functional>

// The number of pool threads the parallel loops use (at least 1).
int ThreadCount();
// Sets the number of pool threads; count < 1 restores the default, the hardware's concurrency.
// Call it while no parallel loop runs (tests and benchmarks compare thread counts with it).
void SetThreadCount(int count);
// How many of the ThreadCount pool threads have not been started yet (they start with the first
// parallel loop and then stay).
int PoolThreadsToStart();

// Runs body(i) once for every i in [0, count), spread over the pool threads in no fixed order, and
// returns when all have run. While waiting, the calling thread calls poll (when given) about every
// poll_ms milliseconds, and once more before returning.
//
// The first exception thrown by a body or by poll is rethrown here once every running body has
// returned; bodies not yet started are then skipped. When the pool is already busy (a loop started
// from inside a body, or from another thread while a loop runs), the bodies run one after another
// on the calling thread, with poll between them: the results stay the same. So does a loop of one
// body without poll (small work is not worth waking the threads for).
void ParallelFor(std::size_t count, const std::function<void(std::size_t)>& body,
                 const std::function<void()>& poll = {}, int poll_ms = 2);

// [begin, end) of part `part` when `total` items are cut into `parts` nearly equal parts.
inline std::size_t PartBegin(std::size_t total, std::size_t parts, std::size_t part) {
  return total / parts * part + (part < total % parts ? part : total % parts);
}

// block(begin, end) over [0, n) in blocks of about 64K values, spread over the pool threads; a
// range of one block or less runs at once on the calling thread. block must not throw, and must
// give the same result when it runs over a range twice: when the loop's own memory cannot be had,
// the whole range runs once more on the calling thread, so that a fill or copy never fails.
template <class Block>
void ParallelBlocks(std::size_t n, Block&& block) noexcept {
  constexpr std::size_t kSerial = std::size_t(1) << 16;
  if (n > kSerial) {
    const std::size_t parts = (n + kSerial - 1) / kSerial;
    try {
      ParallelFor(parts, [&](std::size_t p) { block(PartBegin(n, parts, p), PartBegin(n, parts, p + 1)); });
      return;
    } catch (...) {
    }
  }
  block(std::size_t(0), n);
}

// dst[i] := src[i] for the n values (the ranges must not overlap), large blocks spread over the
// pool threads.
template <class T>
void ParallelCopy(const T* src, std::size_t n, T* dst) {
  ParallelBlocks(n, [&](std::size_t begin, std::size_t end) { std::copy(src + begin, src + end, dst + begin); });
}

// Every one of the n values at data := value, large blocks spread over the pool threads.
template <class T>
void ParallelFill(T* data, std::size_t n, const T& value) {
  ParallelBlocks(n, [&](std::size_t begin, std::size_t end) { std::fill(data + begin, data + end, value); });
}
