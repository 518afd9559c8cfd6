// The main window's components: viewport, pane with its scroll bars, settings panel, rotation
// controls, status bar, and the wiring of their events to the handlers.
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QGuiApplication>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QMenuBar>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStatusBar>
#include <QVBoxLayout>

#include "app/main_frm.h"
#include "app/source_pane.h"
#include "ui/error_report.h"
#include "ui/event_watcher.h"
#include "ui/image_control.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"
#include "ui/viewport3d.h"

namespace {

// Calls onResize whenever the watched widget changes its size.
void OnResize(QWidget* watched, std::function<void()> onResize) {
  // The handler answers false for every event and calls onResize only when the event's type is
  // Resize.
  new TEventWatcher(watched, [onResize = std::move(onResize)](QEvent* e) {
    if (e->type() == QEvent::Resize) onResize();
    return false;
  });
}

// The status bar's strip: four labels at fixed places and the progress bar stretching to the right.
class StatusStrip : public QWidget {
 public:
  // Labels are placed by hand: label i starts at x = 4 + 124 i and is 120 wide, so they sit 4
  // pixels apart and the fourth spans 376 to 496, where the progress bar begins.
  explicit StatusStrip(QWidget* parent) : QWidget(parent) {
    // The fixed height of 22 holds the labels at y 2 to 19 and the bar at y 3 to 19.
    setFixedHeight(22);
    for (int i = 0; i < 4; ++i) {
      labels[i] = new QLabel(this);
      labels[i]->setGeometry(4 + 124 * i, 2, 120, 17);
    }
    progress = new QProgressBar(this);
    // With a range of 0 to 1000, a value of 500 fills half the bar.
    progress->setRange(0, 1000);
    progress->setValue(0);
    progress->setTextVisible(false);
  }
  // The labels and the bar are children of the strip; TMainFrm keeps plain pointers to them.
  QLabel* labels[4];
  QProgressBar* progress;

 protected:
  // std::max keeps the width from going negative when the strip is narrower than 519 pixels (496 +
  // 23).
  void resizeEvent(QResizeEvent*) override {
    // At x = 496, 505 wide in a 1024-wide window, its right edge keeping its distance.
    progress->setGeometry(496, 3, std::max(0, width() - 496 - 23), 16);
  }
};

// Sets the value type first when integer is asked for, then range, shown decimals and arrow step.
TSpinBox* NewSpinBox(QWidget* parent, double min, double max, int decimals, double step,
                     bool integer = false) {
  auto* box = new TSpinBox(parent);
  if (integer) box->SetValueType(TSpinBox::TValueType::Integer);
  box->SetRange(min, max);
  box->SetDecimalDigits(decimals);
  box->SetIncrement(step);
  return box;
}

// A colour such as "#e00000" becomes the style sheet "color: #e00000;"; with none the label keeps
// its default colour.
QLabel* NewLabel(const char* text, QWidget* parent, const char* color = nullptr) {
  auto* label = new QLabel(QString::fromUtf8(text), parent);
  if (color) label->setStyleSheet(QStringLiteral("color: %1;").arg(color));
  return label;
}

}  // namespace

// Builds the splitter row (viewport column and source pane), the fixed settings panel and the
// status strip, then runs the creators that fill them. The settings panel and rotation controls
// need Layout3 and Layout4 from here, and ConnectEvents needs the widgets those creators make, so
// it runs last.
void TMainFrm::CreateComponents() {
  auto* client = new QWidget(this);
  setCentralWidget(client);
  auto* row = new QHBoxLayout(client);
  // No margins and no spacing, so the splitter and the panel meet each other and the window's
  // edges.
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);

  Splitter1 = new QSplitter(Qt::Horizontal, client);
  Splitter1->setHandleWidth(4);
  // Neither side can be dragged to nothing; with Layout2's minimum width the left column keeps at
  // least 20 pixels.
  Splitter1->setChildrenCollapsible(false);
  // Stretch 1 gives all extra width to the splitter; the settings panel stays 154 wide.
  row->addWidget(Splitter1, 1);

  // Left: the 3D view over the rotation and light controls.
  Layout2 = new QWidget(Splitter1);
  Layout2->setMinimumWidth(20);
  auto* left = new QVBoxLayout(Layout2);
  left->setContentsMargins(0, 0, 0, 0);
  left->setSpacing(0);
  // The viewport takes all of the column's height except the 100 pixels of the rotation controls
  // below it.
  Viewport3D1 = new TViewport3D(Layout2);
  left->addWidget(Viewport3D1, 1);
  Layout4 = new QWidget(Layout2);
  Layout4->setFixedHeight(100);
  left->addWidget(Layout4);
  // The scene is built only once the viewport exists, under its root.
  Scene = CreateMainScene(*Viewport3D1);

  // Middle: the source pane with its scroll bars, placed by Layout1Resize.
  Layout1 = new QWidget(Splitter1);
  // The picture control and the scroll bars are in no layout: Layout1Resize places them each time
  // Layout1 changes size.
  Image1 = new TImageControl(Layout1);
  ScrollBarW1 = new QScrollBar(Qt::Horizontal, Layout1);
  ScrollBarH1 = new QScrollBar(Qt::Vertical, Layout1);
  OnResize(Layout1, [this] { Layout1Resize(); });
  Splitter1->addWidget(Layout2);
  Splitter1->addWidget(Layout1);
  // When the window widens, only the pane column grows; the left column keeps its width.
  Splitter1->setStretchFactor(0, 0);
  Splitter1->setStretchFactor(1, 1);

  // Right: the settings panel.
  Layout3 = new QWidget(client);
  Layout3->setFixedWidth(154);
  row->addWidget(Layout3);

  auto* strip = new StatusStrip(this);
  // Stretch 1 makes the strip span the status bar, so its resizeEvent stretches the progress bar
  // with the window.
  statusBar()->addWidget(strip, 1);
  statusBar()->setSizeGripEnabled(true);
  StatusBarLabel1 = strip->labels[0];
  StatusBarLabel2 = strip->labels[1];
  StatusBarLabel3 = strip->labels[2];
  StatusBarLabel4 = strip->labels[3];
  ProgressBar1 = strip->progress;

  // CreateSettingsPanel fills Layout3 and CreateRotationControls fills Layout4, both made above.
  CreateActions();
  CreateMenus();
  CreateSettingsPanel();
  CreateRotationControls();
  ConnectEvents();

  // Client area 1024 x 590 below the menu bar, centred on the screen.
  setMinimumWidth(1024);
  // The height adds the menu bar's size hint to the 590 of the client area.
  resize(1024, 590 + menuBar()->sizeHint().height());
  // With no primary screen the window stays where it is. Otherwise, with the screen's usable
  // centre at x = 960 and a 1024-wide window whose rect centre is x = 511, the left edge goes to
  // 449.
  if (const QScreen* screen = QGuiApplication::primaryScreen())
    move(screen->availableGeometry().center() - rect().center());
}

// Places the panel's widgets by absolute geometry, except the two grids. GbShadeValue shares
// GbBakeType's top-left corner (8, 120) and is taller, 305 against 84.
void TMainFrm::CreateSettingsPanel() {
  QWidget* panel = Layout3;
  // The side buttons form a cross: top above front; left, front, right, back in a row; bottom below.
  static const int kSidePlaces[6][2] = {{46, 32}, {70, 32}, {46, 56}, {94, 32}, {22, 32}, {46, 8}};
  SideBtn.resize(6);
  // Index i is the button's tag; SideBtnXClick uses tags 0 to 5 as view directions.
  for (int i = 0; i < 6; ++i) {
    SideBtn[i] = new TSideButton(panel, i, SideIcon(i));
    SideBtn[i]->setGeometry(kSidePlaces[i][0], kSidePlaces[i][1], 22, 22);
  }
  // Tag 6 takes SideBtnXClick's other branch, which sets the shadow side.
  BtShadow = new TSideButton(panel, 6, QImage(), QStringLiteral("Shadow"));
  BtShadow->setGeometry(71, 8, 74, 22);

  Visible = new QCheckBox(QStringLiteral("Visible"), panel);
  Visible->setGeometry(76, 60, 57 + 20, 19);
  BtBake = new QPushButton(QStringLiteral("Bake"), panel);
  BtBake->setGeometry(12, 88, 133, 22);

  GbBakeType = new QGroupBox(QStringLiteral("Bake Type"), panel);
  GbBakeType->setGeometry(8, 120, 141, 84);
  auto* bakeTypes = new QVBoxLayout(GbBakeType);
  RbBakeType0 = new QRadioButton(QStringLiteral("Sunrays"), GbBakeType);
  RbBakeType1 = new QRadioButton(QStringLiteral("X-ray"), GbBakeType);
  bakeTypes->addWidget(RbBakeType0);
  bakeTypes->addWidget(RbBakeType1);

  GbShadeValue = new QGroupBox(QStringLiteral("Shade Value"), panel);
  GbShadeValue->setGeometry(8, 120, 141, 305);
  auto* shade = new QGridLayout(GbShadeValue);
  shade->setContentsMargins(6, 4, 6, 4);
  shade->setVerticalSpacing(2);
  shade->setHorizontalSpacing(4);
  CbShading = new QComboBox(GbShadeValue);
  // The entry's position is the stored value: CbShadingChange writes currentIndex to ShadingType,
  // so reordering the list changes what is saved.
  CbShading->addItems({"Flat", "Gouraud", "Phong", "Sumi"});
  CbLighting = new QComboBox(GbShadeValue);
  // The same holds for CbLighting and LightingType.
  CbLighting->addItems({"Lambert", "Phong-Blinn", "Oren-Nayar", "Cook-Torrance"});
  shade->addWidget(NewLabel("Shading:", GbShadeValue), 0, 0, 1, 2);
  shade->addWidget(CbShading, 1, 0, 1, 2);
  shade->addWidget(NewLabel("Lighting:", GbShadeValue), 2, 0, 1, 2);
  shade->addWidget(CbLighting, 3, 0, 1, 2);
  SbKa = NewSpinBox(GbShadeValue, 0, 1, 2, 0.01);
  SbKd = NewSpinBox(GbShadeValue, 0, 1, 2, 0.01);
  SbKs = NewSpinBox(GbShadeValue, 0, 1, 2, 0.01);
  SbKp = NewSpinBox(GbShadeValue, 0, 50, 2, 1);  // the exponent's whole range, in whole steps
  // These four boxes feed whole-number settings; their handlers round the value half away from
  // zero.
  SbShadow = NewSpinBox(GbShadeValue, 0, 100, 2, 10);
  SbAORt = NewSpinBox(GbShadeValue, 0, 100, 2, 10);
  // AO Rad and AO Num start at 1, the others at 0.
  SbAORd = NewSpinBox(GbShadeValue, 1, 100, 2, 10);
  SbAONm = NewSpinBox(GbShadeValue, 1, 100, 2, 10);
  const std::pair<const char*, TSpinBox*> boxes[] = {
      {"Ambient:", SbKa},  {"Diffuse:", SbKd},  {"Specular:", SbKs}, {"Sp. Exp:", SbKp},
      {"Shadow", SbShadow}, {"AO Rate:", SbAORt}, {"AO Rad:", SbAORd}, {"AO Num:", SbAONm}};
  // Rows 0 to 3 hold the two combo boxes and their labels across both columns; the pairs fill rows
  // 4 to 11.
  int r = 4;
  for (const auto& [text, box] : boxes) {
    shade->addWidget(NewLabel(text, GbShadeValue), r, 0);
    shade->addWidget(box, r, 1);
    ++r;
  }
  shade->setColumnStretch(1, 1);
  // r is 12 here: the empty row below the last pair takes the spare height, keeping the boxes at
  // the top.
  shade->setRowStretch(r, 1);

  // The placement boxes, anchored to the panel's bottom.
  auto* placement = new QWidget(panel);
  auto* grid = new QGridLayout(placement);
  grid->setContentsMargins(8, 0, 8, 8);
  grid->setVerticalSpacing(2);
  // The pane's range: a box always shows its placement value, so an edit of one box, which stores
  // all four, leaves the other three as they were. A negative size mirrors the picture.
  SbXSize = NewSpinBox(placement, -kPlacementSizeLimit, kPlacementSizeLimit, 5, 0.001);
  SbYSize = NewSpinBox(placement, -kPlacementSizeLimit, kPlacementSizeLimit, 5, 0.001);
  SbXOffset = NewSpinBox(placement, -kPlacementOffsetLimit, kPlacementOffsetLimit, 5, 0.001);
  SbYOffset = NewSpinBox(placement, -kPlacementOffsetLimit, kPlacementOffsetLimit, 5, 0.001);
  const std::pair<const char*, TSpinBox*> places[] = {
      {"X Size:", SbXSize}, {"Y Size:", SbYSize}, {"X Offset:", SbXOffset}, {"Y Offset:", SbYOffset}};
  r = 0;
  for (const auto& [text, box] : places) {
    grid->addWidget(NewLabel(text, placement), r, 0);
    grid->addWidget(box, r, 1);
    ++r;
  }
  grid->setColumnStretch(1, 1);
  // On each panel resize it spans the full width at its hinted height, with its bottom on the
  // panel's bottom.
  OnResize(panel, [panel, placement] {
    const int h = placement->sizeHint().height();
    placement->setGeometry(0, panel->height() - h, panel->width(), h);
  });
  // Never so low that the placement boxes would cover the shading boxes above them.
  panel->setMinimumHeight(GbShadeValue->geometry().bottom() + 8 + placement->sizeHint().height());
}

// Three whole-number boxes from -180 to 180 with coloured labels, and the Light button and Lens
// Light box on the right.
void TMainFrm::CreateRotationControls() {
  auto* grid = new QGridLayout(Layout4);
  grid->setContentsMargins(8, 6, 8, 6);
  grid->setVerticalSpacing(2);
  SbRotX = NewSpinBox(Layout4, -180, 180, 0, 1, true);
  SbRotY = NewSpinBox(Layout4, -180, 180, 0, 1, true);
  SbRotZ = NewSpinBox(Layout4, -180, 180, 0, 1, true);
  // Tags pick the axis in SbRotChange: 0 sets RotateX, 1 RotateY (negated there), 2 RotateZ.
  SbRotX->Tag = 0;
  SbRotY->Tag = 1;
  SbRotZ->Tag = 2;
  const std::tuple<const char*, const char*, TSpinBox*> rows[] = {
      {"X Rot:", "#e00000", SbRotX}, {"Y Rot:", "#00a000", SbRotY}, {"Z Rot:", "#0000e0", SbRotZ}};
  int r = 0;
  for (const auto& [text, color, box] : rows) {
    grid->addWidget(NewLabel(text, Layout4, color), r, 0);
    box->setFixedWidth(70);
    grid->addWidget(box, r, 1);
    ++r;
  }
  // Column 2 is left empty and takes the spare width, pushing column 3 to the right edge.
  grid->setColumnStretch(2, 1);
  BtLight = new QPushButton(QStringLiteral("Light"), Layout4);
  CbLensLight = new QCheckBox(QStringLiteral("Lens Light"), Layout4);
  grid->addWidget(BtLight, 0, 3, Qt::AlignRight);
  grid->addWidget(CbLensLight, 1, 3, Qt::AlignRight);
}

// Viewport and pane input goes through their TControlEvents callbacks, Qt signals through the on
// helper, and spin boxes through their own OnChange, OnKeyUp and OnExit callbacks; only the
// signals are wrapped in ReportErrors here.
void TMainFrm::ConnectEvents() {
  TControlEvents& v = Viewport3D1->Events;
  v.OnMouseDown = [this](TMouseButton b, TShiftState s, float x, float y) { Viewport3D1MouseDown(b, s, x, y); };
  v.OnMouseMove = [this](TShiftState s, float x, float y) { Viewport3D1MouseMove(s, x, y); };
  v.OnMouseUp = [this](TMouseButton b, TShiftState s, float x, float y) { Viewport3D1MouseUp(b, s, x, y); };
  v.OnMouseWheel = [this](TShiftState s, int d) { Viewport3D1MouseWheel(s, d); };
  v.OnDragDrop = [this](const std::vector<std::string>& f) { Viewport3D1DragDrop(f); };

  TControlEvents& p = Image1->Events;
  p.OnMouseDown = [this](TMouseButton b, TShiftState s, float x, float y) { Image1MouseDown(b, s, x, y); };
  p.OnMouseMove = [this](TShiftState s, float x, float y) { Image1MouseMove(s, x, y); };
  p.OnMouseUp = [this](TMouseButton b, TShiftState s, float x, float y) { Image1MouseUp(b, s, x, y); };
  p.OnMouseWheel = [this](TShiftState s, int d) { Image1MouseWheel(s, d); };
  p.OnMouseEnter = [this] { Image1MouseEnter(); };
  p.OnDragDrop = [this](const std::vector<std::string>& f) { Image1DragDrop(f); };
  // Key releases in the pane go to the window-wide FormKeyUp.
  p.OnKeyUp = [this](int key, TShiftState s) { FormKeyUp(key, s); };

  // Every signal's handler reports its errors instead of throwing them into the event loop.
  auto on = [this](auto* sender, auto signal, std::function<void()> handler) {
    // With this as the context object, the connection ends when the window is destroyed.
    connect(sender, signal, this, [handler = std::move(handler)] { ReportErrors(handler); });
  };
  on(ScrollBarW1, &QScrollBar::valueChanged, [this] { ScrollBarW1Change(); });
  on(ScrollBarH1, &QScrollBar::valueChanged, [this] { ScrollBarH1Change(); });
  // Each lambda holds its own button and passes that button's tag, 0 to 5.
  for (TSideButton* b : SideBtn) on(b, &QAbstractButton::clicked, [this, b] { SideBtnXClick(b->Tag); });
  on(BtShadow, &QAbstractButton::clicked, [this] { SideBtnXClick(BtShadow->Tag); });
  on(RbBakeType0, &QRadioButton::clicked, [this] { RbBakeTypeXClick(0); });
  on(RbBakeType1, &QRadioButton::clicked, [this] { RbBakeTypeXClick(1); });
  // The action holds the state: the click triggers it, then the box is set to the action's checked
  // state.
  on(Visible, &QCheckBox::clicked, [this] {
    AcLayerVisible->trigger();
    Visible->setChecked(AcLayerVisible->isChecked());
  });
  on(BtBake, &QPushButton::clicked, [this] { BtBakeClick(); });
  on(BtLight, &QPushButton::clicked, [this] { BtLightClick(); });
  // Unlike clicked, toggled also fires when setChecked changes the box from code.
  on(CbLensLight, &QCheckBox::toggled, [this] { CbLensLightChange(); });
  on(CbShading, &QComboBox::currentIndexChanged, [this] { CbShadingChange(); });
  on(CbLighting, &QComboBox::currentIndexChanged, [this] { CbLightingChange(); });
  // The popup menu keeps the right button's release: the press's state ends with the menu.
  on(PopupMenu1, &QMenu::aboutToHide, [this] { MouseDown = 0; });

  // As on the desktop this panel was drawn for, its buttons and boxes take no keyboard focus from
  // a click: the keys (arrows, space for panning) stay with the pane.
  for (QWidget* w : std::initializer_list<QWidget*>{BtBake, BtLight, CbLensLight, Visible, RbBakeType0, RbBakeType1})
    w->setFocusPolicy(Qt::NoFocus);

  // Each rotation box takes its value on change, on Return and when left; Sender tells the
  // handlers which axis.
  for (TSpinBox* box : {SbRotX, SbRotY, SbRotZ}) {
    box->OnChange = [this, box] { SbRotChange(box); };
    box->OnKeyUp = [this, box](int key, TShiftState) { SbRotXKeyUp(box, key); };
    box->OnExit = [this, box] { SbRotXExit(box); };
  }
  SbKa->OnChange = [this] { SbKaChange(); };
  SbKd->OnChange = [this] { SbKdChange(); };
  SbKs->OnChange = [this] { SbKsChange(); };
  SbKp->OnChange = [this] { SbKpChange(); };
  SbShadow->OnChange = [this] { SbShadowChange(); };
  SbAORt->OnChange = [this] { SbAORtChange(); };
  SbAORd->OnChange = [this] { SbAORdChange(); };
  SbAONm->OnChange = [this] { SbAONmChange(); };
  // All eight shading boxes share handlers that take over every box at once through
  // BakeValueUpdate.
  for (TSpinBox* box : {SbKa, SbKd, SbKs, SbKp, SbShadow, SbAORt, SbAORd, SbAONm}) {
    box->OnKeyUp = [this](int key, TShiftState) { ShadingBoxKeyUp(key); };
    box->OnExit = [this] { BakeValueUpdate(); };
  }
  // The four placement boxes share handlers: any change writes all four into
  // SourcePlacements[VeDir], but only while isVeBmpSpinEditUpdate is set.
  for (TSpinBox* box : {SbXSize, SbYSize, SbXOffset, SbYOffset}) {
    box->OnChange = [this] { SbXChange(); };
    box->OnKeyUp = [this](int key, TShiftState) { SbXSizeKeyUp(key); };
    box->OnExit = [this] { SbXSizeExit(); };
  }
}
