#include <gtest/gtest.h>

#include "frontend/game_karvonia.h"

TEST(FrontendLibrary, Links) { SUCCEED(); }
