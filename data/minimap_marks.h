#pragma once
// The deferred minimap marks: the map code appends them to the current batch, the game view
// applies them after the frame.
#include <cstdint>
#include <memory>

// A deferred change of one minimap cell, applied after the frame by the game view.
struct MINIMAP_MARK {
    int16_t row = 0;
    int16_t column = 0;
    int16_t code = 0;
};

struct MINIMAP_MARK_BATCH {
    static constexpr int32_t kGrowth = 20;

    int32_t count = 0;
    int32_t capacity = 0;
    std::unique_ptr<MINIMAP_MARK[]> items;

    // A new mark at the end (zeroed, for the caller to fill); a full batch grows by 20.
    MINIMAP_MARK* Append();
    void Clear() { count = 0; }
};

// The batch the running simulation step has made current; none outside such a step.
extern MINIMAP_MARK_BATCH* CURRENT_MINIMAP_MARKS;

// Appends a mark to the current batch and answers it; none when no batch is current.
MINIMAP_MARK* AppendCellChange();

// The code of a landscape object taken off the minimap at its origin cell.
constexpr int16_t kMarkLandscapeRemoved = 19;

// Appends a filled mark; nothing when no batch is current.
void AppendCellChange(int32_t row, int32_t column, int16_t code);
