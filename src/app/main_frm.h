#pragma once
// The main window: the 3D viewport on the left, the 2D source pane in the middle, the settings
// panel on the right, the menus and the status bar.
//
// Handlers change data and set dirty flags; the idle pass (OnIdleHandler) rebuilds, in this order,
// the pane, the viewport meshes, the textures on them and the placement plane. It also refreshes the
// actions' enabled and ticked states.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QMainWindow>

#include "app/main_scene.h"
#include "app/source_pane.h"
#include "model/model.h"
#include "ui/control_events.h"
#include "ui/file_dialogs.h"

class QAction;
class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QMenu;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QScrollBar;
class QSplitter;
class TImageControl;
class TSideButton;
class TSpinBox;
class TViewport3D;
class TStatusProgress;

class TMainFrm : public QMainWindow {
 public:
  // FormCreate: settings, the model named by first_argument when that file exists and gives one
  // (otherwise the default sphere), controls filled from the settings, the idle handler installed.
  explicit TMainFrm(const std::string& first_argument);
  // FormDestroy: takes over what the boxes show (PanelValueUpdate), saves the settings and frees the
  // models and the texture set.
  ~TMainFrm() override;
  // False when not even the smallest textures of the default sphere could be had: the window has
  // said so, and the program ends without showing it.
  bool Started() const { return started_; }

  // --- Operations the other parts of the window use ---
  // Opens the model in FileName with new, empty textures and the placements' defaults for it; a
  // model none of whose faces covers an area of its texture opens with a warning that bakes cannot
  // write into its textures. False, after one message and with everything as it was (the model, its
  // textures, the placements, the status bar, the kind of model), when the file gives no model or
  // not even the smallest textures for it can be had.
  bool FileOpenObject(const std::string& FileName);
  void SourceOpen(const std::string& FileName);
  void CaptionUpdate();
  void Image1Update();
  void EditPaneUpdate();
  void SpeedButton05Update();
  void ScrollBarSet();
  void ScrollBarUpdate();
  void OpenDialog1Update();
  void Plane1Set();
  void VeBmpSpinEditUpdate();
  void OnIdleHandler();
  // New, empty textures for a model of Count groups at TxWidth or, when they cannot be had, at the
  // largest smaller size that can, saying so. False when none can: the textures are as before.
  bool TexturesForModel(int Count);

  // --- Actions (menus, shortcuts, the pane's popup menu) ---
  QAction *AcFileOpen, *AcFileExit;
  QAction *AcTextureReset, *AcTextureOpen, *AcTextureSave, *AcTextureGrid, *AcTextureFullBright;
  QAction *AcTextureSize, *AcTextureSize0512, *AcTextureSize1024, *AcTextureSize2048;
  QAction *AcTextureResolution, *AcTextureResolution0512, *AcTextureResolution1024,
      *AcTextureResolution2048;
  QAction *AcTextureBake, *AcTextureBakeShadow;
  QAction *AcSourceReset, *AcSourceResetAll, *AcSourceOpen, *AcSourceSave;
  QAction *AcSourceRotate, *AcSourceFilpHorizontal, *AcSourceFlipVertical;
  QAction *AcHelpAbout, *AcHelpWebSite, *AcLayerVisible, *AcTextureProperty;
  QAction *AcPopupMenu1ResetPosition, *AcPopupMenu1ResetZoom;
  QMenu* PopupMenu1;

  // --- Components ---
  TViewport3D* Viewport3D1;
  TMainScene Scene;  // Dummy1, Camera1, LightCube1, Plane1, ...
  TImageControl* Image1;
  QScrollBar *ScrollBarW1, *ScrollBarH1;
  QWidget *Layout1, *Layout2, *Layout3, *Layout4;
  QSplitter* Splitter1;
  QLabel *StatusBarLabel1, *StatusBarLabel2, *StatusBarLabel3, *StatusBarLabel4;
  QProgressBar* ProgressBar1;
  TOpenDialog OpenDialog1;
  TSaveDialog SaveDialog1;

  // Settings panel (right) and the controls below the viewport.
  std::vector<TSideButton*> SideBtn;  // index = Tag 0..5
  TSideButton* BtShadow;              // Tag 6
  QCheckBox* Visible;
  QPushButton* BtBake;
  QGroupBox *GbBakeType, *GbShadeValue;
  QRadioButton *RbBakeType0, *RbBakeType1;
  QComboBox *CbShading, *CbLighting;
  TSpinBox *SbKa, *SbKd, *SbKs, *SbKp, *SbShadow, *SbAORt, *SbAORd, *SbAONm;
  TSpinBox *SbXSize, *SbYSize, *SbXOffset, *SbYOffset;
  TSpinBox *SbRotX, *SbRotY, *SbRotZ;
  QPushButton* BtLight;
  QCheckBox* CbLensLight;

  // --- State (read by tests through the window's behaviour, written by the handlers) ---
  bool isUpdateTexture = false;
  bool isUpdateModel = false;
  bool isFirst = true;
  bool isModPlane = false;
  bool isDrawing = false;
  int MouseDown = 0;  // 0 none, 1 pane popup menu, 2 pane handle edit, 3 pane pan, 4 viewport drag
  bool isVeBmpSpinEditUpdate = false;
  bool isUpdateImage1 = false;
  bool isScrollBarChange = true;
  std::string ScName, TxName, SrName;
  TOBJStates CS;
  TOBJStates CSOrg;
  TPointF mxy;
  TPoint3D dRot3D;
  TPoint3D dPos3D;

  // --- Handlers ---
  void FormShow();
  void FormResize();
  void Layout1Resize();
  // Key is the physical key (key_codes.h): a typed character never acts as a key.
  void FormKeyUp(int Key, TShiftState Shift);

  void Viewport3D1MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  void Viewport3D1MouseMove(TShiftState Shift, float X, float Y);
  void Viewport3D1MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  void Viewport3D1MouseWheel(TShiftState Shift, int WheelDelta);
  void Viewport3D1DragDrop(const std::vector<std::string>& FileNames);

  void Image1MouseDown(TMouseButton Button, TShiftState Shift, float X, float Y);
  void Image1MouseMove(TShiftState Shift, float X, float Y);
  void Image1MouseUp(TMouseButton Button, TShiftState Shift, float X, float Y);
  void Image1MouseWheel(TShiftState Shift, int WheelDelta);
  void Image1MouseEnter();
  void Image1DragDrop(const std::vector<std::string>& FileNames);
  void ScrollBarW1Change();
  void ScrollBarH1Change();

  void SideBtnXClick(int Tag);
  void RbBakeTypeXClick(int Tag);
  void SbRotChange(TSpinBox* Sender);
  void SbRotXKeyUp(TSpinBox* Sender, int Key);
  // A rotation box left with edited text takes it over.
  void SbRotXExit(TSpinBox* Sender);
  void SbKaChange();
  void SbKdChange();
  void SbKsChange();
  void SbKpChange();
  void SbShadowChange();
  void SbAORtChange();
  void SbAORdChange();
  void SbAONmChange();
  void ShadingBoxKeyUp(int Key);  // SbKaKeyUp ... SbAONmKeyUp
  void CbShadingChange();
  void CbLightingChange();
  void SbXChange();
  void SbXSizeKeyUp(int Key);
  // A placement box left with edited text: PlacementValueUpdate; otherwise nothing.
  void SbXSizeExit();
  void BtLightClick();
  void CbLensLightChange();
  void BtBakeClick();
  // Takes over what was typed into the eight shading boxes (Return in one of them, leaving one, the
  // bake button): an edited text that is a number becomes the box's value and setting (a fraction
  // in a whole-number box rounded half away from zero); any other edited text leaves the value and
  // shows it again; a box nothing was typed into keeps its exact value.
  void BakeValueUpdate();
  // What every box of the panel shows counts, however a bake starts and when the program ends:
  // the rotation, shading and placement boxes take over their edited text as on Return.
  void PanelValueUpdate();
  // Takes over what the four placement boxes show (Return in one of them, leaving one, and a bake
  // while a text was edited): a box whose text was edited takes it as a number (held in the box's
  // range; text that is not a number keeps the box's value, shown again), the others keep their
  // exact values, and the current direction's placement becomes the four values.
  void PlacementValueUpdate();
  // Whether a placement box's text was edited since the box last showed its value.
  bool PlacementTextEdited() const;

  // Action handlers.
  void AcFileOpenExecute();
  void AcFileExitExecute();
  void AcTextureResetExecute();
  void AcTextureOpenExecute();
  void AcTextureSaveExecute();
  void AcTexturePropertyExecute();
  void AcTextureGridExecute();
  void AcTextureFullBrightExecute();
  void AcTextureSizeXXXXExecute(QAction* Sender);
  void AcTextureResolutionXXXXExecute(QAction* Sender);
  void AcTextureBakeExecute();
  void AcTextureBakeShadowExecute();
  void AcSourceResetExecute();
  void AcSourceResetAllExecute();
  void AcSourceOpenExecute();
  void AcSourceSaveExecute();
  void AcSourceFlipExecute(QAction* Sender);
  void AcHelpAboutExecute();
  void AcHelpWebSiteExecute();
  void AcLayerVisibleExecute();
  void AcPopupMenu1ResetPositionExecute();
  void AcPopupMenu1ResetZoomExecute();
  // Runs every action's update handler (enabled / ticked).
  void ActionsUpdate();

 protected:
  void showEvent(QShowEvent* e) override;
  void resizeEvent(QResizeEvent* e) override;
  void closeEvent(QCloseEvent* e) override;

 private:
  void CreateComponents();
  void CreateActions();
  void CreateMenus();
  void CreateSettingsPanel();
  void CreateRotationControls();
  void ConnectEvents();

  std::unique_ptr<TStatusProgress> statusProgress_;
  std::vector<std::pair<QAction*, std::function<void(QAction*)>>> updateHandlers_;
  // The placement plane as last applied, so it is re-applied cheaply at every idle pass.
  struct PlaneState {
    bool visible = false;
    int dir = -1;
    double placement[4] = {0, 0, 0, 0};
    unsigned long long sourceGeneration = 0;
    int textureSide = 0;  // the longest side the plane's copy of the source may have
  } planeState_;
  // Advanced whenever a source image changes (open, turn, reset).
  unsigned long long sourceGeneration_ = 1;
  // Advanced whenever CS changes (open, rotation), so the pane rebuilds its silhouette only then.
  unsigned long long modelVersion_ = 1;
  // True while a model is read (its event processing must not start another load or a source).
  bool loading_ = false;
  bool started_ = true;
};

// "2048 × 2048" for width 2048.
std::string SizeText(int width);
// "40 texture groups" for count 40, "1 texture group" for 1.
std::string GroupsText(int count);
// "Not enough memory to make the textures 2048 × 2048 for 40 texture groups", for a sentence's start.
std::string TexturesMemoryText(int width, int count);

// Fits S + "..." (or S itself when it fits) into MaxWidth pixels of the font; characters are removed
// from the end one at a time.
class QFontMetrics;
void MinimizeString(const std::string& S, const QFontMetrics& Canvas, std::string& Result,
                    int MaxWidth);
