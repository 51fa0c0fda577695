#pragma once
// Where the game's picture goes on the screen: centred pixel for pixel when it fits, scaled
// down with its proportions kept when the screen is smaller in either direction, never
// enlarged.

struct FRAME_FIT {
    int left = 0;
    int top = 0;
    int width = 0;  // the picture covers exactly width x height screen pixels
    int height = 0;
    bool scaled = false;
};

// Zero-sized answer when either size is empty.
FRAME_FIT FitFrame(int game_width, int game_height, int screen_width, int screen_height);
