// The settings panel and the controls below the viewport: each control writes its setting when it
// changes. Typed text is taken over on Return, when its box is left, by the bake button, by every
// start of a bake and when the program ends: what a box shows is what counts.
#include <QAction>
#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <cmath>

#include "app/main_frm.h"
#include "ui/error_report.h"
#include "bake/sources.h"
#include "settings/settings.h"
#include "ui/key_codes.h"
#include "ui/spin_box.h"
#include "ui/viewport3d.h"

namespace {

// Half away from zero, as the integer settings take a box's value.
int RoundHalfAway(double value) { return int(value >= 0 ? std::trunc(value + 0.5) : std::trunc(value - 0.5)); }

// The box takes what was typed into it (text that is not a number: its value shown again); V takes
// the box's value. A box nothing was typed into keeps its exact value, which may have more
// decimals than it shows (a value read from the settings file).
void SpinBoxValueDblSet(TSpinBox* Box, double& V) {
  if (Box->TextEdited()) Box->TakeTypedValue();
  V = Box->Value();
}

// The same for a whole-number setting: a typed fraction rounds half away from zero, so the box
// shows the whole number that V takes.
void SpinBoxValueIntSet(TSpinBox* Box, int& V) {
  if (Box->TextEdited()) Box->TakeTypedWholeNumber();
  V = RoundHalfAway(Box->Value());
}

}  // namespace

void TMainFrm::SideBtnXClick(int Tag) {
  if (Tag < 6) {
    VeDir = Tag;
    CurrentViewDirection = ViewDirectionTable[Tag];
    BtBake->setText(AcTextureBake->text());
  } else {
    BtBake->setText(AcTextureBakeShadow->text());
  }
  ShadowSide = Tag == 6;
  SpeedButton05Update();
  EditPaneUpdate();
}

void TMainFrm::RbBakeTypeXClick(int Tag) { BakeType = Tag; }

void TMainFrm::SbRotChange(TSpinBox* Sender) {
  switch (Sender->Tag) {
    case 0: RotateX = Sender->Value(); break;
    case 1: RotateY = -Sender->Value(); break;
    case 2: RotateZ = Sender->Value(); break;
  }
  CSRotate(CSOrg, CS);
  CSMaximize(CS);
  ++modelVersion_;
  isUpdateImage1 = true;
  isUpdateModel = true;
}

void TMainFrm::SbRotXKeyUp(TSpinBox* Sender, int Key) {
  if (Key != kVK_Return) return;
  Sender->TakeTypedWholeNumber();
  SbRotChange(Sender);
}

void TMainFrm::SbRotXExit(TSpinBox* Sender) {
  if (Sender->TextEdited()) Sender->TakeTypedWholeNumber();  // a new value rotates the model
}

void TMainFrm::SbKaChange() { Ka = SbKa->Value(); }
void TMainFrm::SbKdChange() { Kd = SbKd->Value(); }
void TMainFrm::SbKsChange() { Ks = SbKs->Value(); }
void TMainFrm::SbKpChange() { Kp = SbKp->Value(); }
void TMainFrm::SbShadowChange() { SelfShadow = RoundHalfAway(SbShadow->Value()); }
void TMainFrm::SbAORtChange() { AOValue = RoundHalfAway(SbAORt->Value()); }
void TMainFrm::SbAORdChange() { AOWidth = RoundHalfAway(SbAORd->Value()); }
void TMainFrm::SbAONmChange() { AOParticle = RoundHalfAway(SbAONm->Value()); }

void TMainFrm::ShadingBoxKeyUp(int Key) {
  if (Key == kVK_Return) BakeValueUpdate();
}

void TMainFrm::BakeValueUpdate() {
  SpinBoxValueDblSet(SbKa, Ka);
  SpinBoxValueDblSet(SbKd, Kd);
  SpinBoxValueDblSet(SbKs, Ks);
  SpinBoxValueDblSet(SbKp, Kp);
  SpinBoxValueIntSet(SbShadow, SelfShadow);
  SpinBoxValueIntSet(SbAORt, AOValue);
  SpinBoxValueIntSet(SbAORd, AOWidth);
  SpinBoxValueIntSet(SbAONm, AOParticle);
}

void TMainFrm::PanelValueUpdate() {
  for (TSpinBox* box : {SbRotX, SbRotY, SbRotZ}) SbRotXExit(box);
  BakeValueUpdate();
  SbXSizeExit();
}

void TMainFrm::CbShadingChange() { ShadingType = CbShading->currentIndex(); }

void TMainFrm::CbLightingChange() { LightingType = CbLighting->currentIndex(); }

void TMainFrm::SbXChange() {
  if (!isVeBmpSpinEditUpdate) return;
  SourcePlacements[VeDir] = {SbXOffset->Value(), SbYOffset->Value(), SbXSize->Value(), SbYSize->Value()};
  Image1Update();
}

void TMainFrm::SbXSizeKeyUp(int Key) {
  if (Key == kVK_Return) PlacementValueUpdate();
}

void TMainFrm::SbXSizeExit() {
  // Untouched boxes have nothing to give, and may not yet show a placement changed since the pane
  // was last drawn.
  if (PlacementTextEdited()) PlacementValueUpdate();
}

void TMainFrm::PlacementValueUpdate() {
  // All four texts are read first: each value set redraws the pane, which refills the other boxes.
  // A text still showing its box's value keeps that value exactly: a dragged value has more
  // decimals than the box shows, and Return in another box must not round it. Text that is not a
  // number keeps the box's value too, shown again.
  TSpinBox* const boxes[4] = {SbXOffset, SbYOffset, SbXSize, SbYSize};
  double typed[4];
  for (int i = 0; i < 4; ++i)
    typed[i] = boxes[i]->TextEdited() ? boxes[i]->TypedValue(boxes[i]->Value()) : boxes[i]->Value();
  for (int i = 0; i < 4; ++i) boxes[i]->SetValue(typed[i]);
  SbXChange();
}

bool TMainFrm::PlacementTextEdited() const {
  for (const TSpinBox* box : {SbXOffset, SbYOffset, SbXSize, SbYSize})
    if (box->TextEdited()) return true;
  return false;
}

void TMainFrm::BtLightClick() {
  Scene.DummyLX->RotationAngle.X = Scene.DummyX->RotationAngle.X;
  Scene.DummyLY->RotationAngle.Y = Scene.DummyY->RotationAngle.Y;
  Viewport3D1->Repaint();
}

void TMainFrm::CbLensLightChange() {
  if (CbLensLight->isChecked()) BtLightClick();
}

void TMainFrm::BtBakeClick() {
  // Either bake takes over what the boxes show.
  ReportErrors([this] {
    if (ShadowSide) {
      AcTextureBakeShadowExecute();
    } else {
      AcTextureBakeExecute();
    }
  });
}
