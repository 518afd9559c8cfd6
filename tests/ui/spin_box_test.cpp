#include "ui/spin_box.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QFocusEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <cmath>
#include <limits>

#include "platform/number_text.h"
#include "ui/key_codes.h"

namespace {

// Texts as the box shows them: with the locale's decimal separator.
std::string Local(std::string text) {
  for (char& c : text)
    if (c == '.') c = LocaleFormatSettings().DecimalSeparator;
  return text;
}

struct SpinBoxTest : ::testing::Test {
  TSpinBox box;
  int changes = 0;
  void SetUp() override {
    box.SetRange(-2, 2);
    box.SetDecimalDigits(5);
    box.SetIncrement(0.001);
    box.OnChange = [this] { ++changes; };
  }
};

TEST_F(SpinBoxTest, ProgramSetValuesAreClampedAndReportedOnlyWhenTheyChange) {
  box.SetValue(3);
  EXPECT_EQ(box.Value(), 2);
  EXPECT_EQ(changes, 1);
  box.SetValue(2.5);  // clamps to the same value: no change
  EXPECT_EQ(changes, 1);
  box.SetValue(-7);
  EXPECT_EQ(box.Value(), -2);
  box.SetValue(std::numeric_limits<double>::quiet_NaN());
  EXPECT_EQ(box.Value(), -2);
  EXPECT_EQ(changes, 2);
}

TEST_F(SpinBoxTest, ShowsValuesWithoutTrailingZerosRoundedToItsDigits) {
  const std::pair<double, const char*> cases[] = {
      {1, "1"}, {-1.5, "-1.5"}, {0.123456, "0.12346"}, {0.1, "0.1"}, {-0.000001, "0"}};
  for (const auto& [value, text] : cases) {
    box.SetValue(value);
    EXPECT_EQ(box.Text(), Local(text)) << value;
  }
}

TEST_F(SpinBoxTest, IntegerBoxRoundsTiesToEvenAndShowsNoDecimals) {
  box.SetValueType(TSpinBox::TValueType::Integer);
  box.SetRange(-180, 180);
  box.SetValue(2.5);
  EXPECT_EQ(box.Value(), 2);
  box.SetValue(-30);
  EXPECT_EQ(box.Text(), "-30");
  box.SetValue(179.7);
  EXPECT_EQ(box.Value(), 180);
}

TEST_F(SpinBoxTest, TypedTextStaysUntilAskedAndReturnIsReported) {
  int key = 0;
  box.OnKeyUp = [&key](int k, TShiftState) { key = k; };
  box.SetValue(1);
  box.Edit()->clear();
  QTest::keyClicks(box.Edit(), "abc");
  EXPECT_EQ(box.Value(), 1);  // not taken by the box
  EXPECT_EQ(box.Text(), "abc");
  EXPECT_EQ(box.TypedValue(42), 42);
  QTest::keyClick(box.Edit(), Qt::Key_Return);
  EXPECT_EQ(key, kVK_Return);

  box.Edit()->clear();
  QTest::keyClicks(box.Edit(), QString::fromStdString(Local("1.25")));
  EXPECT_EQ(box.TypedValue(0), 1.25);
  EXPECT_TRUE(box.TextEdited());
  EXPECT_EQ(box.Value(), 1);
}

// Typed text taken over: a number becomes the value, held in the range whatever its spelling (no
// infinity or NaN gets through); a typo leaves the value as it was, and the box shows it again. A
// whole-number setting's box rounds a fraction half away from zero.
TEST_F(SpinBoxTest, TakingTypedTextKeepsTheValueForTyposAndClampsEverySpelling) {
  const std::string nines(40, '9'), digits400 = "1" + std::string(400, '0');
  const struct {
    std::string typed;  // "." stands for the locale's separator
    bool whole;
    double value;       // 7 is the value the box had
  } cases[] = {
      {"1.5x", false, 7},     {"1,5,", false, 7},      {"-", false, 7},         {"", false, 7},
      {"abc", false, 7},      {"1..5", false, 7},      {"0.5", false, 0.5},     {"-12.25", false, -12.25},
      {"1e3", false, 100},    {"1e400", false, 100},   {"-1e400", false, -100}, {"1e-400", false, 0},
      {nines, false, 100},    {"-" + nines, false, -100}, {digits400, false, 100},
      {"50.5", true, 51},     {"-50.5", true, -51},    {"49.4", true, 49},      {"0.5", true, 1},
      {"1e3", true, 100},     {"1e400", true, 100},    {"-1e400", true, -100},  {nines, true, 100},
      {"1.5x", true, 7},      {"-", true, 7},          {"", true, 7},
  };
  box.SetRange(-100, 100);
  box.SetIncrement(10);
  for (const auto& c : cases) {
    const std::string typed = Local(c.typed);
    SCOPED_TRACE(typed.substr(0, 45) + (c.whole ? " (whole)" : ""));
    box.SetValue(7);
    changes = 0;
    box.Edit()->setText(QString::fromStdString(typed));
    if (c.whole)
      box.TakeTypedWholeNumber();
    else
      box.TakeTypedValue();
    EXPECT_EQ(box.Value(), c.value);
    EXPECT_EQ(box.Text(), box.ValueText());
    EXPECT_FALSE(box.TextEdited());
    EXPECT_EQ(changes, c.value == 7 ? 0 : 1);
  }
  box.SetValue(12.5);
  box.Edit()->setText("abc");
  box.TakeTypedWholeNumber();
  EXPECT_EQ(box.Value(), 12.5);  // a typo changes nothing, not even to a whole number
}

TEST_F(SpinBoxTest, ArrowKeysStepFromTheValueAndStopAtTheRange) {
  box.SetRange(0, 100);
  box.SetIncrement(10);
  box.SetValue(95);
  QTest::keyClick(box.Edit(), Qt::Key_Up);
  EXPECT_EQ(box.Value(), 100);
  QTest::keyClick(box.Edit(), Qt::Key_Down);
  EXPECT_EQ(box.Value(), 90);
  EXPECT_EQ(box.Text(), "90");
}

// A box is one stop in the tab order wherever a window puts its field: Tab and Shift+Tab visit
// every box and button once per round, and focusing a box puts the caret into its field.
TEST(SpinBoxFocus, ABoxIsOneTabStopInTheWindowsOrder) {
  QWidget window;
  TSpinBox a(&window), b(&window), c(&window);
  QPushButton button(QStringLiteral("OK"), &window);
  QWidget* const order[] = {c.Edit(), a.Edit(), &button, b.Edit()};  // not the order of creation
  for (std::size_t i = 1; i < std::size(order); ++i) QWidget::setTabOrder(order[i - 1], order[i]);
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));

  b.setFocus();
  EXPECT_EQ(QApplication::focusWidget(), b.Edit());
  const int n = int(std::size(order));
  c.Edit()->setFocus();
  for (int step = 1; step <= 2 * n; ++step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(QApplication::focusWidget(), order[step % n]) << "Tab " << step;
  }
  for (int step = 2 * n - 1; step >= 0; --step) {
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), order[step % n]) << "Shift+Tab to " << step;
  }
}

// Leaving the field for another control of the window tells the window (OnExit), however it is
// left; a popup menu or another window taking over does not: the text stays in the field, still to
// be taken, for when the user is back.
TEST(SpinBoxFocus, LeavingTheFieldForAnotherControlIsReported) {
  QWidget window;
  TSpinBox a(&window), b(&window);
  b.move(0, 40);
  int exits = 0;
  a.OnExit = [&exits] { ++exits; };
  window.show();
  window.activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window, 2000));

  a.setFocus();
  QTest::keyClick(a.Edit(), Qt::Key_Tab);
  EXPECT_EQ(QApplication::focusWidget(), b.Edit());
  EXPECT_EQ(exits, 1);
  a.setFocus();
  QTest::mouseClick(b.Edit(), Qt::LeftButton);
  EXPECT_EQ(QApplication::focusWidget(), b.Edit());
  EXPECT_EQ(exits, 2);
  a.setFocus();
  for (Qt::FocusReason away : {Qt::PopupFocusReason, Qt::ActiveWindowFocusReason}) {
    QFocusEvent out(QEvent::FocusOut, away);
    QApplication::sendEvent(a.Edit(), &out);
  }
  EXPECT_EQ(exits, 2);
}

}  // namespace
