#pragma once
// What a bake stage needs from the worker that runs it: the stop request and the progress counter.
//
// The worker owns both; the stage only reads the stop request (once per face) and writes the
// counter (once per face). Both are atomics, so the user-interface thread may set the stop request
// and read the counter while a stage runs; a stage run without a worker (tests, tools) passes its
// own pair, or a test of its own for the stop request.
#include <atomic>
#include <cmath>
#include <functional>
#include <utility>

class BakeContext {
 public:
  using StopTest = std::function<bool()>;

  BakeContext(const std::atomic<bool>& stop, std::atomic<float>& status)
      : stop_([&stop] { return stop.load(std::memory_order_relaxed); }), status_(status) {}
  BakeContext(StopTest stop, std::atomic<float>& status) : stop_(std::move(stop)), status_(status) {}

  // True once the worker has been asked to stop.
  bool StopRequested() const { return stop_(); }
  // The progress counter: 100 per texture group and reporting stage.
  float Status() const { return status_.load(std::memory_order_relaxed); }
  void SetStatus(float value) { status_.store(value, std::memory_order_relaxed); }

 private:
  StopTest stop_;
  std::atomic<float>& status_;
};

// The progress of one reporting stage: every such stage adds 100 per texture group, advanced after
// each face whether the face was entered or skipped.
class StageProgress {
 public:
  // Takes the counter's value at the stage's start as its base.
  explicit StageProgress(BakeContext& ctx) : ctx_(ctx), base_(ctx.Status()) {}
  // After face j (0-based) of group g, which has c faces: base + (g + (j + 1) / c) * 100.
  void FaceDone(int g, int j, int c) {
    ctx_.SetStatus(float(double(base_) + (double(g) + double(j + 1) / double(c)) * 100.0));
  }
  // While group g runs on several threads: base + (g + fraction) * 100 for the share of its work
  // done, fraction below 1.
  void GroupPart(int g, double fraction) {
    const float end = float(double(base_) + (double(g) + 1.0) * 100.0);
    const float value = float(double(base_) + (double(g) + fraction) * 100.0);
    // Kept below the group's end, which tells that the group is finished.
    ctx_.SetStatus(value < end ? value : std::nextafter(end, 0.0f));
  }
  // After the last face of group g: base + (g + 1) * 100, the value FaceDone gives then. Also
  // after a group without faces, so the counter ends at the stage's full share.
  void GroupDone(int g) { ctx_.SetStatus(float(double(base_) + (double(g) + 1.0) * 100.0)); }

 private:
  BakeContext& ctx_;
  float base_;
};
