#include "sim/session_law_services.h"

#include <algorithm>

#include "data/object_type.h"
#include "sim/command_queue.h"
#include "sim/game_step.h"
#include "sim/object_passes.h"
#include "sim/object_pool.h"
#include "sim/player_state.h"
#include "sim/saved_game.h"
#include "sim/session.h"
#include "sim/session_interfaces.h"

namespace {

// The object of a slot of the first pool that the laws may refer to: one in use.
GAME_OBJECT* LawObject(int32_t slot) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || slot < 0 || slot >= std::clamp(pool->count, 0, pool->capacity)) return nullptr;
    GAME_OBJECT& object = (*pool)[slot];
    return object.inUse ? &object : nullptr;
}

bool ValidPlayer(int player) { return player >= 0 && player < kPlayerCount; }

SessionLawServices& SessionServices() {
    static SessionLawServices services;
    return services;
}

}  // namespace

int32_t SessionLawServices::GetPlayerState(int player) const {
    return ValidPlayer(player) ? PLAYERS[player].state : LawServices::GetPlayerState(player);
}

bool SessionLawServices::CountsAsAlly(int player, int other) const {
    if (!ValidPlayer(player) || other < 0 || other >= kPlayerRecordCount) return false;
    return PLAYERS[player].allied[other] != 0;
}

void SessionLawServices::StopPlayerObjects(int player) {
    if (OBJECT_POOL* pool = GetPool(kPoolMain); pool != nullptr && ValidPlayer(player))
        ::StopPlayerObjects(*pool, player);
}

void SessionLawServices::CheckTeamDefeat() {
    if (OBJECT_POOL* pool = GetPool(kPoolMain)) ::CheckTeamDefeat(*pool);
}

void SessionLawServices::SetPauseFrames(int32_t frames) { LAW_PAUSE_FRAMES = std::max(0, frames); }

void SessionLawServices::SetCounterCaption(const String& text) { LAW_TEXT = text; }
void SessionLawServices::SetCounterLine(bool on) { LAW_TEXT_SHOWN = on ? 1 : 0; }
uint8_t SessionLawServices::GetControlLock() const { return ORDERS_LOCKED; }
void SessionLawServices::SetControlLock(uint8_t locked) { ORDERS_LOCKED = locked; }
void SessionLawServices::SetScreenLock(bool locked) { VIEW_LOCKED = locked ? 1 : 0; }
void SessionLawServices::SetScrollTarget(int32_t x, int32_t y) { VIEW_REQUEST = {x, y}; }

int32_t SessionLawServices::GetObjectOwner(int32_t object) const {
    const GAME_OBJECT* o = LawObject(object);
    return o != nullptr ? o->owner : -1;
}

bool SessionLawServices::IsUnit(int32_t object) const {
    const GAME_OBJECT* o = LawObject(object);
    return o != nullptr && o->type != nullptr && o->type->kind == kObjectUnit;
}

int32_t SessionLawServices::GetCommandCode(int32_t object) const {
    const GAME_OBJECT* o = LawObject(object);
    return o != nullptr ? o->GetCurrentCommand().code : DefaultCommand.code;
}

void SessionLawServices::IssueCommand(int32_t object, const QUEUED_COMMAND& command, int32_t mode) {
    GAME_OBJECT* o = LawObject(object);
    if (o == nullptr) return;
    QUEUED_COMMAND order = command;  // completed in place by the queue
    ::IssueCommand(mode, kOriginPlayer, *o, order, command.abilityItem);
}

void SessionLawServices::KillObject(int32_t object) {
    // A dying object is not killed twice.
    if (GAME_OBJECT* o = LawObject(object); o != nullptr && o->dyingTicks == 0) ::KillObject(*o);
}

void SessionLawServices::ReleaseIntellectAssignments(int player) {
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || !ValidPlayer(player)) return;
    for (int32_t slot = 0; slot < std::clamp(pool->count, 0, pool->capacity); ++slot) {
        GAME_OBJECT& object = (*pool)[slot];
        if (!object.inUse || object.owner != player) continue;
        object.aiBase = 0xFFFF;
        object.aiCommand = -1;
    }
}

bool SessionLawServices::HasIntellect(int player) const { return ValidPlayer(player) && PLAYER_AI[player] != nullptr; }

void SessionLawServices::SwitchOffIntellect(int player) {
    if (!HasIntellect(player)) return;
    PLAYER_AI[player]->SwitchOff();
    PLAYER_AI[player].reset();
}

void SessionLawServices::DeleteIntellect(int player) {
    if (ValidPlayer(player)) PLAYER_AI[player].reset();
}

void SessionLawServices::CreateIntellect(int player) {
    if (ValidPlayer(player) && !PLAYER_AI[player]) PLAYER_AI[player] = GetComputerPlayers().Create(player);
}

void SessionLawServices::SetAttackOrder(int attacker, int target) {
    if (HasIntellect(attacker)) PLAYER_AI[attacker]->SetForcedTarget(target);
}

void SessionLawServices::ForbidStorehouses(int player) {
    if (HasIntellect(player)) PLAYER_AI[player]->ForbidStores();
}

void SessionLawServices::ForbidBarracks(int player) {
    if (HasIntellect(player)) PLAYER_AI[player]->ForbidBarracks();
}

void InstallSessionLawServices() { SetLawServices(&SessionServices()); }

void RemoveSessionLawServices() {
    if (&GetLawServices() == &SessionServices()) SetLawServices(nullptr);
}
