#pragma once
// The game tables: the names of actions and animations that object-type files refer to, the
// descriptor of every command code, the sprite and sound numbers the interface uses by name,
// and the defaults objects start from. InitGameTables fills them once at start-up, after the
// sprite archives, the language texts and the sound manager are ready. It also lays out the
// handler tables (handler_tables.h); the movement tables (movement_tables.h) are constant.
// Every order here is an index that object-type files or saved games store: keep them.
#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

#include "data/handler_tables.h"
#include "data/movement_tables.h"
#include "data/queued_command.h"
#include "engine/text/string.h"

class LANGUAGE_TEXTS;
class Magic;
class SoundManager;
class SpriteManager;

constexpr int kActionNameCount = 84;
constexpr int kAnimationNameCount = 84;
constexpr int kNamedAnimationCount = 58;  // the slots after them stay empty
constexpr int kNoAnimation = 84;          // ActionAnimationMap's answer for no animation

// Built by static initialisers, before InitGameTables.
extern String ActionNames[kActionNameCount];
extern String AnimationNames[kAnimationNameCount];

// Entry k: the index of the animation named as ActionNames[k], else kNoAnimation.
extern int32_t ActionAnimationMap[kActionNameCount];
// The same look-up as the simulation reads it: -1 where the action has no animation.
extern int32_t ActionAnimationVariables[kActionNameCount];

// The index of the first animation name with the same bytes, -1 when none.
int FindAnimationName(std::string_view name);

constexpr int kCommandCodeCount = 51;
constexpr uint32_t kAnyTarget = 0x7FFFFF;

struct COMMAND_INFO {
    // 0 for the commands the table describes, except 18 and 19; a chosen target is kept only
    // while it is set.
    uint8_t flag = 1;
    uint8_t immediate = 0;  // runs at once instead of being queued
    uint32_t target_mask = 0;  // the kinds of target accepted, kAnyTarget any
    int32_t hot_key = 0;  // key number of the command button, 0 none
    int32_t value = 0;    // copied into the object when the command is given
    int32_t cursor = 0;   // cursor image while the target is chosen
    int32_t cursor_predicate = 0;  // index into the cursor predicates, -1 none
    std::vector<int32_t> actions;  // action codes, run in order
    const char* label = nullptr;  // the language label of the name; null for none
    std::optional<String> name;   // the label's text in the loaded language
    uint8_t background = 0;  // runs below other commands
    Magic* spell = nullptr;  // codes 42-50

    int32_t ActionCount() const { return static_cast<int32_t>(actions.size()); }
};

extern COMMAND_INFO CommandInfoTable[kCommandCodeCount];

// The nine spell objects, in the order of command codes 42-50; the simulation fills them
// before InitGameTables.
constexpr int kFirstSpellCommand = 42;
constexpr int kSpellCount = 9;
extern Magic* MagicObjects[kSpellCount];

// Sprite numbers looked up by name, -1 for a name the archives lack.
constexpr int kPropertyIconCount = 13;
struct INTERFACE_SPRITES {
    int32_t move_command = -1;
    int32_t patrol_command = -1;
    int32_t stop_command = -1;
    int32_t attack_command = -1;
    int32_t hold_position_command = -1;
    int32_t felled_trees[3] = {-1, -1, -1};  // depletion stages of a tree
    // Wood, stone, mineral 1, mineral 2, magic, invisibility, population.
    int32_t resources[7] = {-1, -1, -1, -1, -1, -1, -1};
    // Life, protection, magic protection, strength, magic strength, invisibility, healing,
    // transport, magic, detector, radius, capacity, population; [0] Rovivadi, [1] Karvon.
    int32_t properties[kPropertyIconCount][2] = {{-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
                                                 {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1}, {-1, -1},
                                                 {-1, -1}, {-1, -1}, {-1, -1}};
    int32_t empty_button = -1;
    int32_t empty_radar_button = -1;
    int32_t policy_button = -1;
    int32_t chat_button = -1;
};
extern INTERFACE_SPRITES InterfaceSprites;

// Sample numbers, -1 while sound is off. Each side has its own nine voices: the first six are
// played when that resource is short.
enum SideSound {
    kSoundWoodShort,
    kSoundStoneShort,
    kSoundMineral1Short,
    kSoundMineral2Short,
    kSoundMagicShort,
    kSoundInvisibilityShort,
    kSoundPopulationShort,
    kSoundBuildingPlace,
    kSoundBuildingBegin,
    kSideSoundCount,
};
struct GAME_SOUNDS {
    int32_t side[2][kSideSoundCount] = {{-1, -1, -1, -1, -1, -1, -1, -1, -1},  // Rovivadi
                                        {-1, -1, -1, -1, -1, -1, -1, -1, -1}};  // Karvon
    int32_t command_dead = -1;  // a team is defeated
    int32_t chat = -1;
    int32_t recruit = -1;  // an object changes owner
};
extern GAME_SOUNDS GameSounds;

// The empty link and binding records that objects refer to by default.
struct DEFAULT_LINK_RECORD {
    String name;
    int32_t entries[5] = {};
};
extern DEFAULT_LINK_RECORD EmptyLinkRecord;
extern DEFAULT_LINK_RECORD EmptyBindingRecord;

// Colours of the object bars in the screen's depth.
constexpr int kObjectBarColourCount = 6;
extern uint16_t ObjectBarColours[kObjectBarColourCount];

// Fills everything from CurrentSpriteManager, GetLanguageTexts() and GetSoundManager(); the
// handlers from GameHandlerSet and the spells from MagicObjects. Every run starts afresh.
void InitGameTables();

// The parts of InitGameTables, for their sources to be given. Without a language every name
// is none; without a sprite manager every sprite number is -1.
void InitActionAnimationMap();
void InitCommandInfoTable(const LANGUAGE_TEXTS* texts);
void InitInterfaceSprites(SpriteManager* sprites);
void InitGameSounds(SoundManager& sounds);
void InitObjectBarColours(int depth);
