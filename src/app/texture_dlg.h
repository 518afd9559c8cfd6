#pragma once
// "Texture Dialog": which texture group and which layer receive an image file.
#include <array>

#include <QDialog>

#include "model/model.h"

class QLabel;
class QListWidget;
class QPushButton;
class TSideButton;

class TTextureDlg : public QDialog {
 public:
  explicit TTextureDlg(QWidget* owner);

  // Lists CS's groups, preselects ObjNum and Layer, shows the dialog modally. OK is enabled only
  // while a group is selected. On OK: true, ObjNum := the selected group (-1 only when none is,
  // which OK does not allow), Layer := the selected layer. Otherwise false and both unchanged.
  bool Execute(const TOBJStates& CS, int& ObjNum, int& Layer);
  void SideBtnXClick(int Tag);
  // Shows the highlight of the selected layer button only.
  void SideBtnXUpdate();
  // OK is enabled exactly while a group is selected.
  void OkButtonUpdate();

  int CrLayer = 0;
  QLabel *Label1, *Label2;
  QListWidget* ListBox1;
  std::array<TSideButton*, 6> SideBtn;  // index = Tag
  TSideButton* BtShadow;                // Tag 6
  QPushButton *Button1, *Button2;       // OK, Cancel

 protected:
  // The list follows all four edges, the layer buttons the top right corner, OK and Cancel the
  // bottom right corner.
  void resizeEvent(QResizeEvent* e) override;
};
