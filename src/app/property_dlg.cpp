/*
 * A dialog with four boxes for the horizontal and vertical scale and offset of texture
 * coordinates. Execute fills the boxes from the model's first group, runs the dialog modally and,
 * on OK, writes the same four values into every group. OK first makes each box take the text typed
 * into it. Values pass through float on the way in and out, so what the boxes show and return is
 * rounded to single precision.
 */
#include "app/property_dlg.h"

#include <QLabel>
#include <QPushButton>

#include "app/dialog_controls.h"
#include "ui/spin_box.h"

namespace {

// The boxes hold single-precision values: what goes in and what comes out is a float widened.
double Single(double v) { return double(float(v)); }

}  // namespace

TPropertyDlg::TPropertyDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Property"));
  MakeFixedDialog(this, 208, 156, true);

  Label1 = PlaceLabel(this, QStringLiteral("Horizontal Scale: "), 8, 8);
  Label2 = PlaceLabel(this, QStringLiteral("Vertical Scale:"), 8, 36);
  Label3 = PlaceLabel(this, QStringLiteral("Horizontal Offset:"), 8, 64);
  Label4 = PlaceLabel(this, QStringLiteral("Vertical Offset:"), 8, 92);
  // Each label has the room up to its box.
  FitFontToLabels(this, {{Label1, 90}, {Label2, 90}, {Label3, 90}, {Label4, 90}});
  for (QLabel* label : {Label1, Label2, Label3, Label4}) label->adjustSize();

  SpinBox1 = PlaceSpinBox(this, 100, 6);
  SpinBox2 = PlaceSpinBox(this, 100, 34);
  SpinBox3 = PlaceSpinBox(this, 100, 62);
  SpinBox4 = PlaceSpinBox(this, 100, 90);
  for (TSpinBox* box : {SpinBox1, SpinBox2, SpinBox3, SpinBox4}) {
    box->SetDecimalDigits(4);
    box->SetIncrement(0.1);
  }
  // Scales run 0.1 to 32 and offsets -1 to 1, each with four decimals and arrow steps of 0.1.
  SpinBox1->SetRange(0.1, 32);
  SpinBox2->SetRange(0.1, 32);
  SpinBox3->SetRange(-1, 1);
  SpinBox4->SetRange(-1, 1);
  SpinBox1->SetValue(1);
  SpinBox2->SetValue(1);
  SpinBox3->SetValue(0);
  SpinBox4->SetValue(0);

  Button1 = PlaceButton(this, QStringLiteral("OK"), 20, 128, 80, 22);
  Button2 = PlaceButton(this, QStringLiteral("Cancel"), 108, 128, 80, 22);
  connect(Button1, &QPushButton::clicked, this, [this] {
    // Taking the typed text before accept lets a value typed without Return or leaving its box
    // still count.
    for (TSpinBox* box : {SpinBox1, SpinBox2, SpinBox3, SpinBox4}) box->TakeTypedValue();
    accept();
  });
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
}

void TPropertyDlg::Execute(TOBJStates& CS) {
  // A count of zero or less returns at once, without showing the dialog or touching CS.
  if (CS.Count <= 0) return;
  const TUVProf& first = CS.CS[0].UVProf;
  SpinBox1->SetValue(Single(first.ScaleX));
  SpinBox2->SetValue(Single(first.ScaleY));
  SpinBox3->SetValue(Single(first.OffsetX));
  SpinBox4->SetValue(Single(first.OffsetY));
  if (exec() != QDialog::Accepted) return;
  const TUVProf chosen{Single(SpinBox1->Value()), Single(SpinBox2->Value()),
                       Single(SpinBox3->Value()), Single(SpinBox4->Value())};
  // Every group gets the same values, even where groups held different ones before.
  for (int g = 0; g < CS.Count; ++g) CS.CS[g].UVProf = chosen;
}
