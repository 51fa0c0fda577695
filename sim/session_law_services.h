#pragma once
// The laws' view of the running session: the object calls answered from the object pools and
// the command queue. The calls with no simulation behind them yet keep the base class's empty
// answers.
#include "data/law_services.h"

class SessionLawServices : public LawServices {
public:
    int32_t GetPlayerState(int player) const override;
    bool CountsAsAlly(int player, int other) const override;
    void StopPlayerObjects(int player) override;
    void CheckTeamDefeat() override;
    void SetPauseFrames(int32_t frames) override;
    // The view and order switches and the counter text a saved game keeps.
    void SetCounterCaption(const String& text) override;
    void SetCounterLine(bool on) override;
    uint8_t GetControlLock() const override;
    void SetControlLock(uint8_t locked) override;
    void SetScreenLock(bool locked) override;
    void SetScrollTarget(int32_t x, int32_t y) override;

    int32_t GetObjectOwner(int32_t object) const override;
    bool IsUnit(int32_t object) const override;
    int32_t GetCommandCode(int32_t object) const override;
    // An order of a player (origin 2) in the given queue mode.
    void IssueCommand(int32_t object, const QUEUED_COMMAND& command, int32_t mode) override;
    void KillObject(int32_t object) override;
    void ReleaseIntellectAssignments(int player) override;

    // The computer players in PLAYER_AI, made through the session's provider.
    bool HasIntellect(int player) const override;
    void SwitchOffIntellect(int player) override;
    void DeleteIntellect(int player) override;
    void CreateIntellect(int player) override;
    void SetAttackOrder(int attacker, int target) override;
    void ForbidStorehouses(int player) override;
    void ForbidBarracks(int player) override;
};

// The session start puts these in for the laws; its end takes them out again (only when they
// are still the ones in place).
void InstallSessionLawServices();
void RemoveSessionLawServices();
