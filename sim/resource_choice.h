#pragma once
// The gatherers' choice of what to fetch next: the resource kind a player needs most, and of
// the nearest wood, stone and mineral places found the one to go to.
#include <cstdint>

struct PLAYER_STATE;

// Resource kinds as the gatherers carry them.
constexpr int32_t kResourceWood = 16;
constexpr int32_t kResourceStone = 32;
constexpr int32_t kResourceMinerals = 48;

// Indexes of resourceRequests.
enum ResourceRequest : int { kRequestWood = 0, kRequestStone = 1, kRequestMinerals = 2, kRequestEnergy = 3 };

// A place to gather from: index -1 when none was found.
struct RESOURCE_CANDIDATE {
    int32_t index = -1;
    int32_t cellX = 0, cellY = 0;
    bool Exists() const { return index >= 0; }
};

// 16 wood, 32 stone or 48 minerals: open requests first (minerals, wood, stone), then a low
// mineral stock, then the smaller stock.
int32_t ChooseResourceKind(const PLAYER_STATE& record);

// The candidate to gather for the kind wanted, falling back on the others; false (out left as
// it is) when nothing fits or the kind is unknown.
bool ChooseResourceCell(RESOURCE_CANDIDATE& out, const PLAYER_STATE& record, int32_t kind,
                        const RESOURCE_CANDIDATE& wood, const RESOURCE_CANDIDATE& stone,
                        const RESOURCE_CANDIDATE& minerals);
