#pragma once
// One parallel pass of a bake stage over a texture group: the pass's tasks run on the pool
// threads while the stage's own thread watches the stop request and moves the progress counter.
//
// The stop test and the counter are only touched on the stage's thread (a stop test may be any
// callable, not thread-safe); the tasks see the stop as a flag, test it inside their loops (also
// within a single large face) and report their finished work units.
#include <atomic>
#include <cstddef>
#include <functional>

#include "bake/bake_context.h"

class TStagePass {
 public:
  // ctx and progress may be null: no stop test, no progress. g is the group whose share of the
  // counter the pass moves; units the number of work units its tasks report with Advance.
  TStagePass(BakeContext* ctx, StageProgress* progress, int g, std::size_t units)
      : ctx_(ctx), progress_(progress), g_(g), units_(units) {}

  // Runs body(task) for tasks 0 .. count - 1 on the pool threads. When test_first is set the stop
  // request is tested before any task starts (a stage tests it before a group's first face).
  // True when every task ran to its end; false when a stop was seen and a task gave up (bodies
  // then return early after Stopped()), or when test_first found the stop. Exceptions of the
  // bodies reach the caller.
  bool Run(std::size_t count, const std::function<void(std::size_t)>& body, bool test_first = true);

  // For the tasks: true once the stage has been asked to stop.
  bool Stopped() const { return stop_.load(std::memory_order_relaxed); }
  const std::atomic<bool>& StopFlag() const { return stop_; }
  // For the tasks: a task that returns because of Stopped() says so, so the pass counts as stopped.
  void GaveUp() { gave_up_.store(true, std::memory_order_relaxed); }
  // For the tasks: n more work units done.
  void Advance(std::size_t n = 1) { done_.fetch_add(n, std::memory_order_relaxed); }

 private:
  void Poll();

  BakeContext* ctx_;
  StageProgress* progress_;
  int g_;
  std::size_t units_;
  std::atomic<bool> stop_{false};
  std::atomic<bool> gave_up_{false};
  std::atomic<std::size_t> done_{0};
};
