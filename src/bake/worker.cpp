#include "bake/worker.h"

#include <chrono>

TWorkerThread::TWorkerThread(int AMax) : MaxStatus(AMax) {}

TWorkerThread::~TWorkerThread() { WaitFor(); }

void TWorkerThread::Start() {
  if (!thread_.joinable()) thread_ = std::thread([this] { Run(); });
}

void TWorkerThread::WaitFor() {
  if (thread_.joinable() && thread_.get_id() != std::this_thread::get_id()) thread_.join();
}

float TWorkerThread::GetProgress() const {
  if (MaxStatus <= 0) return 0;
  return float(double(FStatus.load(std::memory_order_relaxed)) / MaxStatus);
}

void TWorkerThread::Run() {
  // Cleared on every way out, so a poller never waits for a worker that has ended.
  struct ClearRunning {
    std::atomic<bool>& flag;
    ~ClearRunning() { flag.store(false, std::memory_order_release); }
  } clear{FIsRunning};
  try {
    Execute();
  } catch (...) {
    fatal_ = std::current_exception();
  }
}

bool TWorkerThread::KeepLayer(int Layer, int Count) {
  return NamedAllocation("the backup of the layers",
                         [&] { return backup_.Save(Layer, Count, [this] { return Terminated(); }); });
}

bool TWorkerThread::Conclude() {
  WaitFor();
  const bool complete = !Terminated() && !fatal_;
  if (complete)
    backup_.Release();
  else
    backup_.Restore();
  return complete;
}

bool RunWorker(TWorkerThread& W, const TWorkerPoll& poll, int interval_ms) {
  W.Start();
  // Without a poll there is nothing to do meanwhile: wait for the thread's end itself.
  while (poll && W.IsRunning()) {
    poll(W);
    std::this_thread::sleep_for(std::chrono::milliseconds(interval_ms));
  }
  W.WaitFor();
  if (poll) poll(W);
  const bool complete = W.Conclude();
  if (W.FatalException()) std::rethrow_exception(W.FatalException());
  return complete;
}
