// The "Aging Metal" dialog driven through its real controls.
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

#include "app/dialog_test_support.h"
#include "app/sumi_dlg.h"
#include "settings/settings.h"
#include "ui/spin_box.h"

namespace {

// Holds the six Sumi settings as one value so a test can compare all of them in a single
// EXPECT_EQ. The defaulted == compares field by field with exact float equality, in the order
// Line, Area, Strength, Edge, White, Black.
struct SumiValues {
  float Line, Area, Strength, Edge, White, Black;
  bool operator==(const SumiValues&) const = default;
};

// The braced list must follow the field order of SumiValues, or the globals land in the wrong
// fields.
SumiValues CurrentSumi() { return {SumiLine, SumiArea, SumiStrength, SumiEdge, SumiWhite, SumiBlack}; }

// Writes the six globals back. The fixture uses it so that every test starts from known settings.
void SetSumi(const SumiValues& v) {
  SumiLine = v.Line, SumiArea = v.Area, SumiStrength = v.Strength;
  SumiEdge = v.Edge, SumiWhite = v.White, SumiBlack = v.Black;
}

// gtest finds this overload by argument-dependent lookup in the same namespace. It prints a
// failing SumiValues as its six numbers rather than as raw bytes.
void PrintTo(const SumiValues& v, std::ostream* os) {
  *os << v.Line << " " << v.Area << " " << v.Strength << " " << v.Edge << " " << v.White << " " << v.Black;
}

// Selecting everything first makes the keystrokes replace the shown text instead of being inserted
// at the cursor. The keys go to the box's inner edit, which is the widget that holds focus and
// text.
void TypeInto(TSpinBox* box, const char* text) {
  box->Edit()->selectAll();
  QTest::keyClicks(box->Edit(), QString::fromUtf8(text));
}

// dlg is built before SetUp writes the settings. The tests therefore rely on the dialog reading
// the globals each time Execute runs, not in its constructor.
class SumiDlgTest : public DialogTest {
 protected:
  TSumiDlg dlg{nullptr};
  const SumiValues before{3, 0.25f, 0.7f, 0.4f, 0.6f, 0.3f};
  void SetUp() override {
    // The base SetUp runs first, and the settings are set after it.
    DialogTest::SetUp();
    SetSumi(before);
  }
};

TEST_F(SumiDlgTest, LayoutAsDesigned) {
  EXPECT_EQ(dlg.windowTitle(), "Aging Metal");
  EXPECT_EQ(dlg.size(), QSize(642, 120));
  struct Row {
    QLabel* label;
    const char* text;
    QPoint labelAt;
    TSpinBox* box;
    QPoint boxAt;
    double min, max, step;
  } rows[] = {
      {dlg.Label1, "Line Thickness", {16, 19}, dlg.SpinBox1, {112, 16}, 1, 10, 1},
      {dlg.Label4, "Edge Threshold", {16, 51}, dlg.SpinBox4, {112, 48}, 0, 1, 0.05},
      {dlg.Label2, "Shadow Area", {224, 19}, dlg.SpinBox2, {336, 16}, 0, 1, 0.05},
      {dlg.Label3, "Shadow Strength", {224, 51}, dlg.SpinBox3, {336, 48}, 0, 1, 0.05},
      {dlg.Label5, "White Scale", {456, 19}, dlg.SpinBox5, {528, 16}, 0, 1, 0.05},
      {dlg.Label6, "Black Scale", {456, 51}, dlg.SpinBox6, {528, 48}, 0, 1, 0.05},
  };
  for (const Row& r : rows) {
    SCOPED_TRACE(r.text);
    EXPECT_EQ(r.label->text(), r.text);
    EXPECT_EQ(r.label->pos(), r.labelAt);
    // The label's text must fit its width in the font in use, so no part of it is cut off.
    EXPECT_LE(r.label->fontMetrics().horizontalAdvance(r.label->text()), r.label->width());  // not clipped
    EXPECT_EQ(r.box->pos(), r.boxAt);
    EXPECT_EQ(r.box->Min(), r.min);
    EXPECT_EQ(r.box->Max(), r.max);
    EXPECT_EQ(r.box->Increment(), r.step);
    // Comparing two bools checks both directions: the line box is an integer box and every other
    // box is not.
    EXPECT_EQ(r.box->ValueType() == TSpinBox::TValueType::Integer, r.box == dlg.SpinBox1);
  }
  EXPECT_EQ(dlg.BtnDef->geometry().topLeft(), QPoint(16, 88));
  EXPECT_EQ(dlg.BtnCancel->geometry().topLeft(), QPoint(460, 88));
  EXPECT_EQ(dlg.BtnOK->geometry().topLeft(), QPoint(548, 88));
  EXPECT_EQ(dlg.BtnDef->text(), "Default");
  EXPECT_EQ(dlg.BtnCancel->text(), "Cancel");
  EXPECT_EQ(dlg.BtnOK->text(), "OK");
  // OK is the default button, and a Return in a box confirms through it.
  EXPECT_TRUE(dlg.BtnOK->isDefault());
}

// Tab visits every control once per round in reading order, row by row from the left; Shift+Tab
// walks back. The dialog opens in the first box.
TEST_F(SumiDlgTest, TabVisitsEveryControlOnceInReadingOrder) {
  // Focus lands on the boxes' inner edits, so these are what the test compares. Row one runs left
  // to right (SpinBox1 at x 112, SpinBox2 at 336, SpinBox5 at 528), then row two (4, 3, 6), then
  // the buttons.
  const QWidget* order[] = {dlg.SpinBox1->Edit(), dlg.SpinBox2->Edit(), dlg.SpinBox5->Edit(),
                            dlg.SpinBox4->Edit(), dlg.SpinBox3->Edit(), dlg.SpinBox6->Edit(),
                            dlg.BtnDef,           dlg.BtnCancel,        dlg.BtnOK};
  const int n = int(std::size(order));
  auto answer = WhenModal([&](QDialog& d) {
    ASSERT_EQ(d.focusWidget(), order[0]);
    // Goes round twice. step % n wraps: with n = 9, step 9 expects order[0] again.
    for (int step = 1; step <= 2 * n; ++step) {
      QTest::keyClick(d.focusWidget(), Qt::Key_Tab);
      EXPECT_EQ(d.focusWidget(), order[step % n]) << "Tab " << step;
    }
    // Focus starts at order[0] after 2n Tabs. The first Shift+Tab expects order[(2n-1) % n], which
    // is order[8] (OK), then it walks back through two rounds down to order[0].
    for (int step = 2 * n - 1; step >= 0; --step) {
      QTest::keyClick(d.focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
      EXPECT_EQ(d.focusWidget(), order[step % n]) << "Shift+Tab to " << step;
    }
    // Cancel closes the modal loop, so Execute returns false.
    QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(dlg.Execute());
}

TEST_F(SumiDlgTest, CancelAfterChangingEveryBoxKeepsTheSettings) {
  auto answer = WhenModal([&](QDialog&) {
    // Up raises each box by one step. For the line box that takes 3 to 4.
    for (TSpinBox* box : {dlg.SpinBox1, dlg.SpinBox2, dlg.SpinBox3, dlg.SpinBox4, dlg.SpinBox5})
      QTest::keyClick(box->Edit(), Qt::Key_Up);
    TypeInto(dlg.SpinBox6, "0.9");
    EXPECT_EQ(dlg.SpinBox1->Value(), 4);
    QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(CurrentSumi(), before);

  // The next run starts from the settings again, not from what was left in the boxes.
  answer = WhenModal([&](QDialog&) {
    EXPECT_EQ(dlg.SpinBox1->Value(), 3);
    EXPECT_EQ(dlg.SpinBox6->Text(), "0.3");
    // reject() closes the dialog the way the window's close icon does, and Execute returns false
    // as it does for Cancel.
    dlg.reject();  // the window's close icon
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(CurrentSumi(), before);
}

TEST_F(SumiDlgTest, DefaultReachesTheSettingsOnlyThroughOK) {
  auto answer = WhenModal([&](QDialog&) {
    QTest::mouseClick(dlg.BtnDef, Qt::LeftButton);
    // 0.75 is the default Edge Threshold, against 0.4 in before.
    EXPECT_EQ(dlg.SpinBox4->Value(), 0.75);
    QTest::mouseClick(dlg.BtnCancel, Qt::LeftButton);
  });
  EXPECT_FALSE(dlg.Execute());
  EXPECT_EQ(CurrentSumi(), before);

  answer = WhenModal([&](QDialog&) {
    QTest::mouseClick(dlg.BtnDef, Qt::LeftButton);
    QTest::mouseClick(dlg.BtnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(CurrentSumi(), (SumiValues{1, 0.5f, 0.5f, 0.75f, 1, 0.8f}));
}

// The line box is an integer box, so the 2.5 read from the settings is shown as 2. OK then writes
// 2 back, while the other fields keep their exact values.
TEST_F(SumiDlgTest, FractionalLineThicknessBecomesAWholeNumber) {
  SumiLine = 2.5f;  // as a settings file may hold it
  auto answer = WhenModal([&](QDialog&) {
    EXPECT_EQ(dlg.SpinBox1->Text(), "2");
    QTest::mouseClick(dlg.BtnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(SumiLine, 2.0f);
  EXPECT_EQ(SumiArea, before.Area);
}

TEST_F(SumiDlgTest, TypedTextCountsWhenConfirmed) {
  // Typed numbers are taken (held in range, whole for the line box); other text keeps the value
  // the box showed.
  auto answer = WhenModal([&](QDialog&) {
    // 7.6 becomes 8, 1.5 is held at the maximum 1, and -2 is held at the minimum 0. "abc" leaves
    // the value at 0.7, and the box shows that value again afterwards.
    TypeInto(dlg.SpinBox1, "7.6");
    TypeInto(dlg.SpinBox2, "0.35");
    TypeInto(dlg.SpinBox3, "abc");
    TypeInto(dlg.SpinBox4, "1.5");
    TypeInto(dlg.SpinBox5, "-2");
    QTest::mouseClick(dlg.BtnOK, Qt::LeftButton);
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(CurrentSumi(), (SumiValues{8, 0.35f, before.Strength, 1, 0, before.Black}));
  EXPECT_EQ(dlg.SpinBox3->Text(), "0.7");

  // Return in a box confirms with what was typed.
  answer = WhenModal([&](QDialog&) {
    TypeInto(dlg.SpinBox6, "0.45");
    // The typed text is taken before the dialog closes, so 0.45 reaches SumiBlack.
    QTest::keyClick(dlg.SpinBox6->Edit(), Qt::Key_Return);
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(SumiBlack, 0.45f);
}

TEST_F(SumiDlgTest, ReturnRightAfterOpeningConfirms) {
  // The dialog opens in its first box; Return there confirms through the default button OK.
  auto answer = WhenModal([&](QDialog& d) {
    SaveScreenshot(d, "sumi_dlg");
    // Focus in the first box when the dialog opens is a precondition of this test.
    ASSERT_EQ(dlg.focusWidget(), dlg.SpinBox1->Edit());
    QTest::keyClick(dlg.focusWidget(), Qt::Key_Return);
  });
  EXPECT_TRUE(dlg.Execute());
  EXPECT_EQ(CurrentSumi(), before);
}

}  // namespace
