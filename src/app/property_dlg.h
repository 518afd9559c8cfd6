#pragma once
// "Property": the texture-coordinate scale and offset of every texture group at once.
#include <QDialog>

#include "model/model.h"

class QLabel;
class QPushButton;
class TSpinBox;

class TPropertyDlg : public QDialog {
 public:
  explicit TPropertyDlg(QWidget* owner);

  // Shows group 0's values (as single-precision numbers within the boxes' ranges); on OK writes
  // the four box values into every group's UVProf. Nothing for a model without groups.
  void Execute(TOBJStates& CS);

  QLabel *Label1, *Label2, *Label3, *Label4;
  TSpinBox *SpinBox1, *SpinBox2, *SpinBox3, *SpinBox4;
  QPushButton *Button1, *Button2;  // OK, Cancel
};
