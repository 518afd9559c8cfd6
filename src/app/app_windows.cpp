#include "app/app_windows.h"

#include <QApplication>
#include <string>

#include "app/about_dlg.h"
#include "app/draw_dlg.h"
#include "app/main_frm.h"
#include "app/property_dlg.h"
#include "app/quit_on_signal.h"
#include "app/sumi_dlg.h"
#include "app/texture_dlg.h"
#include "platform/quit_signals.h"
#include "platform/ui_hooks.h"
#include "ui/file_dialogs.h"

TMainFrm* MainFrm = nullptr;
TAboutDlg* AboutDlg = nullptr;
TDrawDlg* DrawDlg = nullptr;
TPropertyDlg* PropertyDlg = nullptr;
TTextureDlg* TextureDlg = nullptr;
TSumiDlg* SumiDlg = nullptr;

TMainFrm* CreateAppWindows(const char* first_argument) {
  // The engine's warnings (model readers, rename reports, settings file) become modal boxes over
  // the window that is active; its event processing (while normals are smoothed) repaints but
  // lets no user input in, so nothing can change the model being loaded.
  SetWarningHandler([](const std::string& message) {
    ShowMessageBox(QApplication::activeWindow(), TMessageKind::Warning, message);
  });
  SetProcessEventsHandler([] {
    PostponeQuitDeadline();  // long work that lets events run (a model loading) is alive
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
  });

  MainFrm = new TMainFrm(first_argument ? first_argument : "");
  AboutDlg = new TAboutDlg(MainFrm);
  DrawDlg = new TDrawDlg(MainFrm);
  PropertyDlg = new TPropertyDlg(MainFrm);
  TextureDlg = new TTextureDlg(MainFrm);
  SumiDlg = new TSumiDlg(MainFrm);
  EndOnQuitSignals(*MainFrm);
  return MainFrm;
}

void FreeAppWindows() {
  // A bake still running (the program was ended from outside) stops and ends before the model and
  // the textures it works on go with the main window; the other dialogs go with it, its children.
  delete DrawDlg;
  DrawDlg = nullptr;
  delete MainFrm;
  MainFrm = nullptr;
  AboutDlg = nullptr;
  DrawDlg = nullptr;
  PropertyDlg = nullptr;
  TextureDlg = nullptr;
  SumiDlg = nullptr;
  SetProcessEventsHandler(nullptr);
  SetWarningHandler(nullptr);
}
