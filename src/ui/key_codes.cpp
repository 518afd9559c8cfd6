/*
 * Maps Qt key events onto the few macOS virtual key codes the windows use, letting the modifiers
 * decide between keypad and main-keyboard keys.
 */
#include "ui/key_codes.h"

#include <Qt>

int MacVirtualKeyCode(int qt_key, int qt_modifiers) {
  const Qt::KeyboardModifiers modifiers(qt_modifiers);
  const bool keypad = modifiers.testFlag(Qt::KeypadModifier);
  // With Shift the minus and equal keys give "_" and "+" (key_codes.h).
  const bool shift = modifiers.testFlag(Qt::ShiftModifier);
  switch (qt_key) {
    case Qt::Key_Return:
    case Qt::Key_Enter: return kVK_Return;
    case Qt::Key_Minus: return keypad ? kVK_KeypadMinus : kVK_Minus;
    case Qt::Key_Underscore: return shift ? kVK_Minus : 0;
    // The keypad modifier is tested before Shift, and a plus with neither gives 0.
    case Qt::Key_Plus: return keypad ? kVK_KeypadPlus : shift ? kVK_Equal : 0;
    case Qt::Key_Equal: return kVK_Equal;
    case Qt::Key_Left: return kVK_LeftArrow;
    case Qt::Key_Right: return kVK_RightArrow;
    case Qt::Key_Down: return kVK_DownArrow;
    case Qt::Key_Up: return kVK_UpArrow;
    case Qt::Key_Space: return kVK_Space;
    default: return 0;
  }
}
