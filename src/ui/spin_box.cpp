/*
 * Builds the number box from a line edit and two auto-repeating arrow buttons. Every value change
 * (arrows, Up/Down keys, taken-over text, program calls) goes through SetValue, which clamps with
 * Held, redraws the text and runs OnChange. An event filter on the field handles the step keys and
 * the exit and key-up callbacks.
 */
#include "ui/spin_box.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QToolButton>
#include <QVBoxLayout>
#include <cmath>
#include <limits>

#include "platform/number_text.h"
#include "ui/error_report.h"
#include "ui/key_codes.h"

TSpinBox::TSpinBox(QWidget* parent) : QWidget(parent) {
  edit_ = new QLineEdit(this);
  up_ = new QToolButton(this);
  down_ = new QToolButton(this);
  up_->setArrowType(Qt::UpArrow);
  down_->setArrowType(Qt::DownArrow);
  // The two arrows stack beside the field and together are exactly as high as it.
  const int height = edit_->sizeHint().height();
  for (QToolButton* b : {up_, down_}) {
    b->setAutoRepeat(true);
    b->setFocusPolicy(Qt::NoFocus);
    // The lower arrow takes the odd pixel, so a field 21 pixels high gives arrows of 10 and 11.
    b->setFixedSize(14, b == up_ ? height / 2 : height - height / 2);
  }
  setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
  connect(up_, &QToolButton::clicked, this, [this] { Step(1); });
  connect(down_, &QToolButton::clicked, this, [this] { Step(-1); });

  auto* arrows = new QVBoxLayout;
  arrows->setContentsMargins(0, 0, 0, 0);
  arrows->setSpacing(0);
  arrows->addWidget(up_);
  arrows->addWidget(down_);
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(1);
  row->addWidget(edit_, 1);
  row->addLayout(arrows);

  // The field is the box's one stop in the focus chain. A focus proxy would make the box itself a
  // second stop at its own place in the chain, left behind when a window orders its fields.
  edit_->installEventFilter(this);
  // Shows the initial value 0 in its formatted form from the start.
  ShowValue();
}

double TSpinBox::Held(double v) const {
  // Under the default rounding mode ties go to even, so 6.5 becomes 6 and 7.5 becomes 8.
  if (value_type_ == TValueType::Integer) v = std::nearbyint(v);
  // The minimum is checked before the maximum, so when min is above max the maximum wins.
  if (!(v >= min_)) v = min_;  // NaN included
  if (v > max_) v = max_;
  return v;
}

void TSpinBox::SetRange(double min, double max) {
  min_ = min;
  max_ = max;
  SetValue(value_);
}

void TSpinBox::SetValueType(TValueType type) {
  value_type_ = type;
  SetValue(value_);
}

void TSpinBox::SetValue(double v) {
  const double held = Held(v);
  const bool changed = held != value_;
  value_ = held;
  // The value is shown even when it did not change, which replaces any typed text.
  ShowValue();
  if (changed && OnChange) ReportErrors(OnChange);
}

void TSpinBox::focusInEvent(QFocusEvent* event) { edit_->setFocus(event->reason()); }

// The sum is clamped too: at 99.5 with increment 1 and maximum 100, one step up gives 100.
void TSpinBox::Step(int steps) { SetValue(value_ + steps * increment_); }

std::string TSpinBox::ValueText() const {
  return FixedToStr(value_, value_type_ == TValueType::Integer ? 0 : decimal_digits_, LocaleFormatSettings());
}

void TSpinBox::ShowValue() { edit_->setText(QString::fromStdString(ValueText())); }

std::string TSpinBox::Text() const { return edit_->text().toStdString(); }

double TSpinBox::TypedValue(double Default) const {
  double v = Default;
  TryTypedToFloat(Text(), v, LocaleFormatSettings());
  return v;
}

void TSpinBox::TakeTypedValue() { SetValue(TypedValue(value_)); }

void TSpinBox::TakeTypedWholeNumber() {
  const double typed = TypedValue(std::numeric_limits<double>::quiet_NaN());  // no typed number is NaN
  // std::round takes 2.5 to 3 before Held rounds, so Held's ties-to-even rule never applies here.
  // Text that is not a number re-shows the old value.
  SetValue(std::isnan(typed) ? value_ : std::round(typed));
}

bool TSpinBox::eventFilter(QObject* watched, QEvent* event) {
  if (watched != edit_) return QWidget::eventFilter(watched, event);
  if (event->type() == QEvent::KeyPress) {
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() == Qt::Key_Up || key->key() == Qt::Key_Down) {
      Step(key->key() == Qt::Key_Up ? 1 : -1);
      // The key is consumed, so the field itself never sees the arrow keys.
      return true;
    }
  } else if (event->type() == QEvent::FocusOut) {
    // Focus given to the box itself comes straight back to the field.
    const Qt::FocusReason reason = static_cast<QFocusEvent*>(event)->reason();
    const bool left = reason != Qt::PopupFocusReason && reason != Qt::ActiveWindowFocusReason &&
                      QApplication::focusWidget() != this;
    if (left && OnExit) ReportErrors(OnExit);
  } else if (event->type() == QEvent::KeyRelease) {
    auto* key = static_cast<QKeyEvent*>(event);
    // Auto-repeat releases are skipped, so a held key reports a single release.
    if (!key->isAutoRepeat() && OnKeyUp)
      ReportErrors([&] { OnKeyUp(MacVirtualKeyCode(key->key(), key->modifiers()), ShiftStateOf(key->modifiers())); });
  }
  // All events except the two step keys continue on to the field.
  return QWidget::eventFilter(watched, event);
}
