/*
 * Carries out one strike on one map cell. InstallCellEffects fills CellScanHandlers by effect
 * kind; the handlers for blows, magic, building, healing, gathering and delivery first ask
 * CellTargetTest for a target, then change it, and lower CellScanState.remaining once the effect
 * has gone through. An object found is passed along in CellFoundObject, and its hitLinks[1]
 * remembers the striker so that the same striker does not find it again. Power comes from
 * CellScanState, with a fallback amount when it is 0. Spell kinds are handed whole to the
 * spellEffect service.
 */
#include "sim/cell_effects.h"

#include <algorithm>
#include <vector>

#include "data/object_type.h"
#include "data/object_type_link.h"
#include "data/players.h"
#include "engine/sprite/sprite_manager.h"
#include "map/cell_queries.h"
#include "map/game_resources.h"
#include "map/landscape_stages.h"
#include "map/map_grid.h"
#include "map/minimap.h"
#include "sim/animation.h"
#include "sim/costs.h"
#include "sim/object_create.h"
#include "sim/object_commands.h"
#include "sim/object_pool.h"
#include "sim/object_sight.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/turning.h"
#include "sim/type_flags.h"

// Indexed by effect kind, so the order must follow CellScanHandlers: kinds 0 and 1 (the two blows)
// share command 4, the four gathering kinds 9 to 12 share command 8, delivery (13) has 14, and the
// empty kinds 6 to 8 hold 0.
const uint8_t CellScanCommands[kCellEffectKinds] = {4, 4, 6, 7, 12, 46, 0, 0, 0, 8, 8,
                                                   8, 8, 14, 42, 43, 44, 45, 47, 48, 49, 50};
GAME_OBJECT* CellFoundObject = nullptr;

namespace {

// A landscape cell's amount word is split in two: the low 15 bits are what is left, the top bit
// says it burns. Gather takes them apart and must join them again when it writes the cell.
constexpr uint16_t kAmountMask = 0x7FFF;
constexpr uint16_t kBurningBit = 0x8000;
constexpr int32_t kDefaultMagicGift = 3;
constexpr int32_t kEffectHeight = 25;
constexpr uint16_t kNoAiGroup = 0xFFFF;
constexpr uint8_t kTreeFireMode = 2;

CELL_EFFECT_SERVICES& Services() { return GetCellEffectServices(); }

// Pool-0 objects by the number a cell holds: only live slots below the used count.
GAME_OBJECT* PoolObject(int32_t number) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    // Number 0 stands for no object, so slot 0 is refused along with numbers past the used count
    // or the capacity. Callers have just one case to handle, null.
    if (pool == nullptr || number <= 0 || number >= pool->count || number >= pool->Capacity()) return nullptr;
    GAME_OBJECT& object = (*pool)[number];
    return object.inUse ? &object : nullptr;
}

bool Allied(int a, int b) {
    // The range test comes before the equality test, so a player number outside the table is
    // allied with nobody, itself included. Only a's record is read: the answer is how a regards b,
    // and swapping the arguments may change it.
    if (a < 0 || a >= kPlayerRecordCount || b < 0 || b >= kPlayerRecordCount) return false;
    return a == b || PLAYERS[a].allied[static_cast<size_t>(b)] != 0;
}

// Healing stock, the delivered load and the computer player's group are read from the root, not
// from the striking object. An object without a root in use is its own root.
GAME_OBJECT& RootOf(GAME_OBJECT& object) {
    return object.root != nullptr && object.root->inUse ? *object.root : object;
}

bool IsComputer(int player) {
    if (Services().isComputerPlayer) return Services().isComputerPlayer(player);
    return player >= 0 && player < kPlayerCount && PLAYER_AI[player] != nullptr;
}

// The landscape class mask of a sprite: class 1 (trees) 8, 2 16, 3 32, 4 64, any other 0.
int32_t LandscapeMask(uint16_t sprite) {
    const CELL_QUERY_HOOKS& hooks = GetCellQueryHooks();
    if (!hooks.describe_sprite) return 0;
    const int32_t landscape_class = (hooks.describe_sprite(sprite).kind & kLandscapeKindMask) >> 4;
    // The shift gives the same bit that Gather builds from its effect kind: class 2 gives 4 << 2 =
    // 16, and so does kind 10 with 8 << 1. CellTargetTest can therefore compare the two with a
    // plain AND.
    return landscape_class >= 1 && landscape_class <= 4 ? 4 << landscape_class : 0;
}

int ResourceStage(int amount, int sprite) {
    if (Services().resourceStage) return Services().resourceStage(amount, sprite);
    return CurrentSpriteManager != nullptr ? CurrentSpriteManager->GetResourceStage(amount, sprite) : 0;
}

int32_t StageSprite(int32_t sprite, int steps) {
    if (Services().stageSprite) return Services().stageSprite(sprite, steps);
    if (CurrentSpriteManager == nullptr) return -1;
    // Follows one stage link per step. A sprite missing on the way ends the walk with -1, and the
    // last link is checked after the loop, so a caller gets either an existing sprite or -1.
    for (int i = 0; i < steps; ++i) {
        const Sprite* s = CurrentSpriteManager->GetSprite(sprite);
        if (s == nullptr) return -1;
        sprite = s->stage_link;
    }
    return CurrentSpriteManager->GetSprite(sprite) != nullptr ? sprite : -1;
}

bool SpriteExists(int32_t sprite) {
    if (Services().spriteExists) return Services().spriteExists(sprite);
    return CurrentSpriteManager != nullptr && sprite >= 0 && sprite < CurrentSpriteManager->GetSpriteCount();
}

// The found object, tested for the code; null when the cell holds no such target.
GAME_OBJECT* FindTarget(int32_t x, int32_t y, GAME_OBJECT& striker, int32_t code, int32_t pass) {
    return CellTargetTest(x, y, striker, code, pass) ? CellFoundObject : nullptr;
}

// CellTargetTest refuses an object whose mark names the asking striker. Without the mark, a
// building lying under several scanned cells would take the effect once for each cell.
void Strike(GAME_OBJECT& target, GAME_OBJECT& striker) { target.hitLinks[1] = &striker; }
void CountTarget() { --CellScanState.remaining; }
int32_t Power() { return CellScanState.power; }

void NormalBlow(int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass, bool magic) {
    GAME_OBJECT* target = FindTarget(x, y, striker, kTargetAny, pass);
    if (target == nullptr) return;
    Strike(*target, striker);
    Services().resolveHit(*target, striker, magic);
    CountTarget();
}

void GiveMagic(int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass) {
    GAME_OBJECT* target = FindTarget(x, y, striker, kTargetAllied, pass);
    if (target == nullptr || target->type == nullptr || !TakesMagic(*target->type)) return;
    const int32_t capacity = MagicCapacity(*target->type, target->owner);
    if (target->magic >= capacity) return;
    // The mark is set before the price is checked, so a target that could not be paid for is still
    // closed to this striker while the mark stands, but it is not counted off.
    Strike(*target, striker);
    const int32_t amount = std::max(Power() != 0 ? Power() : kDefaultMagicGift, 0);
    COST cost;
    // Two magic are paid for each point offered: the default gift of 3 costs 6. The price follows
    // the offer, not what fits, so a target at 9 of 10 gains 1 for the same 6.
    cost.magic = 2 * amount;
    if (!CheckResources(striker, cost)) return;
    SpendResources(cost, striker);
    // Added in 64 bits and capped before the cast, since a sum above 65535 would wrap in the
    // 16-bit field.
    target->magic = static_cast<uint16_t>(std::min<int64_t>(int64_t{target->magic} + amount, capacity));
    // A filled target ends the job: its animation changes to the full one and the giver's root is
    // released from its computer player command.
    if (target->magic >= capacity) {
        SetFullStockAnimation(*target);
        ReleaseAICommand(RootOf(striker));
    }
    CountTarget();
}

void PlayCompletionSound(const OBJECT_TYPE& type) {
    const NAME_LIST& names = type.soundLists[kCompletionSoundList];
    std::vector<uint16_t> ids;
    // Negative ids are empty entries and are left out. The list handed to the player points into
    // ids, so the vector has to live until the call returns; its count is a byte, hence the cap at
    // 255.
    for (int16_t id : names.indexes)
        if (id >= 0) ids.push_back(static_cast<uint16_t>(id));
    const SOUND_LIST list{static_cast<uint8_t>(std::min<size_t>(ids.size(), 255)), ids.data()};
    PlaySoundFromList(&list);
}

void CompleteConstruction(GAME_OBJECT& building, int32_t stages) {
    const OBJECT_TYPE& type = *building.type;
    // Both of the first two size words must be set for the share to be written; a first word of 8
    // stores 4. Otherwise populationGrown keeps its value.
    const int32_t first_size = CompletionSizeWord(type, 0);
    // The byte the statistics read of a finished building (its grown share).
    if (first_size != 0 && CompletionSizeWord(type, 1) != 0)
        building.populationGrown = static_cast<uint8_t>(first_size / 2);
    if (building.owner == LOCAL_PLAYER) {
        PlayCompletionSound(type);
        AddMinimapAlert(building.cellX, building.cellY, true);
    }
    // A one-stage building saw from the start; AddObjectSight leaves the neutral side and
    // masked owners out.
    if (stages != 1) AddObjectSight(building);
}

void ShowConstructionStage(GAME_OBJECT& building, int32_t stage) {
    const OBJECT_TYPE& type = *building.type;
    // Construction sprites are numbered downwards and construction animations upwards: with a
    // first sprite of 500 and a first animation of 40, stage 2 shows sprite 498 and animation 42.
    const int32_t sprite = FirstConstructionSprite(type) - stage;
    MapGrid* map = MapOfLayer(building.layer);
    if (map != nullptr && SpriteExists(sprite))
        PlaceSprite(*map, building.cellX, building.cellY, static_cast<uint16_t>(sprite));
    const int32_t first_animation = FirstConstructionAnimation(type);
    // A negative first animation means the type has none; the sprite change above still stands. In
    // the same way a missing sprite does not hold back the animation.
    if (first_animation >= 0) {
        building.animation = static_cast<uint16_t>(first_animation + stage);
        SetAnimation(building);
    }
}

void BuildAndRepair(int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass) {
    GAME_OBJECT* target = FindTarget(x, y, striker, kTargetAllied, pass);
    if (target == nullptr || target->type == nullptr || !IsRepairableType(*target->type)) return;
    if (target->hitPoints >= target->maxHitPoints) return;
    const OBJECT_TYPE& type = *target->type;
    Strike(*target, striker);
    const int32_t amount =
        std::max(Power() != 0 ? Power() : PowerlessBuildAmount(BuildTime(type), BuildStepCount(type)), 0);
    const int32_t maximum = target->maxHitPoints;
    if (target->builtPoints < maximum) {
        const int32_t stages = ConstructionStageCount(type);
        // With 300 points and 4 stages the step is 300 / 3 = 100 and the divisor 101: 90 points
        // are stage 0, 110 stage 1, 299 still stage 2. The added 1 keeps the last stage for the
        // finished building, and the one-stage case avoids a division by zero.
        const int32_t step = stages == 1 ? maximum : maximum / (stages - 1);
        const int32_t before = target->builtPoints / (step + 1);
        const int64_t built = int64_t{target->builtPoints} + amount;
        int32_t after = 0;
        if (built >= maximum) {
            target->builtPoints = static_cast<uint16_t>(maximum);
            // builtPoints is already at its maximum when the completion work runs. That same value
            // sends later strikes to the repair branch, so completion is not run a second time by
            // them.
            CompleteConstruction(*target, stages);
            after = stages - 1;
        } else {
            target->builtPoints = static_cast<uint16_t>(built);
            after = static_cast<int32_t>(built / (step + 1));
        }
        // The map and the animation are touched only when the strike crosses a stage limit, so
        // most small strikes change nothing but the points.
        if (after != before) ShowConstructionStage(*target, after);
    } else {
        // Only repair is charged here; strikes on an unfinished building cost nothing. The cost is
        // asked for at least one point, and a side that cannot pay leaves the hit points as they
        // were.
        COST cost;
        GetRepairCost(*target, cost, std::max(amount, 1));
        if (!CheckResources(striker, cost)) return;
        SpendResources(cost, striker);
    }
    // Building raises hit points by the same amount as builtPoints, so a building damaged while it
    // goes up is finished with fewer than its maximum and can then be repaired.
    target->hitPoints = static_cast<uint16_t>(std::min<int64_t>(int64_t{target->hitPoints} + amount, maximum));
    CountTarget();
}

int32_t MagicHealthType() {
    const OBJECT_TYPE_LINKS* links = GetGameResources().typeLinks.get();
    return links != nullptr ? links->known.magicHealth : -1;
}

void Heal(int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass) {
    GAME_OBJECT* target = FindTarget(x, y, striker, kTargetAllied, pass);
    if (target == nullptr || target->type == nullptr || !IsHealableType(*target->type)) return;
    if (target->hitPoints >= target->maxHitPoints) return;
    Strike(*target, striker);
    GAME_OBJECT& root = RootOf(striker);
    const int32_t missing = target->maxHitPoints - target->hitPoints;
    // Rounded up, so that an odd point missing is healed too: 7 missing at 2 a unit need (7 + 1) /
    // 2 = 4 units. With only 3 in stock, 3 are paid and 6 points healed. The stock is the root's
    // invisibility field.
    const int32_t needed = (missing + kHealRate - 1) / kHealRate;
    const int32_t paid = std::min<int32_t>(needed, root.invisibility);
    root.invisibility = static_cast<uint16_t>(root.invisibility - paid);
    target->hitPoints =
        static_cast<uint16_t>(std::min<int32_t>(target->hitPoints + kHealRate * paid, target->maxHitPoints));
    SpawnEffectOnTarget(*target, MagicHealthType(), kEffectHeight);
    CountTarget();
}

// A tree fire burns for the amount it started on: a burning tree worked below its first stage
// gets a new fire for what is left.
void ReplaceTreeFire(int32_t row, int32_t column, int32_t layer, int32_t amount) {
    if (OBJECT_POOL* fires = GetPool(kPoolProjectiles)) {
        for (int32_t slot = 0; slot < fires->count && slot < fires->Capacity(); ++slot) {
            GAME_OBJECT& fire = (*fires)[slot];
            if (!fire.inUse || fire.hidden || fire.effectMode != kTreeFireMode || fire.layer != layer ||
                fire.cellX != row || fire.cellY != column)
                continue;
            // The search does not stop at the first match, so every visible tree fire on the cell
            // is gone before the new one is made.
            fire.hidden = 1;
            FreeObjectSlot(fire);
        }
    }
    CreateTreeFire(row, column, layer, amount);
}

void Gather(int kind, int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass) {
    // Kinds 9 to 12 give 8, 16, 32 and 64. These codes are even, so CellTargetTest looks at the
    // landscape and leaves CellFoundObject null.
    const int32_t code = 8 << (kind - 9);
    if (!CellTargetTest(x, y, striker, code, pass)) return;
    MapGrid* map = MapOfLayer(striker.layer);
    if (map == nullptr) return;
    int32_t row = x, column = y;
    // A resource may cover several cells, but its sprite and amount are worked on at its origin.
    // The strike moves there from whichever cell it hit.
    FindObjectOrigin(*map, row, column);
    if (!map->InMap(row, column)) return;
    const uint16_t sprite = map->Cell(row, column).object_sprite;
    if (sprite == kNoSprite) return;
    const uint16_t burning = map->Cell(row, column).amount & kBurningBit;
    const int32_t left = map->Cell(row, column).amount & kAmountMask;
    const int before = ResourceStage(left, sprite);
    // The clamp keeps the take within what is left: with 2 left, a power of 5 takes 2 and leaves
    // 0, and the amount can never go negative.
    const int32_t taken = std::clamp(Power() != 0 ? Power() : PowerlessGatherAmount(striker), 0, left);
    const int32_t rest = left - taken;
    if (rest == 0) {
        RemoveLandscapeObject(*map, row, column);
        GAME_OBJECT& root = RootOf(striker);
        if (IsComputer(striker.owner) && root.aiGroup != kNoAiGroup) Services().resourceExhausted(root);
    } else {
        const int after = ResourceStage(rest, sprite);
        // Stages rise as the amount falls. A strong strike may pass several at once, going from
        // stage 0 to 2 with two links followed; when no other sprite is found, the old picture
        // stays.
        if (after > before) {
            const int32_t next = StageSprite(sprite, after - before);
            if (next >= 0 && next != sprite && next != kNoSprite)
                RestampLandscapeStage(*map, row, column, static_cast<uint16_t>(next));
            if (burning != 0 && before == 0) ReplaceTreeFire(row, column, striker.layer, rest);
        }
    }
    // The whole amount: a strong gatherer may take more than a byte holds.
    if (striker.owner != kNeutralOwner)
        striker.carriedAmount = static_cast<uint16_t>(std::min<int32_t>(striker.carriedAmount + taken, 0xFFFF));
    map->Cell(row, column).amount = static_cast<uint16_t>(burning | rest);
    CountTarget();
}

void Deliver(int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass) {
    GAME_OBJECT* store = FindTarget(x, y, striker, kTargetAllied, pass);
    // The target test lets any ally's store through; this narrows it to the striker's own side.
    if (store == nullptr || store->owner != striker.owner || store->type == nullptr || !IsStoreType(*store->type))
        return;
    Strike(*store, striker);
    GAME_OBJECT& root = RootOf(striker);
    const int32_t amount = root.carriedAmount;
    if (striker.owner < kPlayerRecordCount) {
        PLAYER_STATE& player = PLAYERS[striker.owner];
        // The kind picks the stock, and results keeps a running total beside it that spending does
        // not touch here. A load of another kind is dropped without credit.
        switch (root.carriedKind) {
            case 16: player.wood += amount; player.results[0] += amount; break;
            case 32: player.stone += amount; player.results[1] += amount; break;
            case 48: player.minerals += amount; player.results[2] += amount; break;
            default: break;
        }
    }
    root.carriedAmount = 0;
    Services().reducePendingDelivery(*store, amount);
    if (IsComputer(root.owner) && store->aiGroup != root.aiGroup) {
        // The deliverer joins the group of the store it reached. Its old command is cleared before
        // the next order is asked for, so that order starts from the new group.
        root.aiGroup = store->aiGroup;
        root.aiCommand = 0;
        Services().issueIntellectOrder(root);
    }
    CountTarget();
}

void Spell(int kind, int32_t x, int32_t y, GAME_OBJECT& striker, int32_t pass) {
    Services().spellEffect(kind, x, y, striker, pass);
}

}  // namespace

bool CellTargetTest(int32_t x, int32_t y, GAME_OBJECT& striker, int32_t code, int32_t pass) {
    // Cleared before any test, so a refused cell cannot leave the object of an earlier cell behind
    // for the strike code.
    CellFoundObject = nullptr;
    const MapGrid* map = MapOfLayer(striker.layer);
    if (map == nullptr || !map->InMap(x, y)) return false;
    const MAP_CELL& cell = map->Cell(x, y);
    GAME_OBJECT* object = nullptr;
    if (pass == kCellPassAir) {
        if ((code & 1) == 0 || cell.air_object == 0) return false;
        object = PoolObject(cell.air_object);
    } else if ((code & 1) == 0) {
        // Odd codes ask for objects, even ones for landscape. The amount word means an object
        // number on an occupied cell and a resource amount on a landscape cell, which is why the
        // flags are looked at before it is used.
        if ((cell.flags & kCellWalkable) != 0 || cell.object_sprite == kNoSprite) return false;
        return (LandscapeMask(cell.object_sprite) & code) != 0;
    } else {
        if ((cell.flags & kCellOccupied) == 0) return false;
        object = PoolObject(cell.amount);
    }
    if (object == nullptr) return false;
    // Each striker reaches an object once a tick; a carried object is out of reach.
    if (object->hitLinks[1] == &striker || object->parent != nullptr) return false;
    bool valid = false;
    // A corpse is a hidden object and is accepted whoever owns it; every other code refuses hidden
    // ones. An enemy thus passes codes 1 and 5 and fails 3, and an odd code outside the four
    // constants matches nothing.
    if (code == kTargetCorpse)
        valid = object->hidden != 0;
    else if (object->hidden != 0)
        valid = false;
    else if (code == kTargetAny)
        valid = true;
    else
        valid = Allied(striker.owner, object->owner) ? code == kTargetAllied : code == kTargetHostile;
    if (valid) CellFoundObject = object;
    return valid;
}

// Whole-number division throughout: a build time of 120 in 4 steps gives 120 / 2 / 4 = 15, and a
// time of 9 gives 4 / 4 = 1.
int32_t PowerlessBuildAmount(int32_t build_time, int32_t steps) { return build_time / 2 / std::max(steps, 1); }

int32_t PowerlessGatherAmount(const GAME_OBJECT& gatherer) {
    const bool karvon = gatherer.type != nullptr && gatherer.type->side == 2;
    // In whole numbers this is 3 for side 2 and 2 for the others; a gatherer without a type counts
    // among the others.
    return karvon ? 15 / 4 : 8 / 4;
}

CELL_EFFECT_SERVICES& GetCellEffectServices() {
    static CELL_EFFECT_SERVICES services;
    return services;
}
void ResetCellEffectServices() { GetCellEffectServices() = CELL_EFFECT_SERVICES{}; }

void InstallCellEffects() {
    // The whole table is emptied first, so entries given no handler below are known to be null
    // even when this runs again.
    for (CellScanHandler& handler : CellScanHandlers) handler = nullptr;
    CellScanHandlers[0] = [](int32_t x, int32_t y, GAME_OBJECT& o, int32_t pass) { NormalBlow(x, y, o, pass, false); };
    CellScanHandlers[1] = [](int32_t x, int32_t y, GAME_OBJECT& o, int32_t pass) { NormalBlow(x, y, o, pass, true); };
    CellScanHandlers[2] = GiveMagic;
    CellScanHandlers[3] = BuildAndRepair;
    CellScanHandlers[4] = Heal;
    for (int kind = 9; kind <= 12; ++kind)
        CellScanHandlers[kind] = [kind](int32_t x, int32_t y, GAME_OBJECT& o, int32_t pass) { Gather(kind, x, y, o, pass); };
    CellScanHandlers[13] = Deliver;
    for (int kind : {5, 14, 15, 16, 17, 18, 19, 20, 21})
        CellScanHandlers[kind] = [kind](int32_t x, int32_t y, GAME_OBJECT& o, int32_t pass) { Spell(kind, x, y, o, pass); };
}
