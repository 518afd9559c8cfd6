// The settings panel and the controls below the viewport: each control writes its setting when it
// changes; typed text is taken over on Return or by the bake button, the shading boxes' also by
// every start of a shade bake and the placement boxes' by every start of a texture bake.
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

// The box takes its typed text as a number, or Default when it is none; V takes the box's value.
void SpinBoxValueDblSet(TSpinBox* Box, double& V, double Default) {
  Box->SetValue(Box->TypedValue(Default));
  V = Box->Value();
}

// The same with the text as a whole number (a fraction counts as no number); V takes the box's
// value rounded half away from zero.
void SpinBoxValueIntSet(TSpinBox* Box, int& V, int Default) {
  int typed = Default;
  Box->TextToInt(typed);
  Box->SetValue(typed);
  V = RoundHalfAway(Box->Value());
}

// Whether the box's text is still the one it shows for its value (nothing was typed since).
bool ShowsItsValue(const TSpinBox& box) { return box.Text() == box.ValueText(); }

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
  Sender->SetValue(Sender->TypedValue(0));
  SbRotChange(Sender);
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
  SpinBoxValueDblSet(SbKa, Ka, 0);
  SpinBoxValueDblSet(SbKd, Kd, 0);
  SpinBoxValueDblSet(SbKs, Ks, 0);
  SpinBoxValueDblSet(SbKp, Kp, 0);
  SpinBoxValueIntSet(SbShadow, SelfShadow, 0);
  SpinBoxValueIntSet(SbAORt, AOValue, 0);
  SpinBoxValueIntSet(SbAORd, AOWidth, 1);
  SpinBoxValueIntSet(SbAONm, AOParticle, 1);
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

void TMainFrm::PlacementValueUpdate() {
  // All four texts are read first: each value set redraws the pane, which refills the other boxes.
  // A text still showing its box's value keeps that value exactly: a dragged value has more
  // decimals than the box shows, and Return in another box must not round it.
  TSpinBox* const boxes[4] = {SbXOffset, SbYOffset, SbXSize, SbYSize};
  double typed[4];
  for (int i = 0; i < 4; ++i)
    typed[i] = ShowsItsValue(*boxes[i]) ? boxes[i]->Value() : boxes[i]->TypedValue(0);
  for (int i = 0; i < 4; ++i) boxes[i]->SetValue(typed[i]);
  SbXChange();
}

bool TMainFrm::PlacementTextEdited() const {
  for (const TSpinBox* box : {SbXOffset, SbYOffset, SbXSize, SbYSize})
    if (!ShowsItsValue(*box)) return true;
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
  ReportErrors([this] {
    if (ShadowSide) {
      AcTextureBakeShadowExecute();  // takes the shading boxes' text itself
    } else {
      BakeValueUpdate();
      AcTextureBakeExecute();
    }
  });
}
