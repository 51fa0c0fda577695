#pragma once
// The starting state of a live object: what a pool slot gets from its type when it is handed
// out, for a new object and for an object re-created in its own slot (a change of type or of
// owner), its route and height, its first place and facing, and the screen geometry the laws
// and the positional sound read.
#include <cstdint>
#include <functional>

#include "sim/game_object.h"

struct OBJECT_TYPE;
struct OBJECT_TYPE_LIST;

// The values of a type that initialisation reads beyond the named fields of OBJECT_TYPE.
struct TYPE_INIT_TRAITS {
    uint8_t initialMagic = 0;
    uint16_t initialInvisibility = 0;
    uint8_t initialInvisibleMode = 0;
    uint16_t defaultSprite = kNoSprite16;
    bool keepsHeight = false;  // not placed on the map: keeps its height, no screen position
    bool targetable = false;
    int16_t cruiseHeight = 0;
    uint8_t heightMode = 0;  // 0 ground, 1 fixed flying height, 2 attached to the parent
    int16_t heightOffset = 0;
    // Mode 1: the cruise height of the side's flying-height reference type (0 without one).
    int16_t referenceCruiseHeight = 0;
    uint8_t baseRepeatCount = 0;
    uint16_t idleSpread = 0;
    uint16_t idleDelayLow = 0, idleDelayHigh = 0;
    uint16_t moveAnimation = kNoAnimation;
    uint16_t initialAnimation = kNoAnimation;

    static constexpr uint16_t kNoSprite16 = 0xFFFF;
    static constexpr uint16_t kNoAnimation = 0xFFFF;
};

// The traits of a type. The default reads what the type record holds (the move and creation
// action slots, targetable for units and buildings) and leaves the rest at the values above;
// the object-type code installs a fuller reader. Empty restores the default.
using TypeInitTraitsFn = std::function<TYPE_INIT_TRAITS(const OBJECT_TYPE&)>;
void SetTypeInitTraits(TypeInitTraitsFn fn);
TYPE_INIT_TRAITS GetTypeInitTraits(const OBJECT_TYPE& type);

// What the creation context hands to InitObjectFromType.
struct OBJECT_INIT_CONTEXT {
    // Re-initialisation: the slot still holds the object before its change of type or owner
    // (the forced slot index of the creation context is set).
    bool reinitialise = false;
    const OBJECT_TYPE* previousType = nullptr;  // the type before the change
    GAME_OBJECT* parent = nullptr;
    const void* linkSlot = nullptr;  // with a parent only
    const void* linkRecord = nullptr;
};

// Fills the object from its type; x, y its cell. Draws twice from SimRandom (the idle timers)
// and once more for an uncarried unit without a forced facing.
void InitObjectFromType(GAME_OBJECT& object, const OBJECT_TYPE_LIST& types, int32_t x, int32_t y,
                        uint16_t type_index, uint8_t player, uint8_t layer, const OBJECT_INIT_CONTEXT& context);

// Gives the object the route its movement class needs: with path buffers for class 4, without
// for the others. A failed allocation leaves no route.
void EnsureObjectRoute(GAME_OBJECT& object);

// Sets the current (and settled) height by the type's height mode; answers the height offset
// added, 0 when none.
int16_t InitObjectHeight(GAME_OBJECT& object, bool reinitialise = false);

// Blanks the shared scratch object of the order distribution. Its queue and route are let go
// without being freed: the scratch object never owns them.
void ResetObjectState(GAME_OBJECT& object);

// Puts the object on its cell with its first animation, facing and command (the creation
// context's facing when one is set, else a drawn one); answers the animation id.
uint16_t PlaceObjectAtCell(GAME_OBJECT& object, int32_t x, int32_t y);

// The idle height offset and idle delay from the type's ranges (two draws).
void RandomizeIdleTimers(GAME_OBJECT& object);

// An object's position on the map picture, before the view's offsets: x, y of its ground
// point and the height it is drawn above it.
struct SCREEN_POSITION {
    int32_t x = 0;
    int32_t y = 0;
    int32_t height = 0;
};
// The height the last screen-position computation left.
extern int32_t SHARED_SCREEN_HEIGHT;
// With store, the result is kept in the object's placement words (x, y, height).
SCREEN_POSITION ComputeScreenPosition(GAME_OBJECT& object, bool store);

// The top-left corner of the object's image on the map picture, in screenX and screenY
// (30000 off screen): from the sprite's offsets and the mirror flag only, the same for every
// view and every clip window.
void UpdateScreenAnchor(GAME_OBJECT& object);

// The type an object had before its re-creation in its own slot; whoever sets the forced slot
// index for a change of type or owner sets this too (the pool has already put the new type in
// the slot when the initialisation runs). None outside a re-creation.
extern const OBJECT_TYPE* REINIT_PREVIOUS_TYPE;
// The creation context as the creators left it.
OBJECT_INIT_CONTEXT CurrentInitContext();
// Installs InitObjectFromType as the pool's initialisation, over the creation hooks' type list
// and the creation context of each call.
void InstallObjectInit();
