#pragma once
// What the law actions ask of the simulation, the view and the computer players, which sit
// above the mission code. The session fills LawServices at start-up; until then every answer is
// an empty game (no players, no objects, no map, sound off) and every change does nothing, so
// the laws run without those layers. Objects are slots of the first object pool; players 0-7.
#include <cstdint>
#include <vector>

#include "data/queued_command.h"
#include "engine/base/byte_io.h"
#include "engine/text/string.h"

constexpr int kLawPlayers = 8;

struct LAW_CELL {
    int32_t row = 0;
    int32_t column = 0;
};

class LawServices {
public:
    virtual ~LawServices() = default;

    // ---- players (the session) ----
    // A player set of the operands: 8 the players still in the game, 9 player 0's enemies,
    // 10 its allies. Fills up to kLawPlayers entries and answers how many.
    virtual int32_t GetPlayerSet(int32_t set, int32_t players[kLawPlayers]) const;
    // 0 playing, 1 defeated, 2 won.
    virtual int32_t GetPlayerState(int player) const;
    virtual void SetPlayerState(int player, int32_t state);
    virtual bool HasJointVictory(int player) const;
    // Whether the player counts the other one as its ally.
    virtual bool CountsAsAlly(int player, int other) const;
    virtual int32_t GetKilledEnemies(int player) const;
    // Every live commandable object of the player goes idle.
    virtual void StopPlayerObjects(int player);
    virtual void CheckTeamDefeat();
    virtual void RevealMap(int player);
    // The player's vision-sharing byte towards another player.
    virtual void SetVisionSharing(int player, int toward, uint8_t value);
    virtual bool HasBuildingFlag(int player) const;
    virtual void ClearBuildingFlag(int player);
    // Whether the player owns a building that is alive and not dying (with exclude_special,
    // also not of a special type).
    virtual bool OwnsLiveBuilding(int player, bool exclude_special) const;
    // The simulation frames that do not advance the game.
    virtual void SetPauseFrames(int32_t frames);

    // ---- objects ----
    virtual int32_t GetObjectOwner(int32_t object) const;  // -1 for a free slot
    virtual bool IsUnit(int32_t object) const;
    // The running command (top of the queue, else the idle order 3).
    virtual int32_t GetCommandCode(int32_t object) const;
    // Not from the command stream; the command carries the player byte.
    virtual void IssueCommand(int32_t object, const QUEUED_COMMAND& command, int32_t mode);
    // Starts the object's dying and makes its remains.
    virtual void KillObject(int32_t object);
    virtual void ChangeOwner(int32_t object, int player);
    // Every object of the player loses its computer-player assignment.
    virtual void ReleaseIntellectAssignments(int player);
    // Makes an object of the type for the player at the cell of the map: a research as made by
    // production, anything else finished, with the placement test ignoring the seen area. A
    // made object is counted in its owner's statistics and, unless a research, updated once.
    // The pool slot, -1 when nothing was made there.
    virtual int32_t CreateLawObject(int32_t type, int32_t row, int32_t column, int player, int32_t map);

    // ---- maps ----
    // The map cache's current map, -1 for none.
    virtual int32_t GetCurrentMap() const;
    virtual bool GetMapSize(int32_t map, int32_t& rows, int32_t& columns) const;
    // The cell under a map point.
    virtual LAW_CELL PickCell(int32_t map, int32_t x, int32_t y) const;
    // The cells of ring `ring` around a cell that lie on the map, in the area scan's order.
    virtual void CollectRingCells(int32_t map, LAW_CELL centre, int32_t ring, std::vector<LAW_CELL>& out) const;
    // The file the current map was read from.
    virtual String GetCurrentMapPath() const;

    // ---- the view ----
    virtual String GetChatInput() const;
    virtual void SetChatInput(const String& text);
    virtual void SendChatText();
    virtual void SetCounterCaption(const String& text);
    virtual void SetCounterLine(bool on);
    virtual uint8_t GetControlLock() const;
    virtual void SetControlLock(uint8_t locked);
    virtual void SetScreenLock(bool locked);
    // The view switches to the current map and its fog is reset.
    virtual void ShowCurrentMap();
    virtual void SetScrollTarget(int32_t x, int32_t y);
    // The local player's selection.
    virtual void ClearSelection();
    virtual void AddToSelection(int32_t object);
    virtual void RemoveFromSelection(int32_t object);
    virtual bool IsSelected(int32_t object) const;

    // ---- sound ----
    virtual bool IsSoundOn() const;
    // Looked up, else loaded; -1 when missing.
    virtual int32_t LoadSample(const String& name);
    // Once, not placed at an object.
    virtual void PlaySample(int32_t sample);

    // ---- computer players ----
    virtual bool HasIntellect(int player) const;
    // Sets its switched-off flag and deletes it; the player has none afterwards.
    virtual void SwitchOffIntellect(int player);
    virtual void DeleteIntellect(int player);
    virtual void CreateIntellect(int player);
    virtual void SetAttackOrder(int attacker, int target);
    virtual void ForbidStorehouses(int player);
    virtual void ForbidBarracks(int player);
    // An attack command of the player's computer player in its first free command slot from 4
    // to 99, aimed at the cell, with the objects handed to it. False when no slot is free.
    virtual bool StartIntellectAttack(int player, LAW_CELL target, const std::vector<int32_t>& objects);

    // ---- saved games ----
    // An object reference: pool and slot, or -1 for none. Reading answers the slot (-1 none)
    // and fails the reader on a reference the laws cannot hold.
    virtual void WriteObjectRef(kl::ByteWriter& out, int32_t object) const;
    virtual int32_t ReadObjectRef(kl::ByteReader& in) const;
};

// Null puts the empty game back.
void SetLawServices(LawServices* services);
LawServices& GetLawServices();
