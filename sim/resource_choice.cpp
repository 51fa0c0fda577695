/*
 * Settles a gatherer's next errand in two independent questions: which kind the player needs, from
 * open requests and stocks, and which of the places found serves a given kind. Both only read the
 * player's record, and the kind from the first fits the second's kind parameter.
 */
#include "sim/resource_choice.h"

#include "sim/player_state.h"

int32_t ChooseResourceKind(const PLAYER_STATE& record) {
    const auto& requests = record.resourceRequests;
    if (requests[kRequestMinerals] > 0) return kResourceMinerals;
    if (requests[kRequestWood] > 0) return kResourceWood;
    if (requests[kRequestStone] > 0) return kResourceStone;
    // With no open requests, minerals under 200 win even if wood is at 0. Above that the smallest
    // stock wins: minerals 500, wood 300 and stone 400 give wood. A tie with minerals goes to
    // minerals, and one between wood and stone to stone.
    if (record.minerals < 200) return kResourceMinerals;
    if (record.wood < record.stone) return record.wood >= record.minerals ? kResourceMinerals : kResourceWood;
    return record.stone >= record.minerals ? kResourceMinerals : kResourceStone;
}

bool ChooseResourceCell(RESOURCE_CANDIDATE& out, const PLAYER_STATE& record, int32_t kind,
                        const RESOURCE_CANDIDATE& wood, const RESOURCE_CANDIDATE& stone,
                        const RESOURCE_CANDIDATE& minerals) {
    const auto& requests = record.resourceRequests;
    const RESOURCE_CANDIDATE* chosen = nullptr;
    switch (kind) {
    case kResourceWood:
        // The wanted kind is taken whenever a place for it exists. A single remaining place is
        // taken without a look at requests or stocks; those are weighed only when both others
        // exist.
        if (wood.Exists()) chosen = &wood;
        else if (!minerals.Exists()) chosen = stone.Exists() ? &stone : nullptr;
        else if (!stone.Exists()) chosen = &minerals;
        else {
            const bool take_stone = requests[kRequestMinerals] > requests[kRequestStone] ||
                                    (requests[kRequestMinerals] == requests[kRequestStone] &&
                                     record.minerals > record.stone);
            chosen = take_stone ? &stone : &minerals;
        }
        break;
    case kResourceStone:
        if (stone.Exists()) chosen = &stone;
        else if (!wood.Exists()) chosen = minerals.Exists() ? &minerals : nullptr;
        else if (!minerals.Exists()) chosen = &wood;
        else if (requests[kRequestWood] > requests[kRequestMinerals]) chosen = &minerals;
        else if (requests[kRequestWood] == requests[kRequestMinerals])
            chosen = record.wood > record.minerals ? &minerals : &wood;
        else chosen = &wood;
        break;
    case kResourceMinerals:
        if (minerals.Exists()) chosen = &minerals;
        else if (!wood.Exists()) chosen = stone.Exists() ? &stone : nullptr;
        else if (!stone.Exists()) chosen = &wood;
        else {
            // Here the wood request is weighed against the stone stock, not the stone request.
            const bool take_stone = requests[kRequestWood] > record.stone ||
                                    (requests[kRequestWood] == requests[kRequestStone] && record.wood > record.stone);
            chosen = take_stone ? &stone : &wood;
        }
        break;
    // An unknown kind leaves chosen null, so the answer is false even if all three places exist.
    default:
        break;
    }
    if (chosen == nullptr) return false;
    out = *chosen;
    return true;
}
