#pragma once
// The base of the bake workers: one bake runs on its own thread while the user-interface thread
// polls its progress and may ask it to stop.
//
// The progress counter, the running flag and the stop request are atomics: the worker writes the
// first two, the user-interface thread sets the last and reads the others, without locks.
//
// A bake that does not run to its end leaves the user's work as it was: the worker sets aside the
// layer it is about to write (KeepLayer) and its owner, once the thread has ended, either drops
// that copy or puts it back (Conclude).
#include <atomic>
#include <exception>
#include <functional>
#include <thread>

#include "bake/bake_context.h"
#include "bake/texture_set.h"

class TWorkerThread {
 public:
  // The worker is created suspended: Start runs Execute on a new thread. The counter starts at 0,
  // the running flag set.
  explicit TWorkerThread(int AMax);
  // Waits for the thread's end. A descendant must call WaitFor in its own destructor, since
  // Execute may still use its fields.
  virtual ~TWorkerThread();
  TWorkerThread(const TWorkerThread&) = delete;
  TWorkerThread& operator=(const TWorkerThread&) = delete;

  // Starts the thread; only the first call has an effect.
  void Start();
  // Asks the bake to stop: a stage returns at its next test, and the bake ends without writing a
  // layer that it had not begun (Conclude then puts back what it wrote).
  void Terminate() { FTerminated.store(true, std::memory_order_relaxed); }
  bool Terminated() const { return FTerminated.load(std::memory_order_relaxed); }
  // Waits until the thread has ended (at once when it was never started).
  void WaitFor();

  // FStatus / MaxStatus; 0 while MaxStatus is not above 0.
  float GetProgress() const;
  // True from creation until Execute has ended, however it ends (an exception included).
  bool IsRunning() const { return FIsRunning.load(std::memory_order_acquire); }
  float Status() const { return FStatus.load(std::memory_order_relaxed); }
  // The exception that ended Execute, or null; meaningful once IsRunning is false (it is stored
  // before the running flag is cleared).
  std::exception_ptr FatalException() const { return fatal_; }

  // For the owner, on its own thread: waits for the thread's end, then settles the layer set aside
  // by KeepLayer. A bake asked to stop at any time before this call, or ended by an exception,
  // did not run to its end: the layer is put back as it was before the bake, in every texture,
  // with its use flag. Otherwise the bake's layer stays and the copy goes. True in the second case.
  // A worker destroyed without this call keeps what its stages wrote.
  bool Conclude();

  // The counter's value when every reporting stage has run to its end.
  const int MaxStatus;

 protected:
  // The bake; runs on the worker thread. Stages reach the stop request and the counter through
  // Context().
  virtual void Execute() = 0;
  BakeContext& Context() { return ctx_; }
  // Sets aside layer Layer of the textures of the first Count groups before a stage writes it, for
  // Conclude. False when a stop request came meanwhile: Execute then returns before its stages.
  // Memory that cannot be had throws an OutOfMemoryError named "the backup of the layers".
  bool KeepLayer(int Layer, int Count);

 private:
  void Run();

  std::atomic<float> FStatus{0};
  std::atomic<bool> FIsRunning{true};
  std::atomic<bool> FTerminated{false};
  BakeContext ctx_{FTerminated, FStatus};
  std::exception_ptr fatal_;
  TTxLayerBackup backup_;
  std::thread thread_;
};

// Called while a worker runs, with the worker (to read its progress or ask it to stop).
using TWorkerPoll = std::function<void(TWorkerThread&)>;

// Starts W, calls poll (when given) every interval_ms milliseconds while W runs and once more
// after it has ended, waits for the thread, concludes it (Conclude) and rethrows the exception
// that ended Execute, if any; true when the bake ran to its end. For tools, tests and benchmarks;
// the application polls from its progress dialog instead.
bool RunWorker(TWorkerThread& W, const TWorkerPoll& poll = {}, int interval_ms = 10);
