#pragma once
// DRAW_LIST: what stands on the ground of the game view in one drawn frame (landscape objects,
// units, buildings, projectiles, fog ghosts, shadows, selection markers, status bars and
// production labels), kept in 180 depth rows of two passes and drawn far rows first. While it
// draws it finds the object under the mouse (the frame pixel under the mouse changes when an
// entry paints it) and applies the pending selection action to the objects it draws.
//
// Depth: cell (x, y) stands on diagonal line y - x; its row is that line less the line of the
// cell at the view's top-left corner, clamped to 0..179. Pass A holds the ground (landscape
// objects, ground objects, order markers), pass B the air (flyers, sprites with a shadow twin,
// ground units while Tab is held), drawn after the whole of pass A.
//
// Rows, marker lists and minimap batches keep their memory from frame to frame: a steady frame
// allocates nothing, and each sprite is placed (and clipped) once, when it is added.
#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/minimap_marks.h"
#include "engine/raster/raster.h"
#include "sim/game_object.h"
#include "sim/object_passes.h"
#include "sim/selection.h"

class MapGrid;
class Sprite;
struct OBJECT_TYPE;

constexpr int32_t kDrawListRows = 180;
constexpr int32_t kDrawListAllocatedRows = 181;

// A counted array that grows by a fixed step, copying its items over; Clear keeps the memory.
template <class T, int32_t kInitial, int32_t kStep>
struct GROWING_ARRAY {
    int32_t capacity = kInitial;
    int32_t count = 0;
    std::unique_ptr<T[]> items = std::make_unique<T[]>(kInitial);

    // The new item at the end; it holds whatever the slot held before (writers fill it).
    T& Append() {
        if (count >= capacity) {
            auto grown = std::make_unique<T[]>(static_cast<size_t>(capacity + kStep));
            for (int32_t i = 0; i < count; ++i) grown[i] = items[i];
            items = std::move(grown);
            capacity += kStep;
        }
        return items[count++];
    }
    void Clear() { count = 0; }
    T& operator[](int32_t i) { return items[i]; }
    const T& operator[](int32_t i) const { return items[i]; }
};

// Draw modes of an entry (bits 0-6; bit 7 mirrors).
enum DrawEntryMode : uint8_t { kDrawNormal = 0, kDrawShadow = 1, kDrawTransparent = 2, kDrawDark = 3 };
constexpr uint8_t kDrawMirrored = 0x80;
enum DrawEntryKind : uint8_t { kEntryPalette = 1, kEntryTexture = 2 };
// Pool codes of object entries (x of an entry whose y is not a cell).
constexpr int16_t kPickObjectPool = -1;
constexpr int16_t kPickGhostPool = -2;
constexpr int16_t kPickPassivePool = -3;

// One sprite to draw.
struct DRAW_ENTRY {
    DRAW_ENTRY();

    // Draws the placed sprite, then notes whether it painted the pixel under the mouse, or
    // applies the pending selection action to its object.
    void Draw();

    int16_t x = -1;  // a landscape sprite: the cell's x; an object: its pool code
    int16_t y = -1;  // a landscape sprite: the cell's y; a unit or building: its pool slot
    IF_ON_WINDOW_DATA placement;
    Sprite* sprite = nullptr;
    uint16_t teamColour = 0;  // the transparent colour: none
    uint8_t transparency = 0;
    uint8_t mode = 0;
    uint8_t kind = 0;
};

struct STATUS_BAR {
    int16_t x = 0, y = 0;
    uint8_t width = 0;
    uint8_t fill = 0;  // percent
    uint16_t colour = 0;
};

struct PRODUCTION_LABEL {
    int16_t x = 0, y = 0;
    Sprite* icon = nullptr;
    uint8_t percent = 0;
};

enum DrawRowItem : int { kRowSprite = 0, kRowBar = 1, kRowLabel = 2 };

struct DRAW_LIST_ROW {
    GROWING_ARRAY<DRAW_ENTRY, 50, 50> entries;
    GROWING_ARRAY<STATUS_BAR, 20, 20> bars;
    GROWING_ARRAY<PRODUCTION_LABEL, 4, 4> labels;

    // Appends a sprite entry (kind 0, reset to a new entry), a status bar (1) or a production
    // label (2); answers the item (null for another kind).
    void* AddItem(int kind);
    void Clear();
    // The sprite entries in insertion order, then the bars, then the labels.
    void Draw();
};

struct MARKER_ENTRY {
    int16_t x = 0, y = 0;
    MARKER_IMAGE image;  // points into the ellipse cache
    uint8_t window = 0;
    uint8_t style = 1;  // 1 normal, 2 highlighted, 0 marked
    uint16_t colour = 0;
};

struct MARKER_LIST {
    int32_t capacity = 10;
    int32_t count = 0;
    std::unique_ptr<MARKER_ENTRY[]> items = std::make_unique<MARKER_ENTRY[]>(10);

    MARKER_ENTRY& Add();
};
void FreeMarkerList(MARKER_LIST& list);
void DrawMarkerList(const MARKER_LIST& list);

struct MINIMAP_MARK_LIST {
    int32_t count = 0;
    std::vector<std::unique_ptr<MINIMAP_MARK_BATCH>> batches;
};

struct DRAW_LIST {
    DRAW_LIST();
    ~DRAW_LIST();
    DRAW_LIST(const DRAW_LIST&) = delete;
    DRAW_LIST& operator=(const DRAW_LIST&) = delete;

    int32_t viewLine = 0;
    int32_t rowCount = kDrawListRows;
    std::unique_ptr<DRAW_LIST_ROW[]> passA;
    std::unique_ptr<DRAW_LIST_ROW[]> passB;
    MARKER_LIST markers1;
    MARKER_LIST markers2;
    MINIMAP_MARK_LIST minimapMarks;

    // The link slots reserved this frame: a composite object's root, its row and first entry.
    struct LINK_RESERVATION {
        const GAME_OBJECT* root = nullptr;
        int32_t row = 0;
        int32_t first = 0;
    };
    std::vector<LINK_RESERVATION> linkReservations;
};

namespace DrawList {
void Clear(DRAW_LIST& list);
// Sets viewLine from the cell at the view's top-left corner.
void SetViewCell(DRAW_LIST& list, const MapGrid& map, int32_t x0, int32_t y0);
int32_t GetDepthRow(const DRAW_LIST& list, int32_t x, int32_t y);
// Enlarges both passes to row + 1 rows, never beyond 180.
void GrowRows(DRAW_LIST& list, int32_t row);
// The landscape object of cell (x, y) of the current map.
void AddCellSprite(DRAW_LIST& list, int32_t x, int32_t y);
void AddObject(DRAW_LIST& list, GAME_OBJECT& object, bool skipVisibilityTest, bool asBase);
MINIMAP_MARK_BATCH* GetFreeMinimapMarks(DRAW_LIST& list);
void Render(DRAW_LIST& list);
}  // namespace DrawList

// The list as the pools' draw passes (sim/object_passes.h) hand it their objects.
class DrawListObjects : public ObjectDrawList {
public:
    explicit DrawListObjects(DRAW_LIST& list) : list_(list) {}
    void AddObject(GAME_OBJECT& object, bool ghost, int32_t order) override;

private:
    DRAW_LIST& list_;
};

void DrawSelectionMarkers(const SELECTION& selection, bool highlighted, bool marked);
void DrawProductionLabel(const PRODUCTION_LABEL& label);
// Applies a batch of deferred minimap changes to the main minimap, in order.
void ApplyMinimapMarks(const MINIMAP_MARK_BATCH& batch);

// --- Shared state of the list ---------------------------------------------------------------
enum PickKind : int32_t { kPickCell = 0, kPickLandscape = 1, kPickObject = 2 };
struct PICK_TARGET {
    GAME_OBJECT* object = nullptr;
    int32_t x = 0, y = 0;
    int32_t kind = kPickCell;
};
struct RUBBER_BAND_RECT {
    uint16_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // y1 0: no band
};

extern std::unique_ptr<DRAW_LIST> SESSION_DRAW_LIST;
extern PICK_TARGET MOUSE_TARGET;
extern uint16_t PICK_VALUE;
extern int32_t SELECTION_ACTION;
extern const OBJECT_TYPE* SELECT_TYPE;
extern RUBBER_BAND_RECT RUBBER_BAND;
extern SELECTION MARKED_OBJECTS;
constexpr int32_t kMaxCarriedObjects = 300;
struct CARRIED_OBJECT_TABLE {
    GAME_OBJECT* carrier = nullptr;
    int32_t count = 0;
    std::array<GAME_OBJECT*, kMaxCarriedObjects> items{};
};
extern CARRIED_OBJECT_TABLE CARRIED_OBJECTS;

// Selection actions (bits 20-23 of SELECTION_ACTION).
constexpr int32_t kSelectAll = 0x100000;
constexpr int32_t kSelectWounded = 0x200000;
constexpr int32_t kSelectHealthy = 0x300000;
constexpr int32_t kSelectGroundAttackers = 0x400000;
constexpr int32_t kSelectAirAttackers = 0x500000;
constexpr int32_t kSelectOfType = 0x600000;
constexpr int32_t kSelectGatherers = 0x700000;
constexpr int32_t kSelectIdleGatherers = 0x800000;
constexpr int32_t kSelectWalkers = 0x900000;
constexpr int32_t kSelectFlyers = 0xA00000;
constexpr int32_t kSelectGroupF = 0xB00000;
constexpr int32_t kSelectGroupG = 0xC00000;
constexpr int32_t kSelectFlashing = 0xD00000;
// Whether the object passes the filter of a selection action.
bool PassesSelectionAction(int32_t action, const GAME_OBJECT& object);

// What the list asks of other parts of the view and the simulation. The defaults call the
// simulation; the keys, the mouse and the text drawing belong to the frame (they answer
// nothing until it fills them); type marks that no type field holds answer as a type without
// them would.
struct DRAW_LIST_SERVICES {
    std::function<bool(GAME_OBJECT&)> isVisibleToLocalPlayer;
    std::function<bool(const GAME_OBJECT&)> isPickable;
    std::function<void(GAME_OBJECT&)> stepTransparency;
    std::function<void(const GAME_OBJECT&)> plotOnMinimap;
    // A building came into sight (visible) or left it; before, after: its fog states.
    std::function<void(GAME_OBJECT&, int before, int after)> buildingSightChanged;
    std::function<bool(const OBJECT_TYPE&)> neverShown = [](const OBJECT_TYPE&) { return false; };
    // The quick-selection mark of combat types.
    std::function<bool(const OBJECT_TYPE&)> quickSelection;
    // The Alt+F (0) and Alt+G (1) group marks.
    std::function<bool(const OBJECT_TYPE&, int group)> keyGroup = [](const OBJECT_TYPE&, int) { return false; };
    std::function<bool()> tabHeld = [] { return false; };
    std::function<bool()> tildeHeld = [] { return false; };
    std::function<bool()> shiftHeld = [] { return false; };
    // The mouse on the screen; false when there is none.
    std::function<bool(int32_t& x, int32_t& y)> mousePosition = [](int32_t&, int32_t&) { return false; };
    // The tint of a production icon for its percentage, -1 none.
    std::function<int32_t(int32_t percent)> productionTint = [](int32_t) { return -1; };
    // A text in the caption font with its bottom centred on (x, y).
    std::function<void(int32_t x, int32_t y, const char* text, uint32_t rgb)> drawCaptionText =
        [](int32_t, int32_t, const char*, uint32_t) {};
    int32_t productionFrameSprite = -1;  // "Рамка для производства"
    // Ellipse numbers of the marker images: 15 x 31, three of 21 x 41, 77 x 151; -1 looks them
    // up in the start-up cache on first use.
    std::array<int32_t, 5> markerEllipses{-1, -1, -1, -1, -1};
};
DRAW_LIST_SERVICES& GetDrawListServices();
void ResetDrawListServices();
