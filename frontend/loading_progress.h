#pragma once
// The loading bar of the start-up loading.
class GGame;

// A text starting with a digit is a percentage (0-100, clamped): a row of 4-pixel blocks and
// the figure on the current scene. Any other text names a picture of the Image folder that
// becomes the scene's background. Then the frame is shown at once: the main loop does not run
// while loading.
void ShowLoadingProgress(GGame* game, const char* text);
// The start-up loading with the loading bar on the game's current scene (LoadGameResourceData
// below the view does the work). True.
bool LoadGameResources(GGame* game);
// The bar's width in pixels for a percentage, clamped to 0-100.
int LoadingBarWidth(int percent);

// Called after every progress shown (tests take the picture there); null for none.
using LoadingProgressObserver = void (*)(GGame* game, const char* text);
void SetLoadingProgressObserver(LoadingProgressObserver observer);
