#pragma once
// Key numbers: the DirectInput key codes that the main window hands on for the keys (the one
// table the main window, the widgets and the game name them by), and the platform's numbers
// for the mouse buttons (GPlatformClient::kKeyLeftButton and the rest). Both Shift, Ctrl and
// Alt keys arrive as the left one's number; the right ones' numbers are kept for the key table.
#include "engine/platform/platform_client.h"

inline constexpr int kKeyEscape = 1;
inline constexpr int kKeyMinus = 12;
inline constexpr int kKeyEquals = 13;
inline constexpr int kKeyBackspace = 14;
inline constexpr int kKeyTab = 15;
inline constexpr int kKeyEnter = 28;
inline constexpr int kKeyCtrl = 29;
inline constexpr int kKeyA = 30;
inline constexpr int kKeyGrave = 41;
inline constexpr int kKeyShift = 42;
inline constexpr int kKeyComma = 51;
inline constexpr int kKeyRightShift = 54;
inline constexpr int kKeyAlt = 56;
inline constexpr int kKeySpace = 57;
inline constexpr int kKeyF1 = 59;
inline constexpr int kKeyF11 = 87;
inline constexpr int kKeyF12 = 88;
inline constexpr int kKeyRightCtrl = 157;
inline constexpr int kKeyPrintScreen = 183;
inline constexpr int kKeyRightAlt = 184;
inline constexpr int kKeyHome = 199;
inline constexpr int kKeyUp = 200;
inline constexpr int kKeyLeft = 203;
inline constexpr int kKeyRight = 205;
inline constexpr int kKeyEnd = 207;
inline constexpr int kKeyDown = 208;
inline constexpr int kKeyDelete = 211;
