/*
 * Translates a Qt key code in three steps: letters and digits pass unchanged, function keys are
 * computed from their offset, and the rest are searched in a table. Zero means that there is no
 * code, and callers drop such keys.
 */
#include "editor/qt/key_table.h"

#include <Qt>

namespace {

// Several Qt keys may share one code, as Return and Enter both give 13 and Tab and Backtab both
// give 9, so the table cannot be read backwards to a single Qt key.
struct KEY_ROW {
    int qt;
    int virtualKey;
};

// Letters and digits have the same codes in both (Qt::Key_A is 'A', Qt::Key_0 is '0').
constexpr KEY_ROW kKeys[] = {
    {Qt::Key_Backspace, 8},  {Qt::Key_Tab, 9},         {Qt::Key_Backtab, 9},      {Qt::Key_Return, 13},
    {Qt::Key_Enter, 13},     {Qt::Key_Shift, 16},      {Qt::Key_Control, 17},     {Qt::Key_Alt, 18},
    {Qt::Key_Pause, 19},     {Qt::Key_CapsLock, 20},   {Qt::Key_Escape, 27},      {Qt::Key_Space, 32},
    {Qt::Key_PageUp, 33},    {Qt::Key_PageDown, 34},   {Qt::Key_End, 35},         {Qt::Key_Home, 36},
    {Qt::Key_Left, 37},      {Qt::Key_Up, 38},         {Qt::Key_Right, 39},       {Qt::Key_Down, 40},
    {Qt::Key_Print, 44},     {Qt::Key_Insert, 45},     {Qt::Key_Delete, 46},      {Qt::Key_NumLock, 144},
    {Qt::Key_ScrollLock, 145}, {Qt::Key_Semicolon, 186}, {Qt::Key_Equal, 187},    {Qt::Key_Plus, 187},
    {Qt::Key_Comma, 188},    {Qt::Key_Minus, 189},     {Qt::Key_Period, 190},     {Qt::Key_Slash, 191},
    {Qt::Key_QuoteLeft, 192}, {Qt::Key_BracketLeft, 219}, {Qt::Key_Backslash, 220}, {Qt::Key_BracketRight, 221},
    {Qt::Key_Apostrophe, 222},
};

}  // namespace

int QtKeyToVirtualKey(int qt_key) {
    if ((qt_key >= Qt::Key_A && qt_key <= Qt::Key_Z) || (qt_key >= Qt::Key_0 && qt_key <= Qt::Key_9)) return qt_key;
    // Both numberings run without gaps from F1 to F24: F5 is 112 + 4 = 116 and F24 is 112 + 23 =
    // 135.
    if (qt_key >= Qt::Key_F1 && qt_key <= Qt::Key_F24) return 112 + (qt_key - Qt::Key_F1);
    for (const KEY_ROW& row : kKeys)
        if (row.qt == qt_key) return row.virtualKey;
    // Reached by keys in neither range nor table, such as the volume keys.
    return 0;
}
