/*
 * Builds a fixed-size modal dialog with six labelled spin boxes for the Sumi settings, and runs
 * it. Execute copies the six settings into the boxes and shows the dialog. Only on OK does it
 * write the box values back, narrowed to float; Cancel leaves the settings as they were. The first
 * box holds whole numbers from 1 to 10, and the other five hold rates from 0 to 1. Before
 * accepting, OK calls TakeTypedValue on every box, so Execute reads the boxes only after that
 * step.
 */
#include "app/sumi_dlg.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "app/dialog_controls.h"
#include "settings/settings.h"
#include "ui/spin_box.h"

namespace {

// A 0 to 1 box in steps of 0.05.
void MakeRateBox(TSpinBox* box) {
  box->SetRange(0, 1);
  box->SetIncrement(0.05);
}

}  // namespace

TSumiDlg::TSumiDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Aging Metal"));
  MakeFixedDialog(this, 642, 120, true);

  Label1 = PlaceLabel(this, QStringLiteral("Line Thickness"), 16, 19, 90, 17);
  Label2 = PlaceLabel(this, QStringLiteral("Shadow Area"), 224, 19, 100, 17);
  Label3 = PlaceLabel(this, QStringLiteral("Shadow Strength"), 224, 51, 100, 17);
  Label4 = PlaceLabel(this, QStringLiteral("Edge Threshold"), 16, 51, 90, 17);
  Label5 = PlaceLabel(this, QStringLiteral("White Scale"), 456, 19, 70, 17);
  Label6 = PlaceLabel(this, QStringLiteral("Black Scale"), 456, 51, 70, 17);
  // Each width repeats the one its label was placed with above.
  FitFontToLabels(this, {{Label1, 90}, {Label2, 100}, {Label3, 100}, {Label4, 90}, {Label5, 70}, {Label6, 70}});

  SpinBox1 = PlaceSpinBox(this, 112, 16);
  SpinBox2 = PlaceSpinBox(this, 336, 16);
  SpinBox3 = PlaceSpinBox(this, 336, 48);
  SpinBox4 = PlaceSpinBox(this, 112, 48);
  SpinBox5 = PlaceSpinBox(this, 528, 16);
  SpinBox6 = PlaceSpinBox(this, 528, 48);
  // Line thickness is the only whole-number box; the other five get the rate range below.
  SpinBox1->SetValueType(TSpinBox::TValueType::Integer);
  SpinBox1->SetRange(1, 10);
  SpinBox1->SetIncrement(1);
  for (TSpinBox* box : {SpinBox2, SpinBox3, SpinBox4, SpinBox5, SpinBox6}) MakeRateBox(box);

  BtnOK = PlaceButton(this, QStringLiteral("OK"), 548, 88, 80, 22);
  BtnCancel = PlaceButton(this, QStringLiteral("Cancel"), 460, 88, 80, 22);
  BtnDef = PlaceButton(this, QStringLiteral("Default"), 16, 88, 80, 22);
  BtnOK->setDefault(true);

  // Tab order: reading order, row by row from the left; the buttons' row last.
  QWidget* order[] = {SpinBox1->Edit(), SpinBox2->Edit(), SpinBox5->Edit(),
                      SpinBox4->Edit(), SpinBox3->Edit(), SpinBox6->Edit(),
                      BtnDef,           BtnCancel,        BtnOK};
  // setTabOrder links each consecutive pair, so focus runs through the array in order. The spin
  // boxes' edit fields are what take part, not the boxes themselves.
  for (std::size_t i = 1; i < std::size(order); ++i) setTabOrder(order[i - 1], order[i]);

  connect(BtnOK, &QPushButton::clicked, this, [this] {
    for (TSpinBox* box : {SpinBox1, SpinBox2, SpinBox3, SpinBox4, SpinBox5, SpinBox6}) box->TakeTypedValue();
    accept();
  });
  connect(BtnCancel, &QPushButton::clicked, this, &QDialog::reject);
  connect(BtnDef, &QPushButton::clicked, this, [this] { BtnDefClick(); });
}

bool TSumiDlg::Execute() {
  SpinBox1->SetValue(SumiLine);
  SpinBox2->SetValue(SumiArea);
  SpinBox3->SetValue(SumiStrength);
  SpinBox4->SetValue(SumiEdge);
  SpinBox5->SetValue(SumiWhite);
  SpinBox6->SetValue(SumiBlack);
  SpinBox1->Edit()->setFocus();  // every run starts where the tab order does
  if (exec() != QDialog::Accepted) return false;
  // Reached only on OK; every value is narrowed to float for the settings.
  SumiLine = float(SpinBox1->Value());
  SumiArea = float(SpinBox2->Value());
  SumiStrength = float(SpinBox3->Value());
  SumiEdge = float(SpinBox4->Value());
  SumiWhite = float(SpinBox5->Value());
  SumiBlack = float(SpinBox6->Value());
  return true;
}

void TSumiDlg::BtnDefClick() {
  // These defaults reach the settings only if the user then presses OK.
  SpinBox1->SetValue(1);
  SpinBox2->SetValue(0.5);
  SpinBox3->SetValue(0.5);
  SpinBox4->SetValue(0.75);
  SpinBox5->SetValue(1);
  SpinBox6->SetValue(0.8);
}
