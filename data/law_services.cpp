/*
 * Supplies the neutral base behaviour of LawServices and the one process-wide pointer through
 * which the laws reach the game. GetLawServices hands out the installed object, or a shared base
 * instance while none is installed, so callers need no null test. A derived class overrides what
 * it can answer and inherits the rest. The object reference pair is the exception to the
 * do-nothing defaults: it does real stream work, and its two halves must agree on the layout.
 */
#include "data/law_services.h"

namespace {

// Borrowed, not owned: nothing here deletes it, so the installed object must outlive its use or be
// replaced first.
LawServices* current_services = nullptr;

LawServices& EmptyServices() {
    static LawServices services;
    return services;
}

}  // namespace

// The array stays unwritten, so a caller may read only as many entries as the returned count.
int32_t LawServices::GetPlayerSet(int32_t, int32_t[kLawPlayers]) const { return 0; }
int32_t LawServices::GetPlayerState(int) const { return 0; }
void LawServices::SetPlayerState(int, int32_t) {}
bool LawServices::HasJointVictory(int) const { return false; }
bool LawServices::CountsAsAlly(int, int) const { return false; }
int32_t LawServices::GetKilledEnemies(int) const { return 0; }
void LawServices::StopPlayerObjects(int) {}
void LawServices::CheckTeamDefeat() {}
void LawServices::RevealMap(int) {}
void LawServices::SetVisionSharing(int, int, uint8_t) {}
bool LawServices::HasBuildingFlag(int) const { return false; }
void LawServices::ClearBuildingFlag(int) {}
bool LawServices::OwnsLiveBuilding(int, bool) const { return false; }
void LawServices::SetPauseFrames(int32_t) {}

int32_t LawServices::GetObjectOwner(int32_t) const { return -1; }
bool LawServices::IsUnit(int32_t) const { return false; }
int32_t LawServices::GetCommandCode(int32_t) const { return DefaultCommand.code; }
void LawServices::IssueCommand(int32_t, const QUEUED_COMMAND&, int32_t) {}
void LawServices::KillObject(int32_t) {}
void LawServices::ChangeOwner(int32_t, int) {}
void LawServices::ReleaseIntellectAssignments(int) {}
int32_t LawServices::CreateLawObject(int32_t, int32_t, int32_t, int, int32_t) { return -1; }

int32_t LawServices::GetCurrentMap() const { return -1; }
bool LawServices::GetMapSize(int32_t, int32_t& rows, int32_t& columns) const {
    // Both outputs are set even on failure, so a caller's loop over rows and columns runs zero
    // times.
    rows = columns = 0;
    return false;
}
LAW_CELL LawServices::PickCell(int32_t, int32_t, int32_t) const { return {}; }
// Clearing matters when a caller reuses one vector for several rings: cells of the previous ring
// would otherwise remain.
void LawServices::CollectRingCells(int32_t, LAW_CELL, int32_t, std::vector<LAW_CELL>& out) const { out.clear(); }
String LawServices::GetCurrentMapPath() const { return String(); }

String LawServices::GetChatInput() const { return String(); }
void LawServices::SetChatInput(const String&) {}
void LawServices::SendChatText() {}
void LawServices::SetCounterCaption(const String&) {}
void LawServices::SetCounterLine(bool) {}
uint8_t LawServices::GetControlLock() const { return 0; }
void LawServices::SetControlLock(uint8_t) {}
void LawServices::SetScreenLock(bool) {}
void LawServices::ShowCurrentMap() {}
void LawServices::SetScrollTarget(int32_t, int32_t) {}
void LawServices::ClearSelection() {}
void LawServices::AddToSelection(int32_t) {}
void LawServices::RemoveFromSelection(int32_t) {}
bool LawServices::IsSelected(int32_t) const { return false; }

bool LawServices::IsSoundOn() const { return false; }
int32_t LawServices::LoadSample(const String&) { return -1; }
void LawServices::PlaySample(int32_t) {}

bool LawServices::HasIntellect(int) const { return false; }
void LawServices::SwitchOffIntellect(int) {}
void LawServices::DeleteIntellect(int) {}
void LawServices::CreateIntellect(int) {}
void LawServices::SetAttackOrder(int, int) {}
void LawServices::ForbidStorehouses(int) {}
void LawServices::ForbidBarracks(int) {}
bool LawServices::StartIntellectAttack(int, LAW_CELL, const std::vector<int32_t>&) { return false; }

// Units and buildings live in the first pool, the only one the laws refer to.
void LawServices::WriteObjectRef(kl::ByteWriter& out, int32_t object) const {
    // The length varies: slot 7 is written as 0, 7, but no object as a single -1.
    if (object < 0) {
        out.I32(-1);
        return;
    }
    out.I32(0);
    out.I32(object);
}

int32_t LawServices::ReadObjectRef(kl::ByteReader& in) const {
    const int32_t pool = in.I32();
    // Stops before the slot because none was written after -1; reading on would swallow the next
    // field. A failed read also gives -1, so only in.ok() tells the two apart.
    if (!in.ok() || pool == -1) return -1;
    const int32_t slot = in.I32();
    if (!in.ok() || pool != 0 || slot < 0) {
        in.Fail();
        return -1;
    }
    return slot;
}

void SetLawServices(LawServices* services) { current_services = services; }
// Chosen afresh on every call; a reference kept across SetLawServices still points to the earlier
// object.
LawServices& GetLawServices() { return current_services ? *current_services : EmptyServices(); }
