/*
 * Paints a push-button bevel and an optional highlight rectangle, then either a fixed icon or a
 * centred label in a 10-pixel font. SetHighlighted repaints only on a real change, and SideIcon
 * loads the view-direction icons from the resources.
 */
#include "ui/side_button.h"

#include <QPainter>
#include <QPen>
#include <QStyleOptionButton>
#include <QStylePainter>

namespace {

constexpr QSize kIconButtonSize(22, 22);
constexpr QPoint kIconPosition(4, 6);
constexpr int kTextFontSize = 10;  // pixels

const QColor kHighlightFill = QColor::fromRgba(0x446495ED);
const QColor kHighlightStroke = QColor::fromRgba(0xFF6495ED);
constexpr qreal kHighlightStrokeWidth = 2.0;

}  // namespace

TSideButton::TSideButton(QWidget* parent, int tag, const QImage& icon, const QString& text)
    : QAbstractButton(parent), Tag(tag), icon_(icon) {
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  if (icon_.isNull()) {
    setText(text);
    QFont f = font();
    f.setPixelSize(kTextFontSize);
    setFont(f);
  }
  // This runs after the font is set, so a text button is measured in the 10-pixel font.
  resize(icon_.isNull() ? sizeHint() : kIconButtonSize);
}

void TSideButton::SetHighlighted(bool on) {
  if (on == highlighted_) return;
  highlighted_ = on;
  update();
}

QSize TSideButton::sizeHint() const {
  if (!icon_.isNull()) return kIconButtonSize;
  const QSize textSize = fontMetrics().size(Qt::TextSingleLine, text());
  // Eight pixels on each side of the text, and never lower than an icon button: a 30 x 12 text
  // gives 46 x 22.
  return {textSize.width() + 16, std::max(textSize.height() + 6, kIconButtonSize.height())};
}

void TSideButton::paintEvent(QPaintEvent*) {
  QStylePainter p(this);
  QStyleOptionButton option;
  option.initFrom(this);
  if (isDown()) option.state |= QStyle::State_Sunken;
  else option.state |= QStyle::State_Raised;
  // The layers go bevel, then highlight, then icon or text on top.
  p.drawControl(QStyle::CE_PushButtonBevel, option);

  if (highlighted_) {
    // The stroke lies inside the button, as the fill does.
    const qreal inset = kHighlightStrokeWidth / 2;
    QPen pen(kHighlightStroke, kHighlightStrokeWidth, Qt::SolidLine, Qt::SquareCap, Qt::RoundJoin);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(pen);
    p.setBrush(kHighlightFill);
    p.drawRect(QRectF(rect()).adjusted(inset, inset, -inset, -inset));
    p.setRenderHint(QPainter::Antialiasing, false);
  }

  if (!icon_.isNull()) {
    p.drawImage(kIconPosition, icon_);
  } else {
    p.setPen(palette().color(isEnabled() ? QPalette::Active : QPalette::Disabled, QPalette::ButtonText));
    p.drawText(rect(), Qt::AlignCenter, text());
  }
}

QImage SideIcon(int i) {
  // An index outside 0..5 gives a null image, which makes the constructor build a text button.
  if (i < 0 || i > 5) return {};
  return QImage(QStringLiteral(":/icons/side%1.png").arg(i)).convertToFormat(QImage::Format_ARGB32_Premultiplied);
}
