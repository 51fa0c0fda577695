/*
 * Picks, animates and draws the mouse cursor of the running game. LoadCursorFamilies must first
 * fill CURSOR_TABLE from the sprite names; then DrawMouseCursor, once a frame, asks ChooseCursor
 * for an id and StepCursorAnimation for the sprite to draw. The choice goes from the mouse mode to
 * the target under the mouse, and in idle mode on to what the local player's selection can do with
 * it. All cursors share one step counter and one step time.
 */
#include "view/mouse_cursors.h"

#include <string>

#include "data/game_tables.h"
#include "data/object_derived.h"
#include "map/cell_queries.h"
#include "map/map_grid.h"
#include "sim/carrying.h"
#include "sim/game_object.h"
#include "sim/game_speed.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/type_flags.h"
#include "view/selection_groups.h"

SPRITE_FAMILY CURSOR_TABLE[kCursorCount];

// The position in this list is the cursor id. CursorId and the cursor numbers in CommandInfoTable
// depend on the order, so an inserted name would shift them all.
const char* const CursorFamilyNames[kCursorCount] = {
    "DefaultCur",    "PlaceCur",      "TreeCur",      "RockCur",           "Min1Cur",        "Min2Cur",
    "EnemyCur",      "NeuralCur",     "AllyCur",      "MyCur",             "BuildCur",       "RepairCur",
    "HealingCur",    "DestroyCur",    "TransportCur", "AssemblyCur",       "SborCur",        "GoCur",
    "TeleportCur",   "Teleport1Cur",  "Teleport2Cur", "Teleport3Cur",      "Teleport4Cur",   "Teleport5Cur",
    "Teleport6Cur",  "Teleport7Cur",  "Teleport8Cur", "MenuCur",           "MouseSelectCur", "SborCur",
    "ExtractCur",    "MagicCur",      "TargetEnemyCur", "TargetAllyCur",   "TargetResourseCur",
    "RecreationCur", "HealthCur",     "SborCur",
};

// Kept when the cursor changes, and set back to 0 when it is past the end of the new family.
int32_t CURSOR_STEP = 0;
uint32_t CURSOR_STEP_TIME = 0;

namespace {

// Ids 20 to 26 are reached by adding a layer to kFirstTeleportLayer. The other ids without a name
// here can come only from a command's entry in CommandInfoTable.
enum CursorId : int32_t {
    kDefault = 0,
    kPlace = 1,
    kTree = 2,
    kRock = 3,
    kMineral1 = 4,
    kMineral2 = 5,
    kEnemy = 6,
    kAlly = 8,
    kMine = 9,
    kBuild = 10,
    kRepair = 11,
    kHealing = 12,
    kDestroy = 13,
    kTransport = 14,
    kTeleport = 18,
    kFirstTeleportLayer = 19,
    kMenu = 27,
    kMouseSelect = 28,
    kTargetEnemy = 32,
    kTargetAlly = 33,
};

enum Mode : int32_t {
    kIdle = 0,
    kPlacing = 1,
    kTargeting = 2,
    kPopup = 3,
    kMenuOpen = 4,
    kRubberBand = 5,
    kMinimapDrag = 6,
    kMinimapMove = 7,
};

constexpr int32_t kTargetCell = 0, kTargetLandscape = 1, kTargetObject = 2, kTargetInterface4 = 4,
                  kTargetInterface = 5;
constexpr int32_t kGatherCommand = 8;
constexpr uint32_t kLinkHeal = 0x80;  // the selection can heal
constexpr uint32_t kStepMilliseconds = 100;
constexpr int kTeleportLayers = 8;
constexpr const char* kPrefixes[] = {"1_", "2_", "3_"};

int32_t LocalPlayer() { return LOCAL_PLAYER; }

// Asks whether the owner's record counts the local player as an ally, not the reverse. There is no
// special case for the player's own objects: ObjectCursor depends on the player's record being
// allied with itself. Numbers outside the records are not friendly.
bool Friendly(int32_t owner) {
    const int32_t local = LocalPlayer();
    return owner >= 0 && owner < kPlayerRecordCount && local >= 0 && local < kPlayerRecordCount &&
           PLAYERS[owner].allied[static_cast<size_t>(local)] != 0;
}

const SELECTION& LocalSelection() { return PlayerSelection(LocalPlayer()); }

// One selected object that fits is enough, even if the rest cannot board.
bool SomeSelectedCarriedBy(const GAME_OBJECT& carrier, const SELECTION& selection) {
    if (selection.kind != kSelectionObjects) return false;
    for (int32_t i = 0; i < selection.count; ++i)
        if (selection.items[i] != nullptr && CanCarry(carrier, *selection.items[i])) return true;
    return false;
}

bool IsCarrier(const GAME_OBJECT& object) { return CarrierCapacity(*object.type, object.owner) > 0; }

// The class bits of the landscape object on the target's cell: 16 tree, 32 stone, 48 the first
// mineral, anything else the second.
int32_t LandscapeClass(const CURSOR_INPUTS& in) {
    // Off the map, or without the describe hook, the class is 0, which the callers treat like the
    // second mineral.
    const MapGrid* map = CurrentMap();
    if (map == nullptr || !map->InMap(in.targetX, in.targetY)) return 0;
    const uint16_t sprite = map->Cell(in.targetX, in.targetY).object_sprite;
    const auto& describe = GetCellQueryHooks().describe_sprite;
    return describe ? describe(sprite).kind & kLandscapeKindMask : 0;
}

int32_t ResourceCursor(int32_t landscape_class) {
    switch (landscape_class) {
        case kKindTree: return kTree;
        case kKindStone: return kRock;
        case kKindMineral: return kMineral1;
        default: return kMineral2;
    }
}

// Chooses the cursor while a command waits for its target.
int32_t TargetingCursor(const CURSOR_INPUTS& in) {
    if (in.pendingCommand < 0 || in.pendingCommand >= kCommandCodeCount) return kDefault;
    const COMMAND_INFO& info = CommandInfoTable[in.pendingCommand];
    // A target the command does not accept leaves the command's own cursor. The more specific
    // cursors below therefore appear only over a target that matches the mask.
    if ((in.targetFlags & info.target_mask) == 0) return info.cursor;
    if (in.targetKind == kTargetLandscape && in.pendingCommand == kGatherCommand &&
        (GetSelectionTypeMask(LocalSelection()) & kLinkWood) != 0)
        return ResourceCursor(LandscapeClass(in));
    if (in.targetKind == kTargetObject)
        return in.targetObject != nullptr && Friendly(in.targetObject->owner) ? kTargetAlly : kTargetEnemy;
    return info.cursor;
}

// The order of the tests decides when several apply: a damaged building that can take a selected
// object shows the transport cursor, not the repair one. The object's type must not be null;
// IdleCursor checks that.
int32_t ObjectCursor(const GAME_OBJECT& x, const SELECTION& selection, uint32_t mask) {
    const OBJECT_TYPE& type = *x.type;
    const bool friendly = Friendly(x.owner);
    const int32_t own = x.owner == LocalPlayer() ? kMine : kAlly;
    if (type.kind == kObjectBuilding) {
        // A neutral building passes this test and, unless a later case applies, ends with the ally
        // cursor. A neutral unit that is not friendly gets an enemy cursor further down.
        if (x.owner != kNeutralOwner && !friendly) return (mask & kLinkAttackGround) ? kTargetEnemy : kEnemy;
        if (IsPairType(type)) {
            const GAME_OBJECT* link = x.partner;
            if (link == nullptr || link == &x) return kTeleport;
            // The cursor shows the layer of the other end: a partner on layer 2 gives 19 + 2 = 21,
            // "Teleport3Cur". Layers from 8 up have no cursor of their own and get the general
            // one.
            return link->layer < kTeleportLayers ? kFirstTeleportLayer + link->layer : kTeleport;
        }
        if (IsCarrier(x) && SomeSelectedCarriedBy(x, selection)) return kTransport;
        if (x.hitPoints != x.maxHitPoints && (mask & kLinkRepair)) return kRepair;
        return own;
    }
    if (friendly) {
        if (IsCarrier(x) && SomeSelectedCarriedBy(x, selection)) return kTransport;
        // Full health for a unit is its type's value for that owner, whereas buildings above are
        // compared with their own maxHitPoints.
        if (x.hitPoints != type.maxLife.At(x.owner) && (mask & kLinkHeal)) return kHealing;
        return own;
    }
    // The selection must be able to hit this class of unit. Ground attackers alone over an air
    // unit get the plain enemy cursor.
    const uint32_t attack = IsAirClass(type) ? kLinkAttackAir : kLinkAttackGround;
    return (mask & attack) ? kTargetEnemy : kEnemy;
}

int32_t IdleCursor(const CURSOR_INPUTS& in, bool on_minimap) {
    const SELECTION& selection = LocalSelection();
    if (selection.kind != kSelectionObjects || selection.count <= 0 || selection.items[0] == nullptr) return kDefault;
    // The first object's owner stands for the whole selection. With someone else's objects
    // selected, the target no longer matters.
    const int32_t first_owner = selection.items[0]->owner;
    if (first_owner != LocalPlayer()) return Friendly(first_owner) ? kAlly : kEnemy;
    const uint32_t mask = GetSelectionTypeMask(selection);
    switch (in.targetKind) {
        case kTargetCell: return kPlace;
        case kTargetLandscape: {
            const int32_t c = LandscapeClass(in);
            const uint32_t bit = c == kKindTree ? kLinkWood : c == kKindStone ? kLinkStone
                               : c == kKindMineral                          ? kLinkMineral1
                                                                            : kLinkMineral2;
            // A selection that cannot gather this resource sees the same cursor as over open
            // ground.
            return (mask & bit) ? ResourceCursor(c) : kPlace;
        }
        case kTargetObject:
            if (in.targetObject == nullptr || in.targetObject->type == nullptr) return kDefault;
            return ObjectCursor(*in.targetObject, selection, mask);
        default:
            // Over a minimap cell the target kind is still the interface, so a selection that can
            // attack gets its cursor here.
            return on_minimap && (mask & (kLinkAttackGround | kLinkAttackAir)) ? kDestroy : kDefault;
    }
}

}  // namespace

void LoadCursorFamilies(SpriteManager& sprites) {
    // Gives id 0 an empty family to fall back on. The loop must start with id 0, because later ids
    // copy its result when their own name is not found.
    CURSOR_TABLE[0] = SPRITE_FAMILY{0, 0};
    for (int id = 0; id < kCursorCount; ++id) {
        SPRITE_FAMILY found;
        bool bound = false;
        for (const char* prefix : kPrefixes) {
            const std::string name = std::string(prefix) + CursorFamilyNames[id];
            // The first prefix that matches wins, so "1_GoCur" hides "2_GoCur".
            if (sprites.FindSpriteFamily(name.c_str(), found)) {
                bound = true;
                break;
            }
        }
        CURSOR_TABLE[id] = bound ? found : CURSOR_TABLE[0];
    }
}

// The order of the tests matters. A rubber band or minimap drag keeps its cursor even over the
// interface, and the interface comes before placing and targeting.
int32_t ChooseCursor(const CURSOR_INPUTS& in) {
    if (in.imageCursor) return kNoCursor;
    const int32_t m = in.mouseMode;
    // While placing, the minimap counts as plain interface, so the menu cursor appears there
    // instead of the build one.
    const bool on_minimap = in.targetKind == kTargetInterface && m != kPlacing && in.minimapCell;
    if (m == kRubberBand) return kMouseSelect;
    if (m == kMinimapDrag || m == kMinimapMove) return kMenu;
    if ((in.targetKind == kTargetInterface && !on_minimap) || in.targetKind == kTargetInterface4) return kMenu;
    if (m == kPopup || m == kMenuOpen) return in.targetKind == kTargetInterface ? kMenu : kDefault;
    if (m == kPlacing) return kBuild;
    if (m == kTargeting) return TargetingCursor(in);
    if (m == kIdle) return IdleCursor(in, on_minimap);
    return kNoCursor;
}

int32_t StepCursorAnimation(int32_t id, uint32_t now) {
    if (id < 0 || id >= kCursorCount) return -1;
    // However long the pause, one step.
    const uint32_t elapsed = now >= CURSOR_STEP_TIME ? now - CURSOR_STEP_TIME : CURSOR_STEP_TIME - now;
    if (elapsed > kStepMilliseconds) {
        ++CURSOR_STEP;
        CURSOR_STEP_TIME = now;
    }
    const SPRITE_FAMILY& family = CURSOR_TABLE[id];
    // Must come before the sprite is worked out, since the counter may have been left by a longer
    // family.
    if (CURSOR_STEP >= family.count || CURSOR_STEP < 0) CURSOR_STEP = 0;
    if (family.count <= 0) return -1;
    // With first 40 and count 4, steps 0 to 3 give sprites 43, 42, 41 and 40, and step 4 has
    // already gone back to 0.
    return family.first + family.count - 1 - CURSOR_STEP;
}

void DrawMouseCursor(const CURSOR_INPUTS& inputs, int32_t mouse_x, int32_t mouse_y) {
    const int32_t id = ChooseCursor(inputs);
    if (id == kNoCursor) return;
    // Stepped before the sprite manager is checked, so the animation runs on even when nothing can
    // be drawn.
    const int32_t sprite_number = StepCursorAnimation(id, GetTickCount());
    SpriteManager* manager = CurrentSpriteManager;
    Sprite* sprite = manager != nullptr && sprite_number >= 0 ? manager->GetSprite(sprite_number) : nullptr;
    if (sprite == nullptr) return;
    // The cursor may lie over the panel, outside the game view's clip window, so clipping is
    // widened for this one sprite and then set back from the saved values. The early returns come
    // before this point, so the frame surface is released whenever it was selected.
    manager->SetClipWindow(0, 0, manager->screen_width, manager->screen_height);
    manager->SelectFrameSurface();
    sprite->Draw(0, mouse_x, mouse_y, 0);
    manager->ReleaseFrameSurface();
    manager->SetClipWindow(manager->saved_clip_x, manager->saved_clip_y, manager->saved_clip_width,
                           manager->saved_clip_height);
}
