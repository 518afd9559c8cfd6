#pragma once
// The program's number box: a text field with step arrows.
//
// Its rules, which every window relies on:
// - The range clamps every value, also one the program sets; an integer box holds whole numbers.
// - OnChange runs whenever the value changes, also when the program changes it.
// - Typed text is not taken over by the box itself: the text stays as typed until the value
//   changes (arrows, Up/Down keys, SetValue); the windows take it over (TakeTypedValue) on Return
//   (OnKeyUp), when the field is left (OnExit) or when a button asks for it. Text that is not a
//   number then leaves the value as it was, and the box shows that value again.
// - The shown text is the value without trailing zeros (an integral value without decimals),
//   rounded to DecimalDigits, with the locale's decimal separator.
// - The field alone takes the keyboard focus: it is the box's only stop in the tab order (set a
//   window's order on Edit()), and focusing the box focuses the field.
#include <functional>
#include <string>

#include <QWidget>

#include "ui/control_events.h"

class QLineEdit;
class QToolButton;

class TSpinBox : public QWidget {
 public:
  enum class TValueType { Float, Integer };

  explicit TSpinBox(QWidget* parent = nullptr);

  // Range and step kind; each re-clamps the current value.
  void SetRange(double min, double max);
  void SetValueType(TValueType type);
  void SetDecimalDigits(int digits) { decimal_digits_ = digits; ShowValue(); }
  void SetIncrement(double increment) { increment_ = increment; }
  double Min() const { return min_; }
  double Max() const { return max_; }
  double Increment() const { return increment_; }
  int DecimalDigits() const { return decimal_digits_; }
  TValueType ValueType() const { return value_type_; }

  double Value() const { return value_; }
  // Holds v within the range (rounded to a whole number, ties to even, for the integer type; a NaN
  // becomes the minimum), shows it and runs OnChange when the value changed.
  void SetValue(double v);

  // The text in the field: the shown value, or what was typed since.
  std::string Text() const;
  // The text for the current value.
  std::string ValueText() const;
  // Whether text was typed since the box last showed its value (and differs from that text).
  bool TextEdited() const { return Text() != ValueText(); }
  // The field's text as a number, with the locale's separator or "." as the decimal separator, or
  // Default when it is not one. A number beyond a double's range is an infinity of its sign (0 when
  // too near zero), which SetValue holds at the range's bound.
  double TypedValue(double Default) const;
  // Takes the typed text over: a number becomes the value, held in the range; text that is not a
  // number leaves the value as it was. Either way the box then shows its value.
  void TakeTypedValue();
  // The same for a box whose setting is a whole number: a typed fraction first rounds half away
  // from zero, as such settings are rounded.
  void TakeTypedWholeNumber();

  QLineEdit* Edit() const { return edit_; }

  std::function<void()> OnChange;
  // Key releases in the field (Key: macOS virtual key code, kVK_Return for Return or Enter).
  std::function<void(int Key, TShiftState Shift)> OnKeyUp;
  // The field lost the keyboard focus to another control of its window (Tab, a click, the box
  // hidden). Not for a popup menu, nor while the window itself is inactive: the text stays
  // untaken, in the focused field, until the user is back.
  std::function<void()> OnExit;
  int Tag = 0;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;

 private:
  void Step(int steps);
  void ShowValue();
  double Held(double v) const;

  QLineEdit* edit_;
  QToolButton* up_;
  QToolButton* down_;
  double min_ = 0;
  double max_ = 100;
  double increment_ = 1;
  int decimal_digits_ = 2;
  TValueType value_type_ = TValueType::Float;
  double value_ = 0;
};
