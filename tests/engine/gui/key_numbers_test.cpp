#include <gtest/gtest.h>

#include "engine/platform/key_numbers.h"

namespace kl::test {
namespace {

// The widgets compare with the numbers the main window hands on: DirectInput key codes, and
// the platform's numbers for the mouse buttons.
TEST(KeyNumbers, AreTheDirectInputCodes) {
    struct Case {
        const char* name;
        int number;
        int code;
    };
    const Case cases[] = {
        {"Escape", kKeyEscape, 1}, {"Backspace", kKeyBackspace, 14}, {"Enter", kKeyEnter, 28},
        {"A", kKeyA, 30},          {"Home", kKeyHome, 199},          {"Up", kKeyUp, 200},
        {"Left", kKeyLeft, 203},   {"Right", kKeyRight, 205},        {"End", kKeyEnd, 207},
        {"Down", kKeyDown, 208},   {"Delete", kKeyDelete, 211},
    };
    for (const Case& c : cases) EXPECT_EQ(c.number, c.code) << c.name;
    EXPECT_EQ(GPlatformClient::kKeyLeftButton, 238);
}

}  // namespace
}  // namespace kl::test
