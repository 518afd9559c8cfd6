#pragma once
// The progress window of long file work (a save of several textures): the bake dialog's look, a
// caption and a bar, without buttons. It shows while the user interface lets no input in.
#include <functional>

#include <QDialog>

#include "platform/ui_hooks.h"

class QProgressBar;

class TFileProgressDlg : public QDialog {
 public:
  TFileProgressDlg(QWidget* owner, const QString& caption);

  QProgressBar* ProgressBar1;
};

// Runs work off the user-interface thread as RunBusy does, handing it a progress display; when the
// work lasts longer than a moment, a TFileProgressDlg over owner shows that progress until the end.
void RunWithProgress(QWidget* owner, const QString& caption, const std::function<void(ProgressBar&)>& work);
