#include "app/file_progress_dlg.h"

#include <QElapsedTimer>
#include <QProgressBar>

#include "app/dialog_controls.h"
#include "ui/busy_work.h"

namespace {

// Work that ends sooner shows no window, which would only flash.
constexpr qint64 kShowAfterMs = 300;

}  // namespace

TFileProgressDlg::TFileProgressDlg(QWidget* owner, const QString& caption) : QDialog(owner) {
  setWindowTitle(caption);
  MakeFixedDialog(this, 265, 44, false);
  ProgressBar1 = new QProgressBar(this);
  ProgressBar1->setGeometry(12, 12, 241, 20);
  ProgressBar1->setRange(0, 100);
  ProgressBar1->setTextVisible(false);
}

// The show callback given to RunBusy copies the shared progress fraction onto the bar. It shows
// the dialog only once 300 ms have passed.
void RunWithProgress(QWidget* owner, const QString& caption, const std::function<void(ProgressBar&)>& work) {
  TSharedProgress progress;
  TFileProgressDlg dialog(owner, caption);
  QElapsedTimer clock;
  clock.start();
  const auto show = [&] {
    dialog.ProgressBar1->setValue(int(progress.Fraction() * dialog.ProgressBar1->maximum()));
    // Once visible, the dialog is not hidden again here; it goes when this function returns.
    if (!dialog.isVisible() && clock.elapsed() >= kShowAfterMs) dialog.show();
  };
  RunBusy([&] { work(progress); }, show);
}
