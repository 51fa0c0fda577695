#pragma once
// The laws' view of the running session: players from the nine player records and the
// diplomacy lists, objects from the first pool, maps from the map cache, the local player's
// selection and chat line, the sound manager and the computer players in PLAYER_AI. Saved-game
// references keep the base class's pool-0 form.
#include "data/law_services.h"

class SessionLawServices : public LawServices {
public:
    // 8: ACTIVE_PLAYER_LIST, 9: ENEMY_LIST[0], 10: ALLY_LIST[0], as the last tick built them.
    int32_t GetPlayerSet(int32_t set, int32_t players[kLawPlayers]) const override;
    int32_t GetPlayerState(int player) const override;
    void SetPlayerState(int player, int32_t state) override;
    bool HasJointVictory(int player) const override;
    bool CountsAsAlly(int player, int other) const override;
    // The units and buildings the player has destroyed.
    int32_t GetKilledEnemies(int player) const override;
    void StopPlayerObjects(int player) override;
    void CheckTeamDefeat() override;
    // The player's sight is added to the local display.
    void RevealMap(int player) override;
    void SetVisionSharing(int player, int toward, uint8_t value) override;
    bool HasBuildingFlag(int player) const override;
    void ClearBuildingFlag(int player) override;
    bool OwnsLiveBuilding(int player, bool exclude_special) const override;
    void SetPauseFrames(int32_t frames) override;

    int32_t GetObjectOwner(int32_t object) const override;
    bool IsUnit(int32_t object) const override;
    int32_t GetCommandCode(int32_t object) const override;
    // An order of a player (origin 2) in the given queue mode, with a player's hold and follow
    // rules: a unit holding its position or following another lets go.
    void IssueCommand(int32_t object, const QUEUED_COMMAND& command, int32_t mode) override;
    // The object's death as a hit's: its remains, its refunds, then the dead mark.
    void KillObject(int32_t object) override;
    // Refused, with a line, for a player who is not in the game (absent or beyond 0-7).
    void ChangeOwner(int32_t object, int player) override;
    void ReleaseIntellectAssignments(int player) override;
    // Refused as the placement test refuses (off the map, blocked, units in the way), and for
    // a type the database does not have (with a line).
    int32_t CreateLawObject(int32_t type, int32_t row, int32_t column, int player, int32_t map) override;

    int32_t GetCurrentMap() const override;
    bool GetMapSize(int32_t map, int32_t& rows, int32_t& columns) const override;
    LAW_CELL PickCell(int32_t map, int32_t x, int32_t y) const override;
    void CollectRingCells(int32_t map, LAW_CELL centre, int32_t ring, std::vector<LAW_CELL>& out) const override;
    // The session file, named from the data folder when it lies there.
    String GetCurrentMapPath() const override;

    String GetChatInput() const override;
    void SetChatInput(const String& text) override;
    // As the local player's chat line sends it: through the command stream, so a session that
    // records nothing sends nothing.
    void SendChatText() override;
    // The view and order switches and the counter text a saved game keeps.
    void SetCounterCaption(const String& text) override;
    void SetCounterLine(bool on) override;
    uint8_t GetControlLock() const override;
    void SetControlLock(uint8_t locked) override;
    void SetScreenLock(bool locked) override;
    void ShowCurrentMap() override;
    void SetScrollTarget(int32_t x, int32_t y) override;
    // The local player's SELECTION.
    void ClearSelection() override;
    void AddToSelection(int32_t object) override;
    void RemoveFromSelection(int32_t object) override;
    bool IsSelected(int32_t object) const override;

    bool IsSoundOn() const override;
    int32_t LoadSample(const String& name) override;
    void PlaySample(int32_t sample) override;

    // The computer players in PLAYER_AI, made through the session's provider.
    bool HasIntellect(int player) const override;
    void SwitchOffIntellect(int player) override;
    void DeleteIntellect(int player) override;
    void CreateIntellect(int player) override;
    void SetAttackOrder(int attacker, int target) override;
    void ForbidStorehouses(int player) override;
    void ForbidBarracks(int player) override;
    bool StartIntellectAttack(int player, LAW_CELL target, const std::vector<int32_t>& objects) override;
};

// The session start puts these and the session's trigger game in for the laws; its end takes
// them out again (only when they are still the ones in place).
void InstallSessionLawServices();
void RemoveSessionLawServices();
