#include "app/draw_dlg.h"

#include <QProgressBar>
#include <QPushButton>
#include <QTimer>
#include <utility>

#include "app/app_windows.h"
#include "app/dialog_controls.h"
#include "app/sumi_dlg.h"
#include "bake/shade_worker.h"
#include "settings/settings.h"
#include "ui/error_report.h"
#include "ui/file_dialogs.h"

TDrawDlg::TDrawDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Drawing"));
  MakeFixedDialog(this, 265, 76, false);

  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(12, 12, 241, 20);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);

  BtCancel = PlaceButton(this, QStringLiteral("Cancel"), 92, 44, 80, 22);
  connect(BtCancel, &QPushButton::clicked, this, [this] { BtCancelClick(); });

  // Runs only while a bake does, so an idle editor is not woken ten times a second.
  Timer1 = new QTimer(this);
  Timer1->setInterval(100);
  connect(Timer1, &QTimer::timeout, this, [this] { Timer1Timer(); });
}

TDrawDlg::~TDrawDlg() {
  // Only reached with a worker when the program ends during a bake: stop it before waiting.
  if (Worker) Worker->Terminate();
}

bool TDrawDlg::TextureBake(TOBJStates& CS, int dpWidth) {
  return Run(std::make_unique<TVELUNEAeraWorker>(&CS, dpWidth));
}

bool TDrawDlg::ShadowBake(TOBJStates& CS, const TDbl3D& Light, const TDbl3D& Eye, int dpWidth) {
  if (ShadingType == 3 && !(SumiDlg && SumiDlg->Execute())) return false;
  return Run(std::make_unique<TTxCSShadeWorker>(&CS, Light, Eye, dpWidth));
}

bool TDrawDlg::Run(std::unique_ptr<TWorkerThread> worker) {
  // The dialog is modal, so a second bake cannot be asked for while one runs; a worker that
  // still existed would be waited for here and its layers written twice.
  if (Worker) return false;
  BtCancel->setEnabled(true);
  ProgressBar1->setValue(0);
  Worker = std::move(worker);
  try {
    Worker->Start();
  } catch (...) {
    Worker.reset();  // no thread: nothing is busy, the next bake may start
    throw;
  }
  Timer1->start();
  // The timer closes the dialog with Accepted only for a bake that ran to its end.
  const bool completed = exec() == QDialog::Accepted;
  if (const std::exception_ptr failure = std::exchange(Failure, nullptr))
    ShowMessageBox(parentWidget(), TMessageKind::Error,
                   "The bake could not be finished: " + ErrorText(failure) + " The layers are unchanged.");
  return completed;
}

void TDrawDlg::Timer1Timer() {
  if (!Worker) return;
  if (Worker->IsRunning()) {
    ProgressBar1->setValue(int(Worker->GetProgress() * ProgressBar1->maximum()));
    return;
  }
  // Ended. Every Cancel while the dialog showed counts, also one that came after the last stage:
  // such a bake, and one ended by an exception in a stage (for example no memory for the depth
  // map), leaves the textures as they were. The exception is reported once the dialog has closed,
  // unless a stop had been asked for: a cancelled bake says nothing.
  const bool completed = Worker->Conclude();
  if (!Worker->Terminated()) Failure = Worker->FatalException();
  Worker.reset();
  Timer1->stop();
  done(completed ? QDialog::Accepted : QDialog::Rejected);
}

void TDrawDlg::BtCancelClick() {
  if (Worker) Worker->Terminate();
}

void TDrawDlg::reject() {
  if (Worker)
    BtCancelClick();
  else
    QDialog::reject();
}
