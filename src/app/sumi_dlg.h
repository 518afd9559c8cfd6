#pragma once
// "Aging Metal": the six Sumi parameters, asked before a Sumi shade bake.
#include <QDialog>

class QLabel;
class QPushButton;
class TSpinBox;

class TSumiDlg : public QDialog {
 public:
  explicit TSumiDlg(QWidget* owner);

  // Loads the boxes from the settings and shows the dialog modally; on OK stores the boxes back
  // into SumiLine, SumiArea, SumiStrength, SumiEdge, SumiWhite, SumiBlack and returns true.
  bool Execute();
  // Sets the boxes (not the settings) to the defaults.
  void BtnDefClick();

  QLabel *Label1, *Label2, *Label3, *Label4, *Label5, *Label6;
  TSpinBox *SpinBox1, *SpinBox2, *SpinBox3, *SpinBox4, *SpinBox5, *SpinBox6;
  QPushButton *BtnOK, *BtnCancel, *BtnDef;
};
