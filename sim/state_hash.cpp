#include "sim/state_hash.h"

#include <bit>
#include <cstring>

#include "engine/base/byte_io.h"
#include "engine/base/random.h"
#include "data/object_type.h"
#include "map/map_grid.h"
#include "sim/object_persistence.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"

namespace {

// FNV-1a over the bytes, fed value by value in little-endian order whatever the machine.
class Hasher {
public:
    void Byte(uint8_t b) { h_ = (h_ ^ b) * 0x100000001B3ull; }
    void U16(uint16_t v) {
        Byte(static_cast<uint8_t>(v));
        Byte(static_cast<uint8_t>(v >> 8));
    }
    void U32(uint32_t v) {
        for (int i = 0; i < 4; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void I32(int32_t v) { U32(static_cast<uint32_t>(v)); }
    void U64(uint64_t v) {
        for (int i = 0; i < 8; ++i) Byte(static_cast<uint8_t>(v >> (8 * i)));
    }
    void F64(double v) { U64(std::bit_cast<uint64_t>(v)); }
    void Text(const String& s) {
        I32(s.Length());
        for (char c : s.view()) Byte(static_cast<uint8_t>(c));
    }
    template <typename T, size_t N>
    void Bytes(const std::array<T, N>& a) {
        for (T v : a) U32(static_cast<uint32_t>(v));
    }
    // An object link as pool and slot, 0xFF 0xFFFF for none. As a save stores links, one to a
    // slot at or above its pool's used count or outside the pools is none.
    void Ref(const void* object) {
        for (int id = 0; object != nullptr && id < kPoolCount; ++id) {
            const OBJECT_POOL* pool = OBJECT_POOLS[id].get();
            if (pool == nullptr) continue;
            const int32_t slot = pool->SlotOf(static_cast<const GAME_OBJECT*>(object));
            if (slot < 0) continue;
            if (slot >= pool->count) break;
            Byte(static_cast<uint8_t>(id));
            U16(static_cast<uint16_t>(slot));
            return;
        }
        Byte(0xFF);
        U16(0xFFFF);
    }
    uint64_t value() const { return h_; }

private:
    uint64_t h_ = 0xCBF29CE484222325ull;
};

void HashCommand(Hasher& h, const QUEUED_COMMAND& c) {
    h.I32(c.code);
    h.U16(c.type_index);
    h.I32(c.x);
    h.I32(c.y);
    h.Ref(c.target);
    h.I32(c.origin);
    h.Byte(c.abilityItem);
}

// The state of the command driver, the actions, movement, economy and spells; links as pool
// and slot, pointers into the type tables left out (they follow from the type and the indexes).
void HashObjectState(Hasher& h, const GAME_OBJECT& o) {
    h.U16(o.hitPointDrift);
    h.U16(o.magicCountdown);
    h.Byte(o.populationGrown);
    h.U16(o.growthCountdown);
    h.Byte(o.populationShare);
    h.Byte(o.hitKind);
    h.Byte(o.stateByte15);
    h.U16(o.invisibilityCountdown);
    h.Byte(o.invisibleMode);
    h.Byte(o.transparency);
    h.Byte(o.transparencyCountdown);
    h.Byte(o.revealCountdown);
    h.Byte(o.shownTo);
    h.U16(o.groups);
    h.Byte(o.removed);
    h.Byte(o.deathCountdown);
    h.I32(o.rallyX);
    h.I32(o.rallyY);
    h.U16(o.carriedAmount);
    h.Byte(o.carriedKind);
    h.U16(o.patrolAX);
    h.U16(o.patrolAY);
    h.U16(o.patrolBX);
    h.U16(o.patrolBY);
    h.Byte(o.speedPatternPosition);
    h.Byte(o.runNow);
    h.I32(o.moveFramesDone);
    h.I32(o.runFramesLeft);
    h.I32(o.moveFramesLeft);
    h.Byte(o.moveSwitchFrame);
    h.I32(o.scriptPosition);
    h.U16(o.frameWait);
    h.U16(o.stateWord51);
    h.U16(o.lastWait);
    h.U16(o.sprite);
    h.U16(o.sound);
    h.U16(o.runLoop);
    h.Byte(o.endMode);
    h.Byte(o.nextAnimation);
    h.U16(o.repeatsDone);
    h.U16(o.turnSavedAnimation);
    h.I32(o.cellWordA);
    h.I32(o.cellWordB);
    h.U16(o.height);
    h.U16(o.cruiseHeight);
    h.U16(o.idleHeightOffset);
    h.U16(o.settledHeight);
    h.Byte(o.landingState);
    h.U16(o.idleCountdown);
    h.U16(static_cast<uint16_t>(o.verticalOffset));
    h.Byte(o.placementByte);
    for (int32_t w : o.placementWords) h.I32(w);
    h.I32(o.commandValue);
    h.I32(o.actionCount);
    h.I32(o.actionStep);
    h.Byte(o.commandCodeByte);
    h.I32(o.commandCode);
    h.I32(o.previousCommandCode);
    h.I32(o.turnIdleState);
    h.U16(o.effectValue);
    h.Byte(o.targetChecksOn);
    h.I32(o.blockingObject);
    for (int32_t w : o.stateWords79) h.I32(w);
    h.Byte(o.alarmDelay);
    h.Byte(o.stateByte106);
    h.Byte(o.queueChanged);
    h.Byte(o.resourceWait);
    h.Byte(o.passengerRelease);
    h.Byte(o.hasOrders);
    h.Byte(o.useWindUp);
    h.Byte(o.useRepeat);
    h.Byte(o.holdsPosition);
    h.U16(o.pendingType);
    h.U16(o.hitState131);
    h.U16(o.sightingCountdown);
    h.F64(o.stateValue133);
    h.F64(o.stateValue134);
    h.U16(o.waitTicks);
    h.U16(o.stuckTicks);
    h.Byte(o.driverState);
    h.Byte(o.neutralPairMark);
    h.I32(o.toolSlot);
    // The use records as a save holds them.
    h.I32(StoredUsePlace(o, o.useRecord));
    h.I32(StoredUsePlace(o, o.pendingTool));
    h.I32(StoredUsePlace(o, o.lastUseRecord));
    h.U16(o.savedAnimation);
    h.Byte(o.weaponSwap);
    h.Byte(o.actionStarted);
    h.Byte(o.stateByte148);
    h.Byte(o.fireCounters[0]);
    h.Byte(o.fireCounters[1]);
    h.Byte(o.aiPointFlag);
    h.Byte(o.stateByte160);
    h.Byte(o.transportTicks);
    h.U16(o.autoSpellState);
    h.U16(o.madnessTicks);
    h.Byte(o.falling);
    h.Ref(o.allySpell);
    h.Ref(o.enemySpell);
    h.Ref(o.aiGuard);
    h.Byte(o.stateByte169);
    h.Byte(o.settleFlags[0]);
    h.Byte(o.settleFlags[1]);
    h.Byte(o.queueRefunded);
    h.Byte(o.hitFlash);
    h.Byte(o.invulnerable);
    h.Byte(o.noFlight);
    h.U16(o.hitState170);
    h.Byte(o.carrierState[0]);
    h.Byte(o.carrierState[1]);
    for (int32_t w : o.stateWords173) h.I32(w);
    h.Ref(o.partner);
    h.Byte(o.parentSlotNumber);
    h.Ref(o.hitLinks[0]);
    h.Ref(o.hitLinks[1]);
    h.Ref(o.attacker);
    h.Ref(o.lastHostile);
    h.U16(static_cast<uint16_t>(o.aiCommand));
    h.Byte(o.buildingFogState);
    h.Byte(o.effectMode);
    // The sight on the fog grid decides what its removal takes.
    h.Byte(o.sight.applied);
    h.Byte(o.sight.owner);
    h.Byte(o.sight.layer);
    h.Byte(o.sight.detects);
    h.I32(o.sight.halfRow);
    h.I32(o.sight.halfColumn);
}

// What the simulation decides; the screen position, the local visibility, pointers into type
// tables and the selection are the local view's or follow from the fields hashed.
void HashObject(Hasher& h, const GAME_OBJECT& o) {
    h.Byte(o.inUse);
    h.Byte(o.keepSlot);
    h.Byte(o.undoHold);  // a held slot is not handed out again
    // What a freed slot kept of its object plays no more: it hashes as an empty slot.
    if (!o.inUse) return;
    h.Byte(o.dyingTicks);
    h.U16(o.typeIndex);
    h.I32(o.creationTick);
    h.Byte(o.owner);
    h.Byte(o.layer);
    h.U16(o.hitPoints);
    h.U16(o.maxHitPoints);
    h.U16(o.builtPoints);
    h.U16(o.strength);
    h.U16(o.defence);
    h.U16(o.magic);
    h.U16(o.invisibility);
    h.Byte(o.heroBytes[0]);
    h.Byte(o.heroBytes[1]);
    h.Text(o.name);
    h.Byte(o.hidden);
    h.U16(static_cast<uint16_t>(o.cellX));
    h.U16(static_cast<uint16_t>(o.cellY));
    h.U16(static_cast<uint16_t>(o.pixelX));
    h.U16(static_cast<uint16_t>(o.pixelY));
    h.U16(o.animation);
    h.I32(o.direction);
    h.Byte(o.mirrored);
    h.Byte(o.nextMirrored);
    h.Byte(o.turnState);
    h.U16(o.reservedCellX);
    h.U16(o.reservedCellY);
    const int32_t queued = o.queue ? (o.queueCount < 0 ? 0 : o.queueCount > kObjectQueueCapacity ? kObjectQueueCapacity : o.queueCount) : 0;
    h.I32(queued);
    for (int32_t i = 0; i < queued; ++i) HashCommand(h, o.queue[i]);
    HashCommand(h, o.command);
    h.I32(o.retargetHandler);
    h.I32(o.checkHandler);
    h.I32(o.tickHandler);
    h.U16(o.storeX);
    h.U16(o.storeY);
    h.Ref(o.storeObject);
    h.Ref(o.parent);
    h.Ref(o.root);
    h.I32(o.childOrder);
    h.Byte(o.childCount);
    h.Byte(o.carriedLoad);
    h.U16(o.parentTypeIndex);
    h.Ref(StoredSourceObject(o));
    h.U16(o.aiBase);
    h.U16(o.aiGroup);
    h.Ref(o.layerTarget);
    h.I32(o.attackTarget);
    h.I32(o.spellTarget);
    h.I32(o.flightX);
    h.I32(o.flightY);
    h.F64(o.flightDX);
    h.F64(o.flightDY);
    h.U16(o.speedX);
    h.U16(o.speedY);
    h.Byte(o.scatterX);
    h.Byte(o.scatterY);
    h.Byte(o.flightStep);
    h.Byte(o.trajectoryFlags);
    h.U16(o.impactHeight);
    HashObjectState(h, o);
}

void HashPool(Hasher& h, const OBJECT_POOL* pool) {
    if (pool == nullptr) {
        h.I32(-1);
        return;
    }
    const int32_t count = pool->count < pool->capacity ? pool->count : pool->capacity;
    h.I32(count);
    // The list decides the slots of the next objects.
    const FREE_INDEX_LIST& free = pool->freeCurrent;
    h.I32(free.readPosition);
    h.I32(free.count);
    for (int32_t i = 0; i < free.count && i < kFreeIndexEntries; ++i) h.U16(free.index[i]);
    for (int32_t slot = 0; slot < count; ++slot) HashObject(h, pool->items[slot]);
}

// The records' game state: their saved bytes without the packet flags, remote marks, the shown
// view, chat recipients and the display-format colour, which differ between the machines of
// one game. Every record hashes as many research bytes as the longest record holds, the missing
// ones as 0, as a save writes them (the neutral side holds none until a load gives it one a type).
void HashPlayer(Hasher& h, const PLAYER_STATE& p, int32_t type_count) {
    kl::ByteWriter out;
    const PLAYER_FILE_SHAPE shape{.layerCount = LoadedMapCount, .typeCount = type_count};
    kl::WritePlayerStateForHash(out, p, shape);
    for (uint8_t b : out.bytes()) h.Byte(b);
    h.Byte(p.revealed);
}

}  // namespace

uint64_t SimStateHash(const SIM_HASH_COUNTERS& counters) {
    Hasher h;
    h.U32(counters.gameTick);
    h.U32(counters.turnCounter);
    h.U32(RANDOM_STATE);
    h.U32(RANDOM_DRAW_SUM);
    int32_t type_count = 0;
    for (const PLAYER_STATE& p : PLAYERS)
        if (p.research && p.researchCount > type_count) type_count = p.researchCount;
    for (const PLAYER_STATE& p : PLAYERS) HashPlayer(h, p, type_count);
    for (int id : {kPoolMain, kPoolProjectiles, kPoolPassive, kPoolResearch}) HashPool(h, OBJECT_POOLS[id].get());
    return h.value();
}
