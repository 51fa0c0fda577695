#include "engine/device/frame_fit.h"

#include <cstdint>

FRAME_FIT FitFrame(int game_width, int game_height, int screen_width, int screen_height) {
    FRAME_FIT fit;
    if (game_width <= 0 || game_height <= 0 || screen_width <= 0 || screen_height <= 0) return fit;
    // Integer proportions: in single precision 800 / (1024 / 768.0f) truncates to 599.
    int64_t w = game_width;
    int64_t h = game_height;
    if (w > screen_width) {
        w = screen_width;
        h = int64_t(screen_width) * game_height / game_width;
        fit.scaled = true;
    }
    if (h > screen_height) {
        h = screen_height;
        w = int64_t(screen_height) * game_width / game_height;
        fit.scaled = true;
    }
    // A picture thinner than a pixel still shows one row or column.
    if (w < 1) w = 1;
    if (h < 1) h = 1;
    fit.width = static_cast<int>(w);
    fit.height = static_cast<int>(h);
    fit.left = (screen_width - fit.width) / 2;
    fit.top = (screen_height - fit.height) / 2;
    return fit;
}
