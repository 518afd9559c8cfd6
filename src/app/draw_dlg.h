#pragma once
// The bake progress dialog: runs one bake on a worker thread, shows its progress and offers
// Cancel; the entry points return when the bake has ended.
#include <exception>
#include <memory>

#include <QDialog>

#include "bake/worker.h"
#include "model/model.h"

class QProgressBar;
class QPushButton;
class QTimer;

class TDrawDlg : public QDialog {
 public:
  explicit TDrawDlg(QWidget* owner);
  ~TDrawDlg() override;

  // The texture bake of the current view direction; returns when it has ended or was cancelled.
  // True when it ran to its end; otherwise the textures are as they were before it. A bake ended
  // by an error (not by a stop request) says so in one error box, after the dialog has closed.
  bool TextureBake(TOBJStates& CS, int dpWidth);
  // The shade bake, with the same result; with ShadingType 3 the Sumi dialog (SumiDlg) asks first
  // and a Cancel there starts nothing, as does a missing Sumi dialog.
  bool ShadowBake(TOBJStates& CS, const TDbl3D& Light, const TDbl3D& Eye, int dpWidth);

  // Every 100 ms: progress while the worker runs; once it has ended, concludes it (a bake stopped
  // while the dialog showed, or failed, puts the textures back), keeps the error of a failed bake
  // that was not stopped for the entry point to report, frees the worker and closes.
  void Timer1Timer();
  // Asks the running worker to stop; the dialog closes when it has ended.
  void BtCancelClick();

  // True while a worker exists (from the start of a bake until the timer has freed it).
  bool Busy() const { return Worker != nullptr; }
  // That worker, null when none (to read its progress maximum and counter).
  const TWorkerThread* CurrentWorker() const { return Worker.get(); }

  QProgressBar* ProgressBar1;
  QPushButton* BtCancel;
  QTimer* Timer1;

 protected:
  void reject() override;  // Escape asks to stop; the dialog never closes under a running worker

 private:
  bool Run(std::unique_ptr<TWorkerThread> worker);
  std::unique_ptr<TWorkerThread> Worker;
  std::exception_ptr Failure;  // what ended the last bake, until Run has reported it
};
