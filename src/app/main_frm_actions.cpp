// The main window's actions: menus, shortcuts, what each command does and when it is enabled or
// ticked.
#include <QAction>
#include <QCheckBox>
#include <QMenu>
#include <QMenuBar>
#include <exception>
#include <utility>
#include <vector>

#include "app/about_dlg.h"
#include "app/app_windows.h"
#include "app/draw_dlg.h"
#include "app/file_progress_dlg.h"
#include "app/main_frm.h"
#include "ui/error_report.h"
#include "app/property_dlg.h"
#include "app/source_pane.h"
#include "app/texture_dlg.h"
#include "app/texture_save_report.h"
#include "bake/sources.h"
#include "bake/texture_files.h"
#include "bake/texture_set.h"
#include "imaging/file_names.h"
#include "imaging/image_files.h"
#include "platform/path_text.h"
#include "settings/settings.h"
#include "ui/busy_work.h"
#include "ui/os_helpers.h"
#include "ui/spin_box.h"
#include "ui/viewport3d.h"

namespace {

const char* const kModelFilter =
    "All File|*.tga;*.bmp;*.jpg;*.png;*.obj;*.dae|BMP File|*.bmp|TGA File|*.tga|JPEG File|*.jpg|"
    "PNG File|*.png|OBJ File|*.obj|ZAREN Collada File|*.dae";
const char* const kImageFilter =
    "All File|*.tga;*.bmp;*.jpg;*.png;*.psd|BMP File|*.bmp|TGA File|*.tga|JPEG File|*.jpg|"
    "PNG File|*.png|Photoshop PSD File|*.psd";
const char* const kTextureSaveFilter = "PNG File|*.png|TGA File|*.tga|PSD File|*.psd";
const char* const kTemplateSaveFilter = "PNG File|*.png|TGA File|*.tga";

int TagOf(const QAction* action) { return action->data().toInt(); }

}  // namespace

void TMainFrm::CreateActions() {
  // category, caption, shortcut, tag; checkable where an update handler ticks it.
  auto make = [this](const char* category, const char* caption, QKeySequence shortcut = {},
                     int tag = 0) {
    auto* a = new QAction(QString::fromUtf8(caption), this);
    a->setProperty("Category", QString::fromUtf8(category));
    a->setShortcut(shortcut);
    a->setData(tag);
    addAction(a);  // shortcuts work while the window is active
    return a;
  };
  AcFileOpen = make("File", "Open Object ...");
  AcFileExit = make("File", "Exit", QKeySequence(Qt::CTRL | Qt::Key_X));
  AcTextureReset = make("Texture", "Reset");
  AcTextureOpen = make("Texture", "Open ...");
  AcTextureSave = make("Texture", "Save ...");
  AcTextureGrid = make("Texture", "Grid");
  AcTextureFullBright = make("Texture", "Full Bright");
  AcTextureSize = make("Texture", "Size");
  AcTextureSize0512 = make("Texture", "512x512", {}, 512);
  AcTextureSize1024 = make("Texture", "1024x1024", {}, 1024);
  AcTextureSize2048 = make("Texture", "2048x2048", {}, 2048);
  AcTextureResolution = make("Texture", "Resolution");
  AcTextureResolution0512 = make("Texture", "512", {}, 512);
  AcTextureResolution1024 = make("Texture", "1024", {}, 1024);
  AcTextureResolution2048 = make("Texture", "2048", {}, 2048);
  AcTextureBake = make("Texture", "Bake", QKeySequence(Qt::CTRL | Qt::Key_B));
  AcTextureBakeShadow = make("Texture", "Bake Shadow", QKeySequence(Qt::CTRL | Qt::Key_D));
  AcSourceReset = make("Source", "Reset");
  AcSourceResetAll = make("Source", "Reset All");
  AcSourceOpen = make("Source", "Open ...");
  AcSourceSave = make("Source", "Save ...");
  AcSourceRotate = make("Source", "Rotate", {}, 0);
  AcSourceFilpHorizontal = make("Source", "Filp Horizontal", {}, 1);
  AcSourceFlipVertical = make("Source", "Flip Vertical", {}, 2);
  AcHelpAbout = make("Help", "About ...");
  AcHelpWebSite = make("Help", "Web Site ...");
  AcLayerVisible = make("Layer", "Visible");
  AcTextureProperty = make("Texture", "Property");
  AcPopupMenu1ResetPosition = make("PopUpMenu1", "Reset Position");
  AcPopupMenu1ResetZoom = make("PopUpMenu1", "Reset Zoom");

  for (QAction* a : {AcTextureGrid, AcTextureFullBright, AcTextureSize0512, AcTextureSize1024,
                     AcTextureSize2048, AcTextureResolution0512, AcTextureResolution1024,
                     AcTextureResolution2048, AcLayerVisible})
    a->setCheckable(true);

  auto on = [this](QAction* a, void (TMainFrm::*execute)()) {
    connect(a, &QAction::triggered, this, [this, execute] { ReportErrors([&] { (this->*execute)(); }); });
  };
  auto onSender = [this](QAction* a, void (TMainFrm::*execute)(QAction*)) {
    connect(a, &QAction::triggered, this, [this, a, execute] { ReportErrors([&] { (this->*execute)(a); }); });
  };
  on(AcFileOpen, &TMainFrm::AcFileOpenExecute);
  on(AcFileExit, &TMainFrm::AcFileExitExecute);
  on(AcTextureReset, &TMainFrm::AcTextureResetExecute);
  on(AcTextureOpen, &TMainFrm::AcTextureOpenExecute);
  on(AcTextureSave, &TMainFrm::AcTextureSaveExecute);
  on(AcTextureProperty, &TMainFrm::AcTexturePropertyExecute);
  on(AcTextureGrid, &TMainFrm::AcTextureGridExecute);
  on(AcTextureFullBright, &TMainFrm::AcTextureFullBrightExecute);
  for (QAction* a : {AcTextureSize0512, AcTextureSize1024, AcTextureSize2048})
    onSender(a, &TMainFrm::AcTextureSizeXXXXExecute);
  for (QAction* a : {AcTextureResolution0512, AcTextureResolution1024, AcTextureResolution2048})
    onSender(a, &TMainFrm::AcTextureResolutionXXXXExecute);
  on(AcTextureBake, &TMainFrm::AcTextureBakeExecute);
  on(AcTextureBakeShadow, &TMainFrm::AcTextureBakeShadowExecute);
  on(AcSourceReset, &TMainFrm::AcSourceResetExecute);
  on(AcSourceResetAll, &TMainFrm::AcSourceResetAllExecute);
  on(AcSourceOpen, &TMainFrm::AcSourceOpenExecute);
  on(AcSourceSave, &TMainFrm::AcSourceSaveExecute);
  for (QAction* a : {AcSourceRotate, AcSourceFilpHorizontal, AcSourceFlipVertical})
    onSender(a, &TMainFrm::AcSourceFlipExecute);
  on(AcHelpAbout, &TMainFrm::AcHelpAboutExecute);
  on(AcHelpWebSite, &TMainFrm::AcHelpWebSiteExecute);
  on(AcLayerVisible, &TMainFrm::AcLayerVisibleExecute);
  on(AcPopupMenu1ResetPosition, &TMainFrm::AcPopupMenu1ResetPositionExecute);
  on(AcPopupMenu1ResetZoom, &TMainFrm::AcPopupMenu1ResetZoomExecute);

  // Update handlers: the tick or enabled state follows the data.
  auto ticked = [](QAction* a, bool on) {
    if (a->isChecked() != on) a->setChecked(on);
  };
  auto enabled = [](QAction* a, bool on) {
    if (a->isEnabled() != on) a->setEnabled(on);
  };
  updateHandlers_ = {
      {AcTextureGrid, [ticked](QAction* a) { ticked(a, MeshTexure); }},
      {AcTextureFullBright, [ticked](QAction* a) { ticked(a, FullBright); }},
      {AcTextureBake, [enabled](QAction* a) { enabled(a, !ShadowSide); }},
      {AcTextureBakeShadow, [enabled](QAction* a) { enabled(a, ShadowSide); }},
      {AcSourceOpen, [enabled](QAction* a) { enabled(a, !ShadowSide); }},
      {AcSourceSave, [enabled](QAction* a) { enabled(a, !ShadowSide); }},
      {AcLayerVisible, [this, ticked](QAction* a) {
         ticked(a, TxVisibleGet());
         if (Visible->isChecked() != a->isChecked()) Visible->setChecked(a->isChecked());
       }}};
  for (QAction* a : {AcTextureSize0512, AcTextureSize1024, AcTextureSize2048})
    updateHandlers_.push_back({a, [ticked](QAction* s) { ticked(s, TagOf(s) == TxWidth); }});
  for (QAction* a : {AcTextureResolution0512, AcTextureResolution1024, AcTextureResolution2048})
    updateHandlers_.push_back({a, [ticked](QAction* s) { ticked(s, TagOf(s) == DepthMapWidth); }});
  for (QAction* a : {AcSourceRotate, AcSourceFilpHorizontal, AcSourceFlipVertical})
    updateHandlers_.push_back(
        {a, [enabled](QAction* s) { enabled(s, !ShadowSide && SourceBitmaps[VeDir].Width() > 0); }});
}

void TMainFrm::CreateMenus() {
  QMenu* file = menuBar()->addMenu(QStringLiteral("File"));
  file->addAction(AcFileOpen);
  file->addSeparator();
  file->addAction(AcFileExit);

  QMenu* texture = menuBar()->addMenu(QStringLiteral("Texture"));
  texture->addActions({AcTextureReset, AcTextureOpen, AcTextureSave});
  texture->addSeparator();
  texture->addAction(AcTextureProperty);
  texture->addSeparator();
  texture->addActions({AcTextureGrid, AcTextureFullBright});
  QMenu* size = texture->addMenu(AcTextureSize->text());
  size->addActions({AcTextureSize0512, AcTextureSize1024, AcTextureSize2048});
  AcTextureSize->setMenu(size);
  QMenu* resolution = texture->addMenu(AcTextureResolution->text());
  resolution->addActions({AcTextureResolution0512, AcTextureResolution1024, AcTextureResolution2048});
  AcTextureResolution->setMenu(resolution);
  texture->addSeparator();
  texture->addActions({AcTextureBake, AcTextureBakeShadow});

  QMenu* source = menuBar()->addMenu(QStringLiteral("Source"));
  source->addActions({AcSourceReset, AcSourceResetAll, AcSourceOpen, AcSourceSave});
  source->addSeparator();
  source->addActions({AcSourceRotate, AcSourceFilpHorizontal, AcSourceFlipVertical});

  QMenu* help = menuBar()->addMenu(QStringLiteral("Help"));
  help->addActions({AcHelpAbout, AcHelpWebSite});

  PopupMenu1 = new QMenu(this);
  PopupMenu1->addActions({AcPopupMenu1ResetPosition, AcPopupMenu1ResetZoom});

  // A menu opened before the next idle pass still shows the current states.
  for (QMenu* m : {file, texture, size, resolution, source, help, PopupMenu1})
    connect(m, &QMenu::aboutToShow, this, [this] { ActionsUpdate(); });
}

void TMainFrm::ActionsUpdate() {
  for (auto& [action, update] : updateHandlers_) update(action);
}

// --- File ---

void TMainFrm::AcFileOpenExecute() {
  OpenDialog1.Title = "Load Object File / Sculpted Prim File";
  OpenDialog1.Filter = kModelFilter;
  if (OpenDialog1.Execute(this)) FileOpenObject(OpenDialog1.FileName);
}

void TMainFrm::AcFileExitExecute() { close(); }

// --- Texture ---

void TMainFrm::AcTextureResetExecute() {
  TxResetAll();
  TxName.clear();
  CaptionUpdate();
  isUpdateTexture = true;
}

void TMainFrm::AcTextureOpenExecute() {
  if (CS.Count <= 0) return;
  int ObjNum = 0;
  int Layer = ShadowSide ? 6 : VeDir;
  if (!TextureDlg->Execute(CS, ObjNum, Layer)) return;
  OpenDialog1.Title = "Load Texture";
  OpenDialog1.Filter = kImageFilter;
  if (!OpenDialog1.Execute(this)) return;
  const std::string file = OpenDialog1.FileName;
  Bitmap image;
  std::string error;
  bool read = false;
  // Read off the user-interface thread; the layer takes the picture afterwards, here.
  RunBusy([&] { read = TxReadFromFile(file, ObjNum, Layer, image, &error); });
  if (!read) {
    // Nothing was loaded: the status bar keeps naming the texture it named.
    if (!error.empty())
      ShowMessageBox(this, TMessageKind::Error, "The texture could not be loaded: " + error);
    return;
  }
  TxLayerSet(ObjNum, Layer, std::move(image));
  TxName = ExtractFileName(file);
  CaptionUpdate();
  isUpdateTexture = true;
}

void TMainFrm::AcTextureSaveExecute() {
  SaveDialog1.Title = "Save Texture";
  SaveDialog1.Filter = kTextureSaveFilter;
  if (!SaveDialog1.Execute(this)) return;
  FileNameNewMsg.clear();
  // The kind follows the extension asked for; the files, and the status bar, carry the kind's.
  const std::string asked = SaveDialog1.FileName;
  std::string name = TTxClass::TxWrittenName(asked);
  std::vector<TTxSaveFailure> failures;
  if (TxCount > 1) {
    RunWithProgress(this, QStringLiteral("Saving"),
                    [&](ProgressBar& PB) { failures = TxSaveToFile(name, &PB, asked); });
  } else {
    RunBusy([&] { failures = TxSaveToFile(name, nullptr, asked); });
  }
  if (!failures.empty()) {
    // Nobody may believe a texture is on disk when it is not: one box names every file that failed
    // and why, and where the files that were written went when their names had to change.
    const TTextureSaveReport report = TextureSaveReport(failures, std::size_t(TxCount));
    ShowMessageBox(this, TMessageKind::Error, report.Text, report.Details);
    return;
  }
  FileNameNewDlg();
  TxName = ExtractFileName(name);
  CaptionUpdate();
}

void TMainFrm::AcTexturePropertyExecute() {
  PropertyDlg->Execute(CS);
  isUpdateTexture = true;
}

void TMainFrm::AcTextureGridExecute() {
  MeshTexure = !MeshTexure;
  isUpdateTexture = true;
}

void TMainFrm::AcTextureFullBrightExecute() {
  FullBright = !FullBright;
  isUpdateTexture = true;
}

void TMainFrm::AcTextureSizeXXXXExecute(QAction* Sender) {
  // All or nothing: textures that cannot be had at the new size leave the user's as they were.
  const int width = TagOf(Sender), was = TxWidth;
  // The size in use is no change: the layers stay (Texture > Reset is there to empty them).
  if (width == was && TxCount == CS.Count) {
    ActionsUpdate();
    return;
  }
  const int widths[] = {width};
  if (TxCreateFitting(CS.Count, widths) == 0)
    ShowMessageBox(this, TMessageKind::Error, TexturesMemoryText(width, CS.Count) + "; they stay " + SizeText(was) + ".");
  ActionsUpdate();  // the menu ticks the size the textures have
  isUpdateTexture = true;
  CaptionUpdate();
}

void TMainFrm::AcTextureResolutionXXXXExecute(QAction* Sender) {
  // A finer resolution makes the bakes' depth map larger: it is taken only where every bake at the
  // texture size still has room, as a texture size is (a coarser one needs less).
  const int resolution = TagOf(Sender), was = DepthMapWidth;
  if (resolution > was && !TexturesLeaveRoomToBake(resolution))
    ShowMessageBox(this, TMessageKind::Error,
                   "Not enough memory to bake at the resolution " + std::to_string(resolution) + " with the textures " +
                       SizeText(TxWidth) + " for " + GroupsText(TxCount) + "; it stays " + std::to_string(was) + ".");
  else
    DepthMapWidth = resolution;
  ActionsUpdate();  // the menu ticks the resolution in use
  CaptionUpdate();
}

void TMainFrm::AcTextureBakeExecute() {
  if (ShadowSide) return;
  // The boxes count as they show, however the bake is started (a number typed without Return
  // included).
  PanelValueUpdate();
  // A cancelled or failed bake left the textures, so their name and preview, as they were.
  if (!DrawDlg->TextureBake(CS, DepthMapWidth)) return;
  TxName.clear();
  CaptionUpdate();
  isUpdateTexture = true;
}

void TMainFrm::AcTextureBakeShadowExecute() {
  if (!ShadowSide) return;
  // The boxes count as they show, however the bake is started (a number typed without Return
  // included).
  PanelValueUpdate();
  // Viewport point (X, Y, Z) is model point (X, Z, -Y); negated, the positions of camera and light
  // marker become the directions from them towards the model's centre.
  const TPoint3D C = Scene.Camera1->AbsolutePosition();
  const TDbl3D Eye = {-double(C.X), -double(C.Z), double(C.Y)};
  const TPoint3D P = Scene.LightCube1->AbsolutePosition();
  const TDbl3D Light = {-double(P.X), -double(P.Z), double(P.Y)};
  if (!DrawDlg->ShadowBake(CS, Light, Eye, DepthMapWidth)) return;
  TxName.clear();
  CaptionUpdate();
  isUpdateTexture = true;
}

// --- Source ---

void TMainFrm::AcSourceResetExecute() {
  VeBmpInit();
  ++sourceGeneration_;
  SrName.clear();
  CaptionUpdate();
  isUpdateImage1 = true;
  isUpdateTexture = true;
}

void TMainFrm::AcSourceResetAllExecute() {
  VeBmpInitAll();
  ++sourceGeneration_;
  SrName.clear();
  CaptionUpdate();
  isUpdateImage1 = true;
  isUpdateTexture = true;
}

void TMainFrm::AcSourceOpenExecute() {
  OpenDialog1.Title = "Load Source Texture";
  OpenDialog1.Filter = kImageFilter;
  if (OpenDialog1.Execute(this)) SourceOpen(OpenDialog1.FileName);
}

void TMainFrm::AcSourceSaveExecute() {
  SaveDialog1.Title = "Save Source Texture";
  SaveDialog1.Filter = kTemplateSaveFilter;
  if (!SaveDialog1.Execute(this)) return;
  // The template's kind is the chosen filter's, whatever the extension asked for.
  const std::string asked = SaveDialog1.FileName;
  std::string name = ChangeFileExt(asked, SaveDialog1.FilterExt());
  FileNameNewMsg.clear();
  try {
    VeObjToFile(CS, name, VeObjWidth);
  } catch (const std::exception& e) {
    ShowMessageBox(this, TMessageKind::Error, "The source texture could not be saved: " + FileErrorText(e, name));
    return;
  }
  FileNameNewMsg = WrittenFileReport(FileNameNewMsg, asked, name);
  FileNameNewDlg();
  SrName = ExtractFileName(name);
  CaptionUpdate();
}

void TMainFrm::AcSourceFlipExecute(QAction* Sender) {
  if (ShadowSide || SourceBitmaps[VeDir].Width() <= 0) return;
  VeBmpFlip(TagOf(Sender), SourceBitmaps[VeDir], SourceThumbnails[VeDir]);
  ++sourceGeneration_;
  isUpdateImage1 = true;
  isModPlane = true;
}

// --- Help, layer, pane popup ---

void TMainFrm::AcHelpAboutExecute() { AboutDlg->exec(); }

void TMainFrm::AcHelpWebSiteExecute() { AppURLShow(kWebSiteAddress); }

void TMainFrm::AcLayerVisibleExecute() {
  TxVisibleSet(AcLayerVisible->isChecked());
  isUpdateTexture = true;
}

void TMainFrm::AcPopupMenu1ResetPositionExecute() {
  VeBmpDefaultPos();
  EditPaneUpdate();
}

void TMainFrm::AcPopupMenu1ResetZoomExecute() {
  VeBmpDefaultZoom();
  EditPaneUpdate();
}
