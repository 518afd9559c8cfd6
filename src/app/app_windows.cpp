#include "app/app_windows.h"

TMainFrm* MainFrm = nullptr;
TAboutDlg* AboutDlg = nullptr;
TDrawDlg* DrawDlg = nullptr;
TPropertyDlg* PropertyDlg = nullptr;
TTextureDlg* TextureDlg = nullptr;
TSumiDlg* SumiDlg = nullptr;
