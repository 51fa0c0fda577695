#pragma once
// The generated world landscapes of the sample data: a 64 x 64 map with grass, sand, water,
// trees, stones, decorations and a mountain, and a 256 x 256 map of the same kinds for
// benchmarks. They are built as landscape-body records, naming families and variants that the
// sample sprite archives hold (tools/gen_data/sprite_manifest.h), so the bytes do not depend
// on sprite numbers.
#include <cstdint>
#include <vector>

#include "map/landscape_body.h"

struct GENERATED_LANDSCAPE {
    int32_t rows = 0;
    int32_t cols = 0;
    std::vector<LANDSCAPE_RECORD> records;  // rows x cols, row by row
};

// The small sample map: grass around a lake with an island (sand shores), a grove, stones,
// decorations, a 3 x 3 sand mountain and slopes of families 0, 2 (mirrored) and 6.
GENERATED_LANDSCAPE GenerateSampleLandscape();
// The single map "Duel": the small map with a wall of trees, one column from the first row to
// the last, between the west base and the lake, so that the short way east leaves by its
// northern end, and trees, stones and minerals near both bases.
constexpr int kDuelWallColumn = 26;
constexpr int kDuelWallFirstRow = 18;
constexpr int kDuelWallLastRow = 29;
GENERATED_LANDSCAPE GenerateDuelLandscape();
// The 256 x 256 benchmark map: several lakes and islands, groves of kLargeLandscapeTrees trees,
// rock fields and mountains; with base spots, a grove and fields of stones and minerals near
// each.
constexpr int kLargeLandscapeTrees = 1500;
struct LANDSCAPE_SPOT {
    int row = 0, column = 0;
};
GENERATED_LANDSCAPE GenerateLargeLandscape(const std::vector<LANDSCAPE_SPOT>& bases = {});

// The open 128 x 128 map "Battle": grass and nothing on it.
constexpr int kBattleSide = 128;
GENERATED_LANDSCAPE GenerateOpenLandscape();

// The body bytes of a generated landscape.
std::vector<uint8_t> LandscapeBodyBytes(const GENERATED_LANDSCAPE& landscape);

// The number of sprites the sample archives hold in the family of an object code (0-67), and
// the footprint of its variant; 0 for a code without sprites.
int SampleObjectFamilyCount(int code);
void SampleObjectFootprint(int code, int variant, int& rows, int& columns);
// The number of sample sprites in slope family 0-8 (family 3 names family 1's sprites again).
int SampleSlopeFamilyCount(int family);
// The number of sample sprites in ground group 0-3 of terrain 0-5.
int SampleGroundFamilyCount(int terrain, int group);
