#pragma once
// The keys the windows react to, named by their macOS virtual key codes, whatever keyboard this
// platform reports them from.
#include <cstdint>

inline constexpr int kVK_Return = 0x24;
inline constexpr int kVK_Minus = 0x1B;         // main keyboard
inline constexpr int kVK_Equal = 0x18;
inline constexpr int kVK_KeypadPlus = 0x45;
inline constexpr int kVK_KeypadMinus = 0x4E;
inline constexpr int kVK_LeftArrow = 0x7B;
inline constexpr int kVK_RightArrow = 0x7C;
inline constexpr int kVK_DownArrow = 0x7D;
inline constexpr int kVK_UpArrow = 0x7E;
inline constexpr int kVK_Space = 0x31;

// The macOS virtual key code of the physical key behind a Qt key event; 0 for keys the program
// does not use. A key is known by what it gives without Shift: "_" and "+" typed with Shift are the
// minus and equal keys, a "+" without Shift (a key of its own) is none of them; the keypad
// modifier tells the keypad's plus and minus apart. Characters never stand in for keys.
int MacVirtualKeyCode(int qt_key, int qt_modifiers);
