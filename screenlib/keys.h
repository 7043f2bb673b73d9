// The PC's keys by name: a key as the keyboard read gives it, the scan codes
// of function and cursor keys, and the tests the programs make on a key.
#pragma once

#include <string>

namespace screenlib {

// A key as the keyboard read gives it: one character, or character 0 and the
// scan code for a function or cursor key.
using Key = std::string;

// PC scan codes of the function and cursor keys.
namespace scan {
inline constexpr int F1 = 59;  // F1 to F10 are 59 to 68
inline constexpr int F11 = 133;
inline constexpr int F12 = 134;
inline constexpr int Home = 71;
inline constexpr int Up = 72;
inline constexpr int PgUp = 73;
inline constexpr int Left = 75;
inline constexpr int Right = 77;
inline constexpr int End = 79;
inline constexpr int Down = 80;
inline constexpr int PgDn = 81;
inline constexpr int Ins = 82;
inline constexpr int Del = 83;
inline constexpr int ShiftTab = 15;
}  // namespace scan

// The two-character key of a function or cursor key.
inline Key scanKey(int code) { return Key{'\0', static_cast<char>(code)}; }

inline const Key kEsc(1, '\x1b');
inline const Key kEnter(1, '\r');
inline const Key kBackspace(1, '\b');

// True when `key` is the letter `letter` typed in either case ("y" or "Y").
inline bool isLetter(const Key& key, char letter) {
    auto upper = [](char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; };
    return key.size() == 1 && upper(key[0]) == upper(letter);
}

}  // namespace screenlib
