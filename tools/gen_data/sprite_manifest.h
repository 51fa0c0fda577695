#pragma once
// The sprites the sample archives must hold: one row per single sprite or family, per archive
// in archive order and, inside an archive, in record order. The generator draws exactly these
// rows; the tests check the written archives against them. A new sprite the game looks up is a
// new row (with the picture that stands for it).
#include <string>
#include <vector>

// How a row's names are formed from its prefix.
enum class SPRITE_NAMES {
    kSingle,      // the prefix itself
    kNumbered,    // prefix + "1" ... prefix + count
    kDescending,  // prefix + three digits, count - 1 down to "000"
};

// The picture a row's sprites get (tools/gen_data/gen_sprites.cpp draws them).
enum class SPRITE_ART {
    kGround,       // variant: terrain 0-5 + 6 x edge group 0-3
    kSlope,        // variant: slope family 0-8 but 3 (family 3 is family 1's sprites again)
    kFog,          // sprite i of the row is the fog tile of mask i
    kOffMap,
    kDebug,
    kTree,         // variant: terrain 0-4 + 5 x kind 0-1
    kFelledTree,
    kStone,        // variant: size 0-3
    kMineral,      // variant: size 0-3
    kMountain,     // variant: terrain 1, 3, 4 or 5
    kElement,      // variant: terrain 0-5
    kTargetMark,
    kButton,       // variant: 0 left, 1 right, 2 type, 3 cancel, 4 gather
    kPhoto,        // variant: 0 tree, 1 stone, 2 first mineral, 3 second mineral
    kIcon,         // variant: 0 won, 1 lost, 2 playing, 3 not played
    kCommandIcon,  // variant: 0 move, 1 patrol, 2 stop, 3 attack, 4 hold position
    kResourceIcon, // variant: 0 wood, 1 stone, 2 mineral 1, 3 mineral 2, 4 magic, 5 invisibility, 6 population
    kPropertyIcon, // variant: property 0-12 x 2 + race (0 Rovivadi, 1 Karvon)
    kPanelButton,  // variant: 0 empty, 1 empty radar, 2 policy, 3 chat
    kStartupIcon,  // the start-up's look-ups: variant = place in its rows (gen_sprites.cpp)
    // The generated object types (tools/gen_data/gen_objects.cpp names these sprites). Units:
    // variant = unit 0-5 (Karvon worker, swordsman, archer; Rovivadi worker, guard, slinger).
    kUnitStand,    // sprite i: stored facing i (0-4)
    kUnitWalk,     // sprite i: facing i / 2, step i % 2
    kUnitStrike,   // sprite i: facing i / 2, swing i % 2
    kUnitDeath,    // sprite i: frame i of the fall
    // Buildings: variant = building 0-7 (Karvon citadel, dwelling, barracks, tower; Rovivadi
    // sanctuary, hut, den, spire), 8 the start point; sprite i: construction stage i, the
    // last one finished.
    kBuilding,
    kTypeIcon,     // variant: the icon of type 0-15 (the panel picture of a type)
    kProjectile,   // variant 0 arrow, 1 sling stone; sprite i: stored facing i
    kFire,         // sprite i: frame i
    kDust,         // sprite i: frame i of the dust a fallen unit leaves
    kDebris,       // sprite i: frame i of a building's collapse
    kCursor,       // variant: the cursor picture (gen_sprites.cpp); sprite i: frame i
    kLobbyMarker,  // variant: the lobby's slot marker 0-8 (gen_sprites.cpp)
    kColourWheel,  // the lobby's colour picker
};

// The footprint (rows = columns) of building variant v.
int BuildingArtFootprint(int variant);

struct SPRITE_MANIFEST_ROW {
    const char* archive;  // file name in the "Object" folder
    const char* prefix;   // CP1251
    SPRITE_NAMES names;
    int count;            // sprites of the row (1 for kSingle)
    SPRITE_ART art;
    int variant;
};

const std::vector<SPRITE_MANIFEST_ROW>& SpriteManifest();

// The CP1251 names of a row, in record order.
std::vector<std::string> SpriteManifestNames(const SPRITE_MANIFEST_ROW& row);

// The archives of the manifest, in row order, each once.
std::vector<std::string> SpriteManifestArchives();
