#include "app/quit_on_signal.h"

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "app/app_windows.h"
#include "app/draw_dlg.h"
#include "app/main_frm.h"
#include "platform/quit_signals.h"
#include "ui/quit_signal_watch.h"

namespace {

// From the first signal on, every few milliseconds until the main window is gone: whatever holds
// the program up is asked to give way, and the main window closes once nothing did.
class TQuitSequence : public QObject {
 public:
  explicit TQuitSequence(TMainFrm& main_window) : QObject(&main_window), window_(main_window) {
    timer_.setInterval(10);
    connect(&timer_, &QTimer::timeout, this, [this] { Step(); });
    WatchQuitSignals(this, [this] {
      if (!timer_.isActive()) timer_.start();
      Step();
    });
  }

 private:
  void Step() {
    // Alive and ending the program in order: it need not be ended from outside.
    PostponeQuitDeadline();
    bool gaveWay = false;
    if (DrawDlg && DrawDlg->Busy()) {
      DrawDlg->BtCancelClick();
      gaveWay = true;
    }
    if (QWidget* popup = QApplication::activePopupWidget()) {
      popup->close();
      gaveWay = true;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
      if (auto* dialog = qobject_cast<QDialog*>(modal))
        dialog->reject();
      else
        modal->close();
      gaveWay = true;
    }
    // What gave way returns to its caller first (an action finishes, a save ends its file); the
    // window closes at a later step.
    if (!gaveWay && window_.isVisible()) window_.close();
  }

  TMainFrm& window_;
  QTimer timer_;
};

}  // namespace

void EndOnQuitSignals(TMainFrm& main_window) { new TQuitSequence(main_window); }
