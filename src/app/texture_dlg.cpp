/*
 * Builds a resizable dialog that lists the model's groups and seven layer buttons: six sides plus
 * Shadow. It returns the chosen group index and layer. Controls are placed from design-size
 * rectangles: the list grows with the dialog, the layer buttons and label follow the right edge,
 * and OK and Cancel stay in the bottom-right corner. While the dialog runs, CrLayer holds the
 * chosen layer; a click sets it and re-highlights, so only the button whose Tag equals CrLayer is
 * lit. OK is enabled only while a group is selected.
 */
#include "app/texture_dlg.h"

#include <QLabel>
#include <QListWidget>
#include <QPushButton>

#include "app/dialog_controls.h"
#include "ui/side_button.h"

namespace {

// The size the layout rectangles below were measured at, which is also the minimum size.
constexpr int kDesignWidth = 316;
constexpr int kDesignHeight = 282;

// The layer cross at the design size: top above front; left, front, right, back in a row; bottom
// below front. Indexed by Tag.
constexpr QPoint kSideButtonPositions[6] = {{239, 52}, {263, 52}, {239, 76},
                                            {287, 52}, {215, 52}, {239, 28}};
constexpr QRect kShadowButton(213, 104, 98, 22);
constexpr QRect kLayerLabel(209, 4, 104, 17);
constexpr QRect kListBox(8, 28, 193, 247);
constexpr QRect kCancelButton(229, 222, 80, 21);
constexpr QRect kOkButton(229, 250, 80, 22);

// Places the anchored controls for the dialog's current size.
void PlaceAnchored(TTextureDlg& d) {
  // Growth over the design size. For example, width 400 gives dw 84, making the list 193 + 84 =
  // 277 wide.
  const int dw = d.width() - kDesignWidth;
  const int dh = d.height() - kDesignHeight;
  d.ListBox1->setGeometry(kListBox.adjusted(0, 0, dw, dh));
  // Side buttons keep their 22 x 22 size and only shift right by dw.
  for (int tag = 0; tag < 6; ++tag)
    d.SideBtn[tag]->setGeometry(QRect(kSideButtonPositions[tag] + QPoint(dw, 0), QSize(22, 22)));
  d.BtShadow->setGeometry(kShadowButton.translated(dw, 0));
  d.Label2->setGeometry(kLayerLabel.translated(dw, 0));
  d.Button2->setGeometry(kCancelButton.translated(dw, dh));
  d.Button1->setGeometry(kOkButton.translated(dw, dh));
}

}  // namespace

TTextureDlg::TTextureDlg(QWidget* owner) : QDialog(owner) {
  setWindowTitle(QStringLiteral("Texture Dialog"));
  setMinimumSize(kDesignWidth, kDesignHeight);
  resize(kDesignWidth, kDesignHeight);

  Label1 = PlaceLabel(this, QStringLiteral("Object:"), 8, 8, 120, 17);
  ListBox1 = new QListWidget(this);
  ListBox1->setSelectionMode(QAbstractItemView::SingleSelection);
  // Each click handler captures its own tag, so SideBtnXClick learns which layer was picked.
  for (int tag : {5, 4, 0, 1, 3, 2}) {
    SideBtn[tag] = new TSideButton(this, tag, SideIcon(tag));
    connect(SideBtn[tag], &QAbstractButton::clicked, this, [this, tag] { SideBtnXClick(tag); });
  }
  // Tag 6 follows the six side tags and marks the shadow layer.
  BtShadow = new TSideButton(this, 6, QImage(), QStringLiteral("Shadow"));
  connect(BtShadow, &QAbstractButton::clicked, this, [this] { SideBtnXClick(BtShadow->Tag); });
  // These are placed at the origin; PlaceAnchored at the end of the constructor sets their real
  // geometry.
  Label2 = PlaceLabel(this, QStringLiteral("Layer:"), 0, 0, kLayerLabel.width(), kLayerLabel.height());
  Button2 = PlaceButton(this, QStringLiteral("Cancel"), 0, 0, kCancelButton.width(), kCancelButton.height());
  Button1 = PlaceButton(this, QStringLiteral("OK"), 0, 0, kOkButton.width(), kOkButton.height());
  Button1->setDefault(true);
  connect(Button1, &QPushButton::clicked, this, &QDialog::accept);
  // Without a group there is nothing to load into: OK, and with it Return, waits for one.
  connect(ListBox1, &QListWidget::itemSelectionChanged, this, &TTextureDlg::OkButtonUpdate);
  connect(Button2, &QPushButton::clicked, this, &QDialog::reject);
  // This must come after every anchored control exists, since it dereferences all of them.
  PlaceAnchored(*this);
}

void TTextureDlg::resizeEvent(QResizeEvent* e) {
  QDialog::resizeEvent(e);
  PlaceAnchored(*this);
}

bool TTextureDlg::Execute(const TOBJStates& CS, int& ObjNum, int& Layer) {
  ListBox1->clear();
  for (int g = 0; g < CS.Count; ++g) ListBox1->addItem(QString::fromStdString(CS.CS[g].name));
  // An ObjNum out of range, including -1, leaves no row current or selected, so OK starts
  // disabled.
  if (ObjNum >= 0 && ObjNum < ListBox1->count()) {
    ListBox1->setCurrentRow(ObjNum);
  } else {
    ListBox1->setCurrentRow(-1);
    ListBox1->clearSelection();
  }
  // Sets OK's state for the starting selection before the dialog is shown.
  OkButtonUpdate();
  CrLayer = Layer;
  SideBtnXUpdate();
  if (exec() != QDialog::Accepted) return false;
  const QList<QListWidgetItem*> selected = ListBox1->selectedItems();
  // With single selection, at most one item is selected; the result is -1 when none is.
  ObjNum = selected.isEmpty() ? -1 : ListBox1->row(selected.front());
  // Both outputs change only on OK; on Cancel, ObjNum and Layer keep their input values.
  Layer = CrLayer;
  return true;
}

void TTextureDlg::SideBtnXClick(int Tag) {
  CrLayer = Tag;
  SideBtnXUpdate();
}

void TTextureDlg::SideBtnXUpdate() {
  // SideBtn holds the six side buttons indexed by tag; Shadow is handled separately below.
  for (TSideButton* b : SideBtn) b->SetHighlighted(b->Tag == CrLayer);
  BtShadow->SetHighlighted(BtShadow->Tag == CrLayer);
}

void TTextureDlg::OkButtonUpdate() { Button1->setEnabled(!ListBox1->selectedItems().isEmpty()); }
