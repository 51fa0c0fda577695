#pragma once
// The linking pass: runs once after every ".que" file is read and turns the type database into
// its final form. It regroups the types by side and kind (the resulting order is the index that
// tables and saved games store), resolves every name into an index, adds the standard command
// buttons and builds the per-type tick handlers and the per-side lists the simulation and the
// computer players pick types from.
#include <array>
#include <cstdint>
#include <vector>

#include "data/object_type.h"

class SoundManager;
class SpriteManager;
struct GIA_LIST_ENTRY;
struct QUE_LOAD_OPTIONS;

constexpr int kRoleListPlaces = 30;
constexpr int kMaxProducers = 8;
// Each side's attackSlots hold attacker indexes relative to the side's first type, 255 empty.
constexpr int kAttackSlotCount = 20;
constexpr int kChoiceSides = 4;
constexpr int kChoiceListCount = kChoiceSides * 2 * 3;
constexpr int kChoicePlaces = 8;
constexpr int kFireListCount = 3;

// The per-side role lists; entries are type indexes, the attackers and C25 lists relative to
// the side's first type.
enum RoleList : int {
    kRoleSpecial0,
    kRoleSpecial1,
    kRoleSpecial2,
    kRoleSpecial3,
    kRoleWoodGatherers,
    kRoleStoneGatherers,
    kRoleMineral1Gatherers,
    kRoleMineral2Gatherers,
    kRolePriorityBuildings,
    kRoleFlyers,
    kRoleBombers,
    kRoleDefenceBuildings,
    kRoleStaticAttackers,
    kRoleAttackers,
    kRoleC25,
    kRoleProducingBuildings,
    kRoleListCount,
};

struct AI_ROLE_LISTS {
    using SIDE_LISTS = std::array<std::vector<int16_t>, kRoleListCount>;
    std::vector<SIDE_LISTS> sides;  // one per side of the database
    const std::vector<int16_t>* List(int side, RoleList list) const {
        return side >= 0 && side < static_cast<int>(sides.size()) ? &sides[static_cast<size_t>(side)][list] : nullptr;
    }
};

// The list of (side s, air a, group g) is at (2 * s + a) * 3 + g.
struct PRODUCTION_CHOICE_LIST {
    uint16_t count = 0;
    uint16_t types[kChoicePlaces] = {};
};
constexpr int ChoiceListIndex(int side, int air, int group) { return (2 * side + air) * 3 + group; }

// Per side, what a player of that race starts with (-1 none): the main object (the side's
// special building, made off the map for every player), the first building (the side's first
// active store; without one its first active building) and the first unit (the first wood
// gatherer; without one the first active unit).
struct RACE_TYPES {
    int32_t mainObject = -1;
    int32_t firstBuilding = -1;
    int32_t firstUnit = -1;
};

// Types the simulation addresses by name; -1 when the database lacks them.
struct WELL_KNOWN_TYPES {
    int32_t burningTrees = -1;
    int32_t burningBuildings = -1;
    int32_t magicInvisible = -1;
    int32_t magicHealth = -1;
    int32_t effectBerserker = -1;
    int32_t effectVacuum = -1;
    int32_t effectTake = -1;
    int32_t skelet = -1;
    int32_t kiki = -1;
    int32_t camp = -1;
};

struct OBJECT_TYPE_LINKS {
    AI_ROLE_LISTS roles;
    PRODUCTION_CHOICE_LIST choices[kChoiceListCount];
    std::vector<RACE_TYPES> races;  // one per side
    std::vector<int16_t> fireLists[kFireListCount];  // distinct indexes each
    WELL_KNOWN_TYPES known;
    int32_t healerBuilding = -1;  // the producer of the last healing type
};

// The start-point type: the neutral side's special building (flags3 bit 10 on a side-0 type).
// Maps place it where a player may start; it never becomes an object. -1 when none.
int StartPointType(const OBJECT_TYPE_LIST& list);

// Links the database in place. Sounds load through the manager only while it is on.
void LinkObjectTypes(OBJECT_TYPE_LIST& list, OBJECT_TYPE_LINKS& links, SoundManager& sounds);

// Entry i (of kSpriteGroupCount) is the current number of the archive that stood at place i of
// the previous run's archive list, -1 when that archive is gone: the sprite numbers cached in
// ".que" files are in the previous run's numbering.
std::vector<int32_t> BuildArchiveRemap(const std::vector<GIA_LIST_ENTRY>& previous, const SpriteManager& sprites);

// The start-up's loading of the database: every ".que" file of the folder with the cached
// sprite numbers remapped from the sprite manager's previous archive list (when there is a
// manager), the linking pass, then the per-player values and the cost and production-time
// passes under the loaded settings.
void LoadGameObjectTypes(OBJECT_TYPE_LIST& list, OBJECT_TYPE_LINKS& links, const char* folder,
                         QUE_LOAD_OPTIONS options, SoundManager& sounds);

// Replaces the type's command with that code by a fresh one (value6's low byte, the picture,
// the queue flag of the command table), at the front or at the end.
void SetTypeCommand(OBJECT_TYPE& type, int code, int value6, int picture, bool at_end);

// Gives every name its type index (-1 unknown) and frees the names.
void ResolveTypeNames(NAME_LIST& names, const OBJECT_TYPE_LIST& list);
// Gives every name its sample while sound is on, else -1, and frees the names.
void ResolveSoundNames(NAME_LIST& names, SoundManager& sounds);
