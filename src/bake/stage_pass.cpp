/*
 * Runs a pass's tasks through ParallelFor, handing it Poll to turn a stop request into the flag
 * and to report the group's fraction done.
 */
#include "bake/stage_pass.h"

#include "platform/thread_pool.h"

bool TStagePass::Run(std::size_t count, const std::function<void(std::size_t)>& body,
                     bool test_first) {
  if (test_first && ctx_ && ctx_->StopRequested()) {
    stop_.store(true, std::memory_order_relaxed);
    return false;
  }
  ParallelFor(count, body, [this] { Poll(); });
  // A stop seen after every task finished still returns true: only a task's GaveUp counts.
  return !gave_up_.load(std::memory_order_relaxed);
}

void TStagePass::Poll() {
  if (ctx_ && !Stopped() && ctx_->StopRequested()) stop_.store(true, std::memory_order_relaxed);
  const std::size_t done = done_.load(std::memory_order_relaxed);
  // Below the group's end until the stage declares the group finished.
  if (progress_ && units_ > 0 && done < units_) progress_->GroupPart(g_, double(done) / double(units_));
}
