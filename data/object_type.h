#pragma once
// The object-type database: one OBJECT_TYPE per kind of thing in the game, read from the
// "*.que" files of the "Object" folder (object_type_reader.cpp), then linked and derived by
// later passes. Types are addressed by index everywhere; picture sequences live in one shared
// pool of 16-bit words and are addressed by their position in it, since the pool grows while
// files are read.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/text/string.h"

constexpr int kPlayerCopies = 8;
constexpr int kActionSetCount = 5;
constexpr int kActionsPerSet = 32;
constexpr int kEffectKindCount = 22;
constexpr int kEffectPlaces = 9;
constexpr int kEffectEntriesPerRecord = 3;
constexpr int kGroupLevels = 5;
constexpr int kSoundListCount = 5;
constexpr int kMaxSoundNames = 10;
constexpr int kSpriteGroupCount = 250;
constexpr uint8_t kNoNext = 255;
constexpr uint8_t kSameActionNext = 254;
constexpr uint8_t kNoCommandCode = 255;

// A base value and its copies for players 0 to 7.
template <class T>
struct PER_PLAYER {
    T base{};
    T player[kPlayerCopies]{};
    void Fill(T value) {
        for (T& v : player) v = value;
    }
    // The copy of a player 0 to 7; any other owner (the neutral one) reads the base value.
    T At(int p) const { return p >= 0 && p < kPlayerCopies ? player[p] : base; }
};

struct SIGHT_MASK;  // the simulation's, shared between types

constexpr int kMoveDirections = 5;
// Per player and stored direction: animation steps for one cell and the screen displacement of
// each step.
struct MOVE_TIMING {
    uint8_t steps[kPlayerCopies][kMoveDirections] = {};
    double stepX[kPlayerCopies][kMoveDirections] = {};
    double stepY[kPlayerCopies][kMoveDirections] = {};
};

// Names until the linking pass turns them into indexes (and frees the names). The linked list
// keeps an 8-bit count, so it holds at most kMaxNameListCount names.
constexpr int kMaxNameListCount = 255;
struct NAME_LIST {
    std::vector<String> names;
    std::vector<int16_t> indexes;  // filled by the linking pass
    // The names before linking, the indexes after.
    int Count() const { return static_cast<int>(names.empty() ? indexes.size() : names.size()); }
    // False (and nothing added) when the list is full.
    bool Add(const String& name) {
        if (Count() >= kMaxNameListCount) return false;
        names.push_back(name);
        return true;
    }
};

// One side's run of types, built by the linking pass.
struct SIDE_TYPE_RANGE {
    struct KIND_RUN {
        int32_t first = -1;
        int32_t count = 0;
    };
    int32_t first = 0;
    int32_t count = 0;
    int32_t unitsFrom = 0, unitsTo = 0;
    int32_t missilesFrom = 0, missilesTo = 0;
    std::vector<KIND_RUN> kinds;
    uint16_t attackSlots[20] = {255, 255, 255, 255, 255, 255, 255, 255, 255, 255,
                                255, 255, 255, 255, 255, 255, 255, 255, 255, 255};
    int32_t mainBuilding = -1;
    int32_t secondBuilding = -1;
};

// The file form of a group entry (only read).
struct TYPE_SUB_RECORD {
    String name;
    int32_t firstValue = 0;
    uint8_t levelByte1 = 0;
    uint8_t levelByte2 = 0;
    int32_t values[6] = {};
    String groupName;
    int32_t groupValue = 0;
    String objectName;
    String groupName2;
    int32_t lastValue = 0;
};

struct TYPE_GROUP_MEMBER {
    String name;
    int32_t levels[kGroupLevels][2] = {};
};

struct TYPE_GROUP_EFFECT {
    struct LEVEL {
        uint8_t byte1 = 0;
        uint8_t byte2 = 0;
        int32_t values[4] = {};
    };
    String name;
    LEVEL levels[kGroupLevels];
    std::vector<int16_t> types;  // filled by the linking pass
};

struct ACTION_ANIMATION {
    String name;
    const uint8_t* ratePattern = nullptr;
    uint16_t sequenceCount = 0;
    int32_t sequences = -1;  // position of the first word in the picture pool, -1 none
    uint8_t animationKind = 0;
    uint16_t kindValue = 0;
    String kindText;
    uint8_t next = kNoNext;
};

struct ACTION_LIST {
    std::vector<ACTION_ANIMATION> animations;
    uint32_t listValue = 0;
    int Count() const { return static_cast<int>(animations.size()); }
};
using ACTION_SET = std::array<ACTION_LIST, kActionsPerSet>;

struct TYPE_COMMAND {
    int16_t picture = -1;
    uint16_t value2 = 0;
    uint8_t value4 = 0;
    uint16_t value6 = 0;
    int16_t producedType = -1;  // filled by the linking pass from text
    String text;
    uint8_t commandCode = kNoCommandCode;
    uint8_t queueFlag = 1;
    uint16_t param[7] = {};  // param1 to param7
    uint8_t commandByte = 0;
};

struct EFFECT_ENTRY {
    int16_t action = -1;
    int16_t phases[4] = {-1, -1, -1, -1};  // preparation, reload, pause, return
    // A type index rather than a pointer: the linking pass regroups the type array. The type
    // itself until the linking pass puts the spawned projectile there.
    int32_t weaponType = -1;
    uint8_t fixedWeapon = 1;
    String tag;
};

struct EFFECT_RECORD {
    int32_t counts[3] = {};  // [0]: entries
    EFFECT_ENTRY entries[kEffectPlaces];
    uint8_t paramA = 0;
    int32_t paramB = 0;
    uint8_t paramC = 0, paramD = 0, paramE = 0, paramF = 0;
    uint8_t kindTwoSeen = 0;
    uint8_t commandCode = kNoCommandCode;
    int32_t owner = -1;  // set by the linking pass
    // Copies of the entries by the targets they reach (ground, air), made by the linking pass.
    std::vector<EFFECT_ENTRY> firstWeapons, secondWeapons;
};

// The type's action slots, one per animation role; -1 when the type has no such animation.
enum ActionSlot : int {
    kSlotIdle,
    kSlotTurn,
    kSlotTurn2,
    kSlotMove,
    kSlotCreation,
    kSlotDeath,
    kSlotDelay,
    kSlotLanding,
    kSlotTouchDown,
    kSlotFall,
    kSlotTakeOff,
    kSlotClimb,
    kSlotLink,
    kSlotFullMagic,
    kSlotMutation,
    kSlotMutation2,
    kSlotVisibleMode,
    kSlotInvisibleMode,
    kSlotCorpseRaising,
    kSlotEnemyConversion,
    kSlotSpell42,  // 42 to 50 in command order
    kSlotResourceIdle = kSlotSpell42 + 9,  // wood, stone, mineral 1, mineral 2 each
    kSlotResourceMove = kSlotResourceIdle + 4,
    kSlotResourceDelay = kSlotResourceMove + 4,
    kSlotResourceTurn = kSlotResourceDelay + 4,
    kSlotResourceTurn2 = kSlotResourceTurn + 4,
    kActionSlotCount = kSlotResourceTurn2 + 4,
};
constexpr int kMaxFlightActions = kActionsPerSet;

struct OBJECT_TYPE {
    OBJECT_TYPE();

    String name;
    std::unique_ptr<ACTION_SET> actionSets[kActionSetCount];

    // Link fields (filled by the linking pass).
    int16_t requiredType = -1, linkB20Type = -1, linkB21Type = -1, linkB21Back = -1;
    int16_t linkC7Type = -1, linkC8Type = -1, producerType = -1, becomesType = -1;
    uint8_t producerCount = 0;
    int16_t producers[8] = {-1, -1, -1, -1, -1, -1, -1, -1};
    uint8_t productionMode = 0;
    int16_t producedBy = -1, producedIndex = -1, productionListPlace = -1, productionPlace = -1;
    uint8_t hasC8Link = 0;
    std::vector<std::pair<int16_t, int16_t>> producedList;
    std::vector<uint8_t> tickHandlers;
    int32_t aiClass = -1, aiSubclass = 0;
    uint8_t aiMarks[4] = {};
    uint8_t enablingResearch = 0, hasValuedCommand = 0, hasSpawnAnimation = 0, hasAttack = 0;
    int16_t mutationTarget = -1, mutationTarget2 = -1;
    uint8_t carriedMark = 0, productionMark = 0;

    uint32_t flags = 0, flags2 = 0, flags3 = 0, flags4 = 0;
    uint8_t side = 0;
    uint8_t kind = 0;
    uint8_t moveClass = 0;

    PER_PLAYER<uint16_t> maxLife, maxInvisibility, optB6, optB5, optC6, optC27;
    PER_PLAYER<uint8_t> attackPower, protection, speed, optA5, maxMagic, optA9, optA10, optA11;
    PER_PLAYER<int8_t> radius;
    // Per-player state that research and the game change (object_derived.h).
    uint8_t attackRemainder[kPlayerCopies] = {};  // hundredths of attack bonus not yet added
    int16_t maskCost[kPlayerCopies] = {-1, -1, -1, -1, -1, -1, -1, -1};  // camouflage cost, -2 none
    uint8_t forbidden[kPlayerCopies] = {};
    const SIGHT_MASK* sightMasks[kPlayerCopies] = {};
    std::unique_ptr<MOVE_TIMING> moveTiming;  // types that move and projectiles
    // The life and magic bars over the type's objects, from its selection ellipse.
    int32_t barSegments = 0, barOffsetX = 0, barOffsetY = 0;

    int16_t optA29 = 0, optA30 = 0, optA14 = 0, optA15 = 0;
    uint8_t hasMagic = 0, optA12 = 0, optA13 = 0, optA20 = 0, optA21 = 0, optA23 = 0;
    uint8_t productionTime = 1;
    const uint8_t* ratePattern = nullptr;
    uint32_t optB0 = 0;
    uint8_t optB9 = 0;
    uint16_t aiPriority = 0, optB13 = 0;
    uint8_t ellipseSize = 0;
    int32_t ellipseIndex = 0;
    int16_t optB19 = 32767, optB22 = 0;
    int16_t optC9 = -1;
    uint8_t optC13 = 0;
    uint16_t optC14a = 10, optC14b = 10;
    int16_t optC17a = 10, optC17b = 10, optC19a = 150, optC19b = 150, optC21 = 0;
    uint8_t optC22 = 0, optC25 = 0, optC26 = 0, optC29 = 0;
    uint8_t projectileTargets = 2;
    uint8_t optD3 = 255;
    int16_t optD0 = 0, optD1 = 0, optD2 = 0, optD4 = 0, optD5 = 0;

    uint16_t costWood = 0, costStone = 0, costMineral1 = 0, costMineral2 = 0;
    int16_t createScore = 0, destroyScore = 0;

    int16_t selectPicture = -1, productionPicture = -1, optC15Picture = -1;
    uint16_t firstProductionFrame = 0;
    uint8_t footprintWidth = 1, footprintHeight = 1;
    uint8_t constructionFrames = 1;

    String textA24, textB8, textB20, textB21, textC7, textC8;
    std::optional<String> labelA26, labelA27, labelB11;

    NAME_LIST unitNames;
    NAME_LIST soundLists[kSoundListCount];
    std::vector<TYPE_GROUP_MEMBER> groupMembers;
    std::vector<TYPE_GROUP_EFFECT> groupEffects;
    std::vector<TYPE_COMMAND> commands;

    int16_t actionSlots[kActionSlotCount];
    // "Полёт снаряда": the flight actions, stored relative to the first one met.
    uint8_t flightCount = 0;
    uint8_t flightDigit = 0;
    int16_t flightActions[kMaxFlightActions];
    // "Огонь разрушения": how many records, and the smallest action number.
    uint8_t destructionFireCount = 0;
    int16_t destructionFireAction = -1;
    uint8_t gathersResources = 0;

    std::unique_ptr<EFFECT_RECORD> effects[kEffectKindCount];  // kinds 1 to 22 at 0 to 21

    uint8_t rovivadiBuilding = 0, rovivadiUnit = 0;
    uint8_t specialBits = 0, specialBits2 = 0;
    uint8_t aggressive = 0, markC5 = 0, markA31 = 0, markB28 = 0, markB29 = 0, markC30 = 0;
    uint8_t sideRoles = 0;
    uint8_t active = 1;
    uint8_t playable = 1;
};

// Sets every field to its value before a record is read.
void InitObjectType(OBJECT_TYPE& type);

// The cost total: wood + stone + mineral 1 + twice mineral 2 (the second mineral counts double).
int32_t CostTotal(const OBJECT_TYPE& type);
// The race tables list a side's types by this value, smallest first, and leave out those of
// value 0: the cost total, held at 65535, so a table lists what can be bought, cheapest first.
uint16_t ListOrderValue(const OBJECT_TYPE& type);
// Whether players and laws may pick objects of the type: not for types that take no part in
// play (`active` 0: projectiles, effects, types marked so) nor for the side's special building
// (`sideRoles` bit 0), which every player owns off the map.
bool IsSelectableType(const OBJECT_TYPE& type);

// A sound name of a picture sequence, with the pool word reserved for its sample.
struct SEQUENCE_SOUND {
    String name;
    int32_t poolWord = -1;
};

// A spawn record of a picture sequence: the spawned type's name, resolved by the linking pass.
struct SPAWN_RECORD {
    int32_t owner = -1;  // the type extended
    String spawnName;
    int32_t poolWord = -1;
    int8_t effectKind = -1;  // 0 to 21, -1 none
    int8_t entry = -1;
};

struct OBJECT_TYPE_LIST {
    std::vector<OBJECT_TYPE> types;  // allocated once for the counted total
    int32_t typeCount = 0;
    std::vector<int16_t> picturePool;
    std::vector<SIDE_TYPE_RANGE> sides;  // built by the linking pass
    int32_t sideCount = 0;
    int32_t kindCount = 0;
    std::vector<SEQUENCE_SOUND> sequenceSounds;
    std::vector<SPAWN_RECORD> spawnRecords;
    // The reader's index of the first type of each name, over the first readerIndexed types
    // (views into their names). Only the reader uses it, while the files are read; it goes
    // when the loading ends, before anything can move the types.
    std::unordered_map<std::string_view, int32_t> readerNames;
    int32_t readerIndexed = 0;

    int32_t PoolCount() const { return static_cast<int32_t>(picturePool.size()); }
    OBJECT_TYPE* Type(int index) {
        return index >= 0 && index < typeCount ? &types[static_cast<size_t>(index)] : nullptr;
    }
};

// The index of the first type with exactly that name, -1 when none.
int FindObjectType(const OBJECT_TYPE_LIST& list, std::string_view name);
