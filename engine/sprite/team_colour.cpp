// The colour helpers of the sprite engine: flashing team colours and colour references.
#include "engine/sprite/sprite_manager.h"

SpriteManager* CurrentSpriteManager = nullptr;
int32_t GameTickCounter = 0;
int32_t FrameCounter = 0;

int GetFlashColour(int colour, bool flashing, bool flash_only) {
    // The product wraps at 16 bits, so the colour jumps with the tick: tick 4 gives 80000 - 65536
    // = 14464.
    if (flash_only) colour = static_cast<uint16_t>(static_cast<uint32_t>(GameTickCounter) * 20000u);
    if ((flash_only || flashing) && FrameCounter % 16 >= 8) colour = 0xA080;
    return colour;
}

int ColourToColorRef(int colour, int depth) {
    uint32_t c = static_cast<uint32_t>(colour) & 0xFFFF;
    // Widens 5:5:5 to 5:6:5 with the lowest green bit 0: 0x7FFF becomes 0xFFDF, and the result is
    // 0xF8F8F8, not full white.
    if (depth == 15) c = ((c & 0x7FE0) << 1) + (c & 0x1F);
    return static_cast<int>(((((c & 0x1F) << 14) + (c & 0x7E0)) << 5) + ((c >> 8) & 0xF8));
}

uint16_t ColorRefToColour(int colour_ref) {
    const uint32_t c = static_cast<uint32_t>(colour_ref);
    const uint32_t c565 = ((c & 0xF8) << 8) | ((c >> 5) & 0x7E0) | ((c >> 19) & 0x1F);
    // Drops the lowest green bit, so the result is 5:5:5.
    return static_cast<uint16_t>(((c565 >> 1) & 0x7FE0) + (c565 & 0x1F));
}
