#pragma once
// Holds TextureAnimation, TEXTURE_GEOMETRY, CountAnimationFrameFiles and GetAnimatedTexel.
// The ground of the map takes its pixels from terrain textures larger than a cell that repeat
// across the map; water and the terrains may be animated. A TextureAnimation is the list of
// frames of one terrain texture ("Water", "Ground", "Sand", "Grass", "RClay", "Gravel"), each
// frame a surface, read from the "Image" folder's PNG files (else from the sprites of that name)
// and packed into the texture atlas; GetAnimatedTexel gives the texel of a map position inside a
// packed frame so that the texture tiles seamlessly.
#include <cstdint>
#include <vector>

#include "map/texture_atlas.h"

class GSurface;
struct GAME_CONFIG_VALUES;

// The size of the terrain textures, from the settings' frame length L and height H.
struct TEXTURE_GEOMETRY {
    int32_t length = 100;          // L, the column at which the picture repeats across
    int32_t height = 100;          // H, the row at which it repeats down
    int32_t period_x = 96;         // L rounded down to a multiple of 32
    int32_t period_y = 96;         // H rounded down to a multiple of 16
    int32_t texture_width = 256;   // period_x + 160: every frame's width
    int32_t texture_height = 128;  // period_y + 32: every frame's height
};

// L below 32 or H below 16 would give a period of 0, so they are held at 32 and 16 (and below
// 8192, the largest picture side, so that the sizes stay in range).
TEXTURE_GEOMETRY TextureGeometryOf(int32_t length, int32_t height);
// From "Длина анимации воды" and "Высота анимации воды".
TEXTURE_GEOMETRY TextureGeometryOf(const GAME_CONFIG_VALUES& config);

// The frames of one terrain texture. Made and freed by the session start.
class TextureAnimation {
public:
    TextureAnimation() = default;
    ~TextureAnimation() { Release(); }
    TextureAnimation(const TextureAnimation&) = delete;
    TextureAnimation& operator=(const TextureAnimation&) = delete;

    // Loads the frames <name><number><i>.png of the "Image" folder into frames of width x height
    // (into the existing frames when there are some); a file that cannot be read leaves its
    // slot to the next file, and slots left over at the end are cleared frames. Without such
    // files the frames are the sprites whose names begin with <name><number>, each drawn at
    // (0, 0) into a cleared frame. Answers whether there is a frame.
    bool Load(const char* name, int number, int width, int height);
    // Appends a copy of each of the first n frames (all when n < 1) with every pixel p replaced
    // by table[p without bit 15]; the table has 65536 entries. Nothing when a frame to copy has
    // no surface any more.
    void AddTintedFrames(const uint16_t* table, int n);
    // Makes each frame repeat with period L across and H down inside itself and packs it into
    // the atlas (wrap unit 32). keep: only the first and the last frame are packed and every
    // frame surface stays; else every frame is packed and all surfaces are freed. A frame
    // smaller than the texture size, or one the atlas cannot take, gets an empty place.
    void BuildFrameRects(TextureAtlas& atlas, const TEXTURE_GEOMETRY& geometry, bool keep);
    // Frees the remaining frame surfaces and both lists; no frames are left.
    void Release();

    int32_t current_frame = 0;  // stepped by the session, back to 0 at the frame count
    int32_t countdown = 0;      // the stepping's second word
    int32_t frame_count = 0;
    std::vector<GSurface*> frames;    // owned; null once packed
    std::vector<ATLAS_PLACE> places;  // one per frame, made by BuildFrameRects
};

// The frame files <name><number>*.png of the "Image" folder; without any, the number of sprites
// whose names begin with <name><number> (through the lookup cache).
int CountAnimationFrameFiles(const char* name, int number);

// The texel of map position (x, y) in a packed frame: x and y are taken modulo the periods (as
// non-negative remainders, so that negative positions tile too), a y on a period's multiple
// reads row H - 9, and x beyond the first part's width reads the second part. Null for an
// empty place.
uint16_t* GetAnimatedTexel(int x, const ATLAS_PLACE& place, int y, const TEXTURE_GEOMETRY& geometry);
