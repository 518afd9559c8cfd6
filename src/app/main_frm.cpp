// The main window's life cycle: creation, showing, resizing, destruction, the idle rebuild, the
// status bar, and opening models and source images.
#include "app/main_frm.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QGroupBox>
#include <QRadioButton>
#include <QFileInfo>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QProgressBar>
#include <QScreen>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <algorithm>
#include <cstdint>
#include <exception>
#include <new>
#include <utility>

#include "app/app_windows.h"
#include "app/draw_dlg.h"
#include "app/source_pane.h"
#include "bake/sources.h"
#include "bake/texture_set.h"
#include "imaging/fitted_copy.h"
#include "imaging/image_files.h"
#include "model/model_load.h"
#include "platform/background_release.h"
#include "platform/path_text.h"
#include "settings/settings.h"
#include "settings/settings_file.h"
#include "ui/busy_work.h"
#include "ui/cursors.h"
#include "ui/error_report.h"
#include "ui/idle.h"
#include "ui/image_control.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"
#include "ui/viewport3d.h"
#include "ui/viewport_meshes.h"

// The status bar's progress bar as the model loading's progress display.
class TStatusProgress : public ProgressBar {
 public:
  explicit TStatusProgress(QProgressBar* bar) : bar_(bar) {}
  void SetMax(double max) override {
    ProgressBar::SetMax(max);
    Show();
  }
  void SetValue(double value) override {
    ProgressBar::SetValue(value);
    Show();
  }

 private:
  void Show() {
    const double max = Max();
    bar_->setValue(max > 0 ? int(Value() / max * bar_->maximum()) : 0);
  }
  QProgressBar* bar_;
};

namespace {

// The placement plane shows its source a few hundred pixels across: a copy no longer than this
// looks the same there, where a full-size one (and the driver's texture of it) would hold a big
// photo twice more.
constexpr int kPlaneTextureSide = 2048;

// The texture sizes, largest first.
constexpr int kTextureWidths[] = {2048, 1024, 512};

}  // namespace

void MinimizeString(const std::string& S, const QFontMetrics& Canvas, std::string& Result,
                    int MaxWidth) {
  QString text = QString::fromStdString(S);
  if (Canvas.horizontalAdvance(text) <= MaxWidth) {
    Result = S;
    return;
  }
  const QString dots = QStringLiteral("...");
  // Whole characters (code points) go, never half of one.
  QList<uint> chars = text.toUcs4();
  while (!chars.isEmpty()) {
    chars.removeLast();
    text = QString::fromUcs4(reinterpret_cast<const char32_t*>(chars.constData()), chars.size());
    if (Canvas.horizontalAdvance(text + dots) <= MaxWidth) break;
  }
  Result = (text + dots).toStdString();
}

std::string SizeText(int width) { return std::to_string(width) + " \u00d7 " + std::to_string(width); }

std::string GroupsText(int count) { return std::to_string(count) + (count == 1 ? " texture group" : " texture groups"); }

std::string TexturesMemoryText(int width, int count) {
  return "Not enough memory to make the textures " + SizeText(width) + " for " + GroupsText(count);
}

TMainFrm::TMainFrm(const std::string& first_argument) {
  setWindowTitle(QStringLiteral("VELUNE4"));
  CreateComponents();
  statusProgress_ = std::make_unique<TStatusProgress>(ProgressBar1);

  // FormCreate.
  isUpdateTexture = false;
  isUpdateModel = false;
  isFirst = true;
  MouseDown = 0;
  isUpdateImage1 = false;
  isVeBmpSpinEditUpdate = false;
  isModPlane = false;
  isScrollBarChange = true;
  FMXCursorFormCreate(this, {Image1});
  FMXCursorSet(Image1, 1);
  Image1->setFocusPolicy(Qt::StrongFocus);
  Viewport3D1->setFocusPolicy(Qt::StrongFocus);
  RegLoad();
  VeBmpZoomSet();
  VeBmpDefaultPos();
  VeBmpDefaultZoom();
  bool opened = false;
  if (!first_argument.empty() && QFileInfo(QString::fromStdString(first_argument)).isFile())
    ReportErrors([&] { opened = FileOpenObject(first_argument); });
  if (!opened) {
    CSReset(CSOrg, statusProgress_.get());
    CSCopy(CSOrg, CS);
    ++modelVersion_;
    TxOfZmInitAll();
    if (!TexturesForModel(CS.Count)) {
      const int smallest = kTextureWidths[std::size(kTextureWidths) - 1];
      ShowMessageBox(this, TMessageKind::Error, TexturesMemoryText(smallest, CS.Count) + "; VELUNE4 cannot start.");
      started_ = false;
    }
  }
  OpenDialog1Update();
  if (MaximizedWindow) setWindowState(windowState() | Qt::WindowMaximized);
  EditPaneUpdate();
  CaptionUpdate();
  SpeedButton05Update();

  // The controls take the settings; each box's change handler runs as for a user's change.
  SbRotX->SetValue(RotateX);
  SbRotY->SetValue(-RotateY);
  SbRotZ->SetValue(RotateZ);
  SbKa->SetValue(Ka);
  SbKd->SetValue(Kd);
  SbKs->SetValue(Ks);
  SbKp->SetValue(Kp);
  SbShadow->SetValue(SelfShadow);
  CbShading->setCurrentIndex(ShadingType);
  CbLighting->setCurrentIndex(LightingType);
  CbLensLight->setChecked(isLensLight);
  SbAORt->SetValue(AOValue);
  SbAORd->SetValue(AOWidth);
  SbAONm->SetValue(AOParticle);
  RbBakeType0->setChecked(BakeType == 0);
  RbBakeType1->setChecked(BakeType == 1);

  ScrollBarSet();
  isUpdateModel = true;
  SetApplicationIdleHandler([this] { OnIdleHandler(); });
}

TMainFrm::~TMainFrm() {
  // FormDestroy.
  SetApplicationIdleHandler(nullptr);
  PanelValueUpdate();  // a value typed without Return is saved as the box shows it
  isLensLight = CbLensLight->isChecked();
  RegSave(isMaximized());
  CSFree(CS);
  CSFree(CSOrg);
  TxFree();
}

void TMainFrm::showEvent(QShowEvent* e) {
  QMainWindow::showEvent(e);
  FormShow();
}

void TMainFrm::FormShow() {
  if (isFirst) isFirst = false;
  Image1->setFocus();
}

void TMainFrm::resizeEvent(QResizeEvent* e) {
  QMainWindow::resizeEvent(e);
  FormResize();
}

void TMainFrm::closeEvent(QCloseEvent* e) {
  // A running bake owns the model and the textures; its dialog ends it first. File work being done
  // off the user-interface thread ends first as well.
  if ((DrawDlg && DrawDlg->Busy()) || BusyWorkRunning()) {
    e->ignore();
    return;
  }
  QMainWindow::closeEvent(e);
}

void TMainFrm::FormResize() {
  // The window's minimum width keeps the client at least 1024 pixels wide.
  const int clientWidth = width();
  const QList<int> sizes = Splitter1->sizes();
  const int total = sizes.value(0) + sizes.value(1);
  const int left = int(0.3 * clientWidth);
  Splitter1->setSizes({left, std::max(0, total - left)});
  Layout1Resize();
}

void TMainFrm::Layout1Resize() {
  const int least = int(0.3 * width());
  if (Layout1->minimumWidth() != least) Layout1->setMinimumWidth(least);
  const int bar = 18;
  const int w = std::max(0, Layout1->width() - bar);
  const int h = std::max(0, Layout1->height() - bar);
  Image1->setGeometry(0, 0, w, h);
  ScrollBarW1->setGeometry(0, h, w, bar);
  ScrollBarH1->setGeometry(w, 0, bar, h);
  Image1Update();
  ScrollBarUpdate();
}

void TMainFrm::OnIdleHandler() {
  if (isUpdateImage1) ReportErrors([this] { Image1Update(); });
  // While a bake runs its worker writes the layers: the meshes and textures wait for its end.
  const bool baking = DrawDlg && DrawDlg->Busy();
  if (isUpdateModel && !baking) {
    isUpdateModel = false;
    ReportErrors([this] { CSToDummyCube(CS, *Scene.Dummy1); });
    isUpdateTexture = true;
  }
  if (isUpdateTexture && !baking) {
    isUpdateTexture = false;
    // A preview too large for memory (a tiny texture scale on big textures) is reported, once.
    ReportErrors([this] {
      TUVProfs Profs;
      UVProfsSet(CS, Profs);
      TxToDummyCube(Profs);
    });
    // A new size, model, reset or bake ends here, with the pictures it replaced freed.
    ReturnFreedMemorySoon();
    Viewport3D1->Repaint();
  }
  if (isModPlane) Plane1Set();
  // The layer and source states are the worker's to change until the bake has ended.
  if (!baking) ActionsUpdate();
}

void TMainFrm::Plane1Set() {
  PlaneState now;
  now.visible = !ShadowSide;
  if (now.visible) {
    now.dir = VeDir;
    const TSourcePlacement& P = SourcePlacements[VeDir];
    now.placement[0] = P.XOffset;
    now.placement[1] = P.YOffset;
    now.placement[2] = P.XSize;
    now.placement[3] = P.YSize;
    now.sourceGeneration = sourceGeneration_;
    const int driverLimit = Viewport3D1->MaxTextureSize();
    now.textureSide = driverLimit > 0 ? std::min(kPlaneTextureSide, driverLimit) : kPlaneTextureSide;
  }
  const PlaneState was = planeState_;  // a copy: planeState_ takes the new state below
  if (now.visible == was.visible && now.dir == was.dir && now.sourceGeneration == was.sourceGeneration &&
      now.textureSide == was.textureSide &&
      std::equal(std::begin(now.placement), std::end(now.placement), std::begin(was.placement)))
    return;  // applied already: nothing to upload or draw

  // Taken as applied before the work: a copy that fails is reported once, not at every pass.
  planeState_ = now;
  TPlane& Plane1 = *Scene.Plane1;
  Plane1.Visible = now.visible;
  if (now.visible) {
    static const TPoint3D kRotations[6] = {{0, 0, 0},  {0, -90, 0}, {90, 0, 0},
                                           {0, 180, 0}, {0, 90, 0},  {-90, 0, 0}};
    Scene.Dummy2->RotationAngle = kRotations[VeDir];
    if (now.dir != was.dir || now.sourceGeneration != was.sourceGeneration ||
        now.textureSide != was.textureSide || !was.visible)
      Scene.PlaneTextureMaterialSource->SetTexture(FittedCopy(SourceBitmaps[VeDir], now.textureSide));
    const TSourcePlacement& P = SourcePlacements[VeDir];
    Plane1.Position.X = float(P.XOffset + P.XSize / 2);
    Plane1.Position.Y = float(P.YOffset + P.YSize / 2);
    Plane1.Width = float(P.XSize);
    Plane1.Height = float(P.YSize);
  }
  Viewport3D1->Repaint();
}

void TMainFrm::Image1Update() {
  isUpdateImage1 = false;
  VeBmpDisp(CS, *Image1, modelVersion_);
  VeBmpSpinEditUpdate();
}

void TMainFrm::VeBmpSpinEditUpdate() {
  isVeBmpSpinEditUpdate = false;
  const TSourcePlacement P = SourcePlacements[VeDir];
  SbXSize->SetValue(P.XSize);
  SbYSize->SetValue(P.YSize);
  SbXOffset->SetValue(P.XOffset);
  SbYOffset->SetValue(P.YOffset);
  isVeBmpSpinEditUpdate = true;
}

void TMainFrm::EditPaneUpdate() {
  GbShadeValue->setVisible(ShadowSide);
  GbBakeType->setVisible(!ShadowSide);
  if (!ShadowSide) Image1Update();
}

void TMainFrm::SpeedButton05Update() {
  for (int i = 0; i < 6; ++i) SideBtn[i]->SetHighlighted(i == VeDir && !ShadowSide);
  BtShadow->SetHighlighted(ShadowSide);
  isModPlane = true;
  // The bake commands follow the side at once, not only at the next idle pass.
  ActionsUpdate();
}

void TMainFrm::OpenDialog1Update() { SaveDialog1.OverwritePrompt = FileOverWrite; }

void TMainFrm::ScrollBarSet() {
  // The bars run 0 .. 100 in hundredths, small change 10.
  for (QScrollBar* bar : {ScrollBarW1, ScrollBarH1}) {
    bar->setRange(0, 10000);
    bar->setSingleStep(1000);
    bar->setPageStep(1000);
  }
  ScrollBarUpdate();
}

void TMainFrm::ScrollBarUpdate() {
  isScrollBarChange = false;
  float W = 0, H = 0;
  VeBmpScroll1Update(W, H);
  ScrollBarW1->setValue(int(std::lround(double(W) * 100)));
  ScrollBarH1->setValue(int(std::lround(double(H) * 100)));
  isScrollBarChange = true;
}

void TMainFrm::CaptionUpdate() {
  const std::pair<QLabel*, std::string> texts[] = {{StatusBarLabel1, "Model: " + ScName},
                                                   {StatusBarLabel2, "Texture: " + TxName},
                                                   {StatusBarLabel3, "Source: " + SrName}};
  for (const auto& [label, text] : texts) {
    std::string fitted;
    MinimizeString(text, QFontMetrics(label->font()), fitted, label->width());
    label->setText(QString::fromStdString(fitted));
    label->setToolTip(QString::fromStdString(text));
  }
  StatusBarLabel4->setText(QStringLiteral("Size:%1x%1").arg(TxWidth));
}

bool TMainFrm::TexturesForModel(int Count) {
  const int wanted = TxWidth;
  std::vector<int> widths;
  for (const int width : kTextureWidths)
    if (width <= wanted) widths.push_back(width);
  const int width = TxCreateFitting(Count, widths);
  if (width != 0 && width != wanted)
    ShowMessageBox(this, TMessageKind::Warning,
                   TexturesMemoryText(wanted, Count) + "; they are " + SizeText(width) + ".");
  return width != 0;
}

bool TMainFrm::FileOpenObject(const std::string& FileName) {
  // The load lets pending events run while it smooths normals; nothing may start another meanwhile.
  if (loading_) return false;
  // The model is read beside the one in use. Until it takes that one's place, whatever ends the
  // open (a file that gives no model, textures that cannot be had, an error) leaves the work as it
  // was: the model, its textures, the placements and the status bar are not touched, and the kind
  // of model and the progress bar are put back.
  struct Opening {
    TMainFrm& window;
    const std::uint8_t kindWas = ObjKind;
    bool done = false;
    ~Opening() {
      window.loading_ = false;
      if (done) return;
      ObjKind = kindWas;
      window.statusProgress_->SetValue(0);
    }
  } opening{*this};
  loading_ = true;
  TOBJStates model;
  if (!CSTryLoad(model, FileName, statusProgress_.get())) return false;  // it has said why
  if (!TexturesForModel(model.Count)) {
    ShowMessageBox(this, TMessageKind::Error,
                   TexturesMemoryText(TxWidth, model.Count) + "; \"" + ExtractFileName(FileName) +
                       "\" was not opened.");
    return false;
  }
  opening.done = true;
  CSOrg = std::move(model);
  // The rotation boxes' angles apply to the new model as well.
  CSCopy(CSOrg, CS);
  ++modelVersion_;
  TxOfZmInitAll();
  ScName = ExtractFileName(FileName);
  TxName.clear();  // the new textures hold no file's picture
  CaptionUpdate();
  isUpdateImage1 = true;
  isUpdateModel = true;
  isUpdateTexture = true;
  if (!CSHasTextureArea(CSOrg))
    ShowMessageBox(this, TMessageKind::Warning,
                   "The model \"" + ScName +
                       "\" has no texture coordinates: bakes cannot write into its textures.");
  return true;
}

void TMainFrm::SourceOpen(const std::string& FileName) {
  // Read off the user-interface thread into pictures of its own: the pane and the placement plane
  // show the side's old source until it is replaced here.
  Bitmap image, preview;
  RunBusy([&] { VeBmpFromFile(FileName, image, preview); });
  SourceBitmaps[VeDir] = std::move(image);
  SourceThumbnails[VeDir] = std::move(preview);
  ++sourceGeneration_;
  isUpdateImage1 = true;
  isUpdateTexture = true;
  SrName = ExtractFileName(FileName);
  CaptionUpdate();
}
