// The texture-layer and property dialogs driven through their real controls.
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>

#include "app/dialog_test_support.h"
#include "app/property_dlg.h"
#include "app/texture_dlg.h"
#include "ui/side_button.h"
#include "ui/spin_box.h"

namespace {

// Builds a model of three groups, setting Count and the size of CS together. Only the names are
// filled in; one name has a file extension and one has a space, and the dialog must list both
// exactly as given.
TOBJStates ThreeGroups() {
  TOBJStates m;
  m.Count = 3;
  m.CS.resize(3);
  m.CS[0].name = "hull.png";
  m.CS[1].name = "sail";
  m.CS[2].name = "Mast material";
  return m;
}

// The tags of the highlighted layer buttons.
std::vector<int> Highlighted(const TTextureDlg& dlg) {
  // Collects the side buttons' tags in array order and appends the Shadow button's tag last. The
  // tests compare against a single tag, so they also check that only one button is highlighted.
  std::vector<int> tags;
  for (const TSideButton* b : dlg.SideBtn)
    if (b->Highlighted()) tags.push_back(b->Tag);
  if (dlg.BtShadow->Highlighted()) tags.push_back(dlg.BtShadow->Tag);
  return tags;
}

// Returns the list's item texts in row order.
QStringList Items(const QListWidget& list) {
  QStringList items;
  for (int i = 0; i < list.count(); ++i) items << list.item(i)->text();
  return items;
}

class TextureDlgTest : public DialogTest {
 protected:
  TTextureDlg dlg{nullptr};
  const TOBJStates model = ThreeGroups();
};

TEST_F(TextureDlgTest, OpensWithTheCallersGroupAndLayer) {
  // As Texture > "Open ..." calls it: group 0, layer 6 on the shadow side, else the view direction.
  for (int layer : {6, 3}) {
    SCOPED_TRACE(layer);
    // obj and lay are both read and written by Execute.
    int obj = 0, lay = layer;
    auto answer = WhenModal([&](QDialog& d) {
      if (layer == 6) SaveScreenshot(d, "texture_dlg");
      EXPECT_EQ(Items(*dlg.ListBox1), QStringList({"hull.png", "sail", "Mast material"}));
      ASSERT_EQ(dlg.ListBox1->selectedItems().size(), 1);
      // Row 0 is selected because obj is 0.
      EXPECT_EQ(dlg.ListBox1->row(dlg.ListBox1->selectedItems()[0]), 0);
      EXPECT_EQ(Highlighted(dlg), std::vector<int>{layer});
      // Button1 is OK, so Execute returns true and hands back the values it opened with.
      QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    });
    EXPECT_TRUE(dlg.Execute(model, obj, lay));
    EXPECT_EQ(obj, 0);
    EXPECT_EQ(lay, layer);
  }
}

TEST_F(TextureDlgTest, ChosenLayerAndGroupOnOKOnly) {
  int obj = 0, lay = 6;
  auto answer = WhenModal([&](QDialog&) {
    QTest::mouseClick(dlg.SideBtn[5], Qt::LeftButton);
    EXPECT_EQ(Highlighted(dlg), std::vector<int>{5});
    // A side button only changes the highlight; the dialog stays open.
    EXPECT_TRUE(dlg.isVisible());
    QListWidget& list = *dlg.ListBox1;
    // Clicks the centre of row 2 in viewport coordinates, which selects "Mast material".
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, list.visualItemRect(list.item(2)).center());
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  });
  EXPECT_TRUE(dlg.Execute(model, obj, lay));
  EXPECT_EQ(lay, 5);
  EXPECT_EQ(obj, 2);

  // Shadow takes the highlight from button 5 (tag 6 replaces 5), and Button2 is Cancel. Neither
  // obj nor lay changes.
  obj = 0, lay = 1;
  answer = WhenModal([&](QDialog&) {
    QTest::mouseClick(dlg.SideBtn[5], Qt::LeftButton);
    QTest::mouseClick(dlg.BtShadow, Qt::LeftButton);
    EXPECT_EQ(Highlighted(dlg), std::vector<int>{6});
    QTest::mouseClick(dlg.Button2, Qt::LeftButton);
  });
  EXPECT_FALSE(dlg.Execute(model, obj, lay));
  EXPECT_EQ(lay, 1);
  EXPECT_EQ(obj, 0);
}

TEST_F(TextureDlgTest, NoGroupSelected) {
  // A group index outside the list selects nothing, and with no group there is nothing to confirm:
  // OK is not available and Return does not confirm. A layer outside 0..6 highlights no button.
  int obj = 7, lay = 9;
  auto answer = WhenModal([&](QDialog&) {
    EXPECT_TRUE(dlg.ListBox1->selectedItems().isEmpty());
    EXPECT_TRUE(Highlighted(dlg).empty());
    EXPECT_FALSE(dlg.Button1->isEnabled());
    // With nothing selected, Return in the list does not confirm, and clicking the disabled OK
    // does nothing.
    QTest::keyClick(dlg.ListBox1, Qt::Key_Return);
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
    EXPECT_TRUE(dlg.isVisible());
    QTest::mouseClick(dlg.Button2, Qt::LeftButton);
  });
  EXPECT_FALSE(dlg.Execute(model, obj, lay));
  EXPECT_EQ(obj, 7);
  EXPECT_EQ(lay, 9);

  // The group chosen again (a list opened on a valid group has OK available from the start).
  obj = 0;
  answer = WhenModal([&](QDialog&) {
    QListWidget& list = *dlg.ListBox1;
    const QPoint second = list.visualItemRect(list.item(1)).center();
    EXPECT_TRUE(dlg.Button1->isEnabled());
    // Ctrl+click on the selected row deselects it, which leaves no group and disables OK. A plain
    // click on row 1 selects that row and enables OK again.
    QTest::mouseClick(list.viewport(), Qt::LeftButton, Qt::ControlModifier, list.visualItemRect(list.item(0)).center());
    EXPECT_FALSE(dlg.Button1->isEnabled());
    QTest::mouseClick(list.viewport(), Qt::LeftButton, {}, second);
    EXPECT_TRUE(dlg.Button1->isEnabled());
    QTest::keyClick(dlg.ListBox1, Qt::Key_Return);
  });
  EXPECT_TRUE(dlg.Execute(model, obj, lay));
  EXPECT_EQ(obj, 1);
}

TEST_F(TextureDlgTest, LayoutFollowsItsAnchors) {
  EXPECT_EQ(dlg.windowTitle(), "Texture Dialog");
  EXPECT_EQ(dlg.Label1->text(), "Object:");
  EXPECT_EQ(dlg.Label2->text(), "Layer:");
  EXPECT_EQ(dlg.BtShadow->text(), "Shadow");
  EXPECT_EQ(dlg.BtShadow->font().pixelSize(), 10);
  for (const TSideButton* b : dlg.SideBtn) EXPECT_EQ(b->focusPolicy(), Qt::NoFocus);
  // dw and dh are the growth beyond 316 × 282. The list grows both ways, the side buttons keep to
  // the top right, and the two bottom buttons move by both dw and dh.
  const auto check = [&](int dw, int dh) {
    SCOPED_TRACE(testing::Message() << dw << " " << dh);
    EXPECT_EQ(dlg.size(), QSize(316 + dw, 282 + dh));
    EXPECT_EQ(dlg.ListBox1->geometry(), QRect(8, 28, 193 + dw, 247 + dh));
    // The side buttons are 22 px squares on a 24 px pitch laid out as a cross: 5 above 0, 4 to its
    // left, 1 and 3 to its right, 2 below.
    EXPECT_EQ(dlg.SideBtn[5]->geometry(), QRect(239 + dw, 28, 22, 22));
    EXPECT_EQ(dlg.SideBtn[4]->geometry(), QRect(215 + dw, 52, 22, 22));
    EXPECT_EQ(dlg.SideBtn[0]->geometry(), QRect(239 + dw, 52, 22, 22));
    EXPECT_EQ(dlg.SideBtn[1]->geometry(), QRect(263 + dw, 52, 22, 22));
    EXPECT_EQ(dlg.SideBtn[3]->geometry(), QRect(287 + dw, 52, 22, 22));
    EXPECT_EQ(dlg.SideBtn[2]->geometry(), QRect(239 + dw, 76, 22, 22));
    EXPECT_EQ(dlg.BtShadow->geometry(), QRect(213 + dw, 104, 98, 22));
    EXPECT_EQ(dlg.Button2->geometry(), QRect(229 + dw, 222 + dh, 80, 21));
    EXPECT_EQ(dlg.Button1->geometry(), QRect(229 + dw, 250 + dh, 80, 22));
  };
  dlg.show();
  check(0, 0);
  // 416 − 316 = 100 and 332 − 282 = 50, giving check(100, 50).
  dlg.resize(416, 332);
  check(100, 50);
  dlg.hide();
}

class PropertyDlgTest : public DialogTest {
 protected:
  TPropertyDlg dlg{nullptr};
};

TEST_F(PropertyDlgTest, FreshModelScaledTwice) {
  TOBJStates m = ThreeGroups();
  auto answer = WhenModal([&](QDialog& d) {
    SaveScreenshot(d, "property_dlg");
    EXPECT_EQ(dlg.SpinBox1->Text(), "1");
    EXPECT_EQ(dlg.SpinBox2->Text(), "1");
    EXPECT_EQ(dlg.SpinBox3->Text(), "0");
    EXPECT_EQ(dlg.SpinBox4->Text(), "0");
    for (TSpinBox* box : {dlg.SpinBox1, dlg.SpinBox2}) {
      box->Edit()->selectAll();
      QTest::keyClicks(box->Edit(), "2");
    }
    // Down lowers the vertical offset from 0 by one step of 0.1.
    QTest::keyClick(dlg.SpinBox4->Edit(), Qt::Key_Down);  // -0.1
    QTest::mouseClick(dlg.Button1, Qt::LeftButton);
  });
  dlg.Execute(m);
  for (const TOBJState& g : m.CS) {
    EXPECT_EQ(g.UVProf.ScaleX, 2);
    EXPECT_EQ(g.UVProf.ScaleY, 2);
    EXPECT_EQ(g.UVProf.OffsetX, 0);
    // Values pass through float, so the expected value is -0.1f widened, not the double -0.1.
    EXPECT_EQ(g.UVProf.OffsetY, double(-0.1f));
  }
}

TEST_F(PropertyDlgTest, ValuesAreSinglePrecision) {
  // Group 0's values are what the dialog starts from; OK writes them, as floats, into every group
  // and holds them in the boxes' ranges.
  TOBJStates m = ThreeGroups();
  // The fields are ScaleX, ScaleY, OffsetX, OffsetY. Group 0's 40 is held at the maximum 32 and
  // its -7 at the minimum -1. Group 2's values are overwritten by group 0's.
  m.CS[0].UVProf = {0.1, 40, 0.3, -7};
  m.CS[2].UVProf = {5, 5, 0.5, 0.5};
  auto answer = WhenModal([&](QDialog&) { QTest::mouseClick(dlg.Button1, Qt::LeftButton); });
  dlg.Execute(m);
  for (const TOBJState& g : m.CS) {
    EXPECT_EQ(g.UVProf.ScaleX, double(0.1f));
    // 0.1 as a float differs from the double 0.1, which proves the float rounding.
    EXPECT_NE(g.UVProf.ScaleX, 0.1);
    EXPECT_EQ(g.UVProf.ScaleY, 32);
    EXPECT_EQ(g.UVProf.OffsetX, double(0.3f));
    EXPECT_EQ(g.UVProf.OffsetY, -1);
  }

  // Typed text: a number is held in range; other text keeps the shown value.
  answer = WhenModal([&](QDialog&) {
    // The second run starts from group 0's stored float 0.1. Typed 0.01 is held up to 0.1, "x"
    // keeps 0.3, and Return confirms. Group 1 is checked to show the write reaches every group.
    dlg.SpinBox1->Edit()->selectAll();
    QTest::keyClicks(dlg.SpinBox1->Edit(), "0.01");
    dlg.SpinBox3->Edit()->selectAll();
    QTest::keyClicks(dlg.SpinBox3->Edit(), "x");
    QTest::keyClick(dlg.SpinBox3->Edit(), Qt::Key_Return);
  });
  dlg.Execute(m);
  EXPECT_EQ(m.CS[1].UVProf.ScaleX, double(0.1f));
  EXPECT_EQ(m.CS[1].UVProf.OffsetX, double(0.3f));
}

TEST_F(PropertyDlgTest, CancelChangesNothing) {
  TOBJStates m = ThreeGroups();
  m.CS[1].UVProf = {3, 4, 0.25, -0.5};
  auto answer = WhenModal([&](QDialog&) {
    // Up changes only the box. Cancel leaves group 0 at 1 and group 1 at its own values.
    QTest::keyClick(dlg.SpinBox1->Edit(), Qt::Key_Up);
    QTest::mouseClick(dlg.Button2, Qt::LeftButton);
  });
  dlg.Execute(m);
  EXPECT_EQ(m.CS[0].UVProf.ScaleX, 1);
  EXPECT_EQ(m.CS[1].UVProf.ScaleX, 3);
  EXPECT_EQ(m.CS[1].UVProf.OffsetY, -0.5);
}

TEST_F(PropertyDlgTest, ModelWithoutGroupsShowsNothing) {
  TOBJStates empty;
  bool shown = false;
  auto answer = WhenModal([&](QDialog& d) {
    shown = true;
    d.reject();
  });
  // With no groups, Execute returns without showing the dialog, so the callback never runs.
  // processEvents lets queued events run first, so shown is checked only after them.
  dlg.Execute(empty);
  QApplication::processEvents();
  EXPECT_FALSE(shown);
}

TEST_F(PropertyDlgTest, LayoutAsDesigned) {
  EXPECT_EQ(dlg.windowTitle(), "Property");
  EXPECT_EQ(dlg.size(), QSize(208, 156));
  EXPECT_EQ(dlg.Label1->text(), "Horizontal Scale: ");
  EXPECT_EQ(dlg.Label2->text(), "Vertical Scale:");
  EXPECT_EQ(dlg.Label3->text(), "Horizontal Offset:");
  EXPECT_EQ(dlg.Label4->text(), "Vertical Offset:");
  for (QLabel* label : {dlg.Label1, dlg.Label2, dlg.Label3, dlg.Label4}) {
    EXPECT_EQ(label->x(), 8);
    EXPECT_LT(label->geometry().right(), 100);  // the whole text shows left of its box
    EXPECT_LE(label->fontMetrics().horizontalAdvance(label->text()), label->width());
  }
  EXPECT_EQ(dlg.SpinBox1->geometry(), QRect(100, 6, 100, 22));
  // The boxes start at x 100, right where the labels must end. Box 1 at y 6 and box 4 at y 90
  // place the four rows on a 28 px pitch.
  EXPECT_EQ(dlg.SpinBox4->geometry(), QRect(100, 90, 100, 22));
  for (TSpinBox* box : {dlg.SpinBox1, dlg.SpinBox2, dlg.SpinBox3, dlg.SpinBox4}) {
    EXPECT_EQ(box->DecimalDigits(), 4);
    EXPECT_EQ(box->Increment(), 0.1);
  }
  EXPECT_EQ(dlg.SpinBox2->Min(), 0.1);
  EXPECT_EQ(dlg.SpinBox2->Max(), 32);
  EXPECT_EQ(dlg.SpinBox3->Min(), -1);
  EXPECT_EQ(dlg.SpinBox3->Max(), 1);
  EXPECT_EQ(dlg.Button1->geometry(), QRect(20, 128, 80, 22));
  EXPECT_EQ(dlg.Button2->geometry(), QRect(108, 128, 80, 22));
}

}  // namespace
