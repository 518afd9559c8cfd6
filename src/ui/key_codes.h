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

// The macOS virtual key code of the key behind a Qt key event; 0 for keys the program does not
// use. Qt names the character a key gives, not the key: the minus and equal keys are known by "-"
// and "=", and with Shift held by "_" and "+" (where US-style layouts put them); a "+" without
// Shift is a key of its own, none of ours. The keypad modifier tells the keypad's plus and minus
// apart. No other character stands in for a key.
int MacVirtualKeyCode(int qt_key, int qt_modifiers);
