#pragma once
// Key numbers the widgets react to: DirectInput key codes, as the main window hands them on.
// The mouse buttons' numbers are the platform's (GPlatformClient::kKeyLeftButton and the rest).
#include "engine/platform/platform_client.h"

inline constexpr int kKeyEscape = 1;
inline constexpr int kKeyBackspace = 14;
inline constexpr int kKeyEnter = 28;
inline constexpr int kKeyA = 30;
inline constexpr int kKeyHome = 199;
inline constexpr int kKeyUp = 200;
inline constexpr int kKeyLeft = 203;
inline constexpr int kKeyRight = 205;
inline constexpr int kKeyEnd = 207;
inline constexpr int kKeyDown = 208;
inline constexpr int kKeyDelete = 211;
