// VELUNE4: a splash for one second, then the main window and its dialogs, then the event loop.
#include <QElapsedTimer>
#include <QWindow>
#include <QThread>
#include <cstdlib>
#include <exception>

#include "app/app_windows.h"
#include "app/main_frm.h"
#include "app/source_pane.h"
#include "app/splash_frm.h"
#include "platform/error_text.h"
#include "platform/malloc_arenas.h"
#include "platform/quit_signals.h"
#include "ui/application.h"
#include "ui/error_report.h"
#include "ui/os_helpers.h"

int main(int argc, char** argv) {
  BoundMallocAddressSpace();  // before any thread
  // The source pane's per-direction bitmaps exist before any window.
  VeBmpCreate();
  TApplication app(argc, argv);
  QApplication::setApplicationName(QStringLiteral("velune4"));
  PrepareErrorTexts();
  InstallKeyStateTracker();
  // From here on SIGTERM and SIGINT wait for the main window to end the program in order; one
  // that comes during the splash does so as soon as the window exists. Without the handlers they
  // end it at once, as they do by default.
  InstallQuitSignalHandlers();
  int result = 0;
  {
    auto* splash = new TSplashFrm;
    splash->show();
    // The window manager maps the window asynchronously: wait (briefly) until it can be drawn.
    QElapsedTimer mapping;
    mapping.start();
    while (!(splash->windowHandle() && splash->windowHandle()->isExposed()) && mapping.elapsed() < 300)
      QApplication::processEvents(QEventLoop::AllEvents, 10);
    splash->repaint();
    QApplication::processEvents();
    QThread::msleep(1000);
    splash->close();
    delete splash;

    // A machine without the memory for the windows, or for the smallest textures, gets told so.
    try {
      TMainFrm* main_window = CreateAppWindows(argc > 1 ? argv[1] : nullptr);
      if (main_window->Started()) {
        main_window->show();
        result = QApplication::exec();
        PostponeQuitDeadline();  // the windows' end writes the settings
      } else {
        result = EXIT_FAILURE;
      }
    } catch (...) {
      ReportError(std::current_exception());
      result = EXIT_FAILURE;
    }
    FreeAppWindows();
  }
  VeBmpFree();
  return result;
}
