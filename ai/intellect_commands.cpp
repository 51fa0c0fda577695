/*
 * Turns a type id and a slot into a command object of the matching class, and gives the staged
 * kinds their common answer to an offered unit.
 */
#include "ai/intellect_commands.h"

namespace kl::ai {

// Taking a unit into a staged command needs its capacity rule; until the stages decide, an
// offered unit is refused and offering goes on.
int32_t IntellectCommandComplex::AcceptUnit(GAME_OBJECT& unit) {
    (void)unit;
    // Zero sets neither kAcceptTake nor kAcceptNoMore, whereas the base class answers
    // kAcceptNoMore and so ends the offering.
    return 0;
}

// The caller owns the result. Each class passes its own type id to the base constructor, so typeId
// equals the id asked for, which IntellectCommand::Read later compares with the file. The slot is
// stored unchecked.
std::unique_ptr<IntellectCommand> MakeIntellectCommand(int32_t type_id, int32_t slot) {
    switch (type_id) {
        case kIntellectWait: return std::make_unique<IntellectCommandWait>(slot);
        case kIntellectBuilding: return std::make_unique<IntellectCommandBuilding>(slot);
        case kIntellectGuard: return std::make_unique<IntellectCommandGuard>(slot);
        case kIntellectCreate: return std::make_unique<IntellectCommandCreate>(slot);
        case kIntellectAttach: return std::make_unique<IntellectCommandAttach>(slot);
        case kIntellectAttack: return std::make_unique<IntellectCommandAttack>(slot);
        case kIntellectSiege: return std::make_unique<IntellectCommandSiege>(slot);
        case kIntellectSpy: return std::make_unique<IntellectCommandSpy>(slot);
        case kIntellectDetect: return std::make_unique<IntellectCommandDetect>(slot);
        case kIntellectDiversionTarget: return std::make_unique<IntellectCommandDiversionTarget>(slot);
        case kIntellectDiversionMagic: return std::make_unique<IntellectCommandDiversionMagic>(slot);
        case kIntellectDiversionAttack: return std::make_unique<IntellectCommandDiversionAttack>(slot);
        case kIntellectProtect: return std::make_unique<IntellectCommandProtect>(slot);
        case kIntellectPoint: return std::make_unique<IntellectCommandPoint>(slot);
        case kIntellectStore: return std::make_unique<IntellectCommandStore>(slot);
        // An id such as -1 or 15 gives a null pointer, so a caller with an unchecked id must test
        // the result.
        default: return nullptr;
    }
}

}  // namespace kl::ai
