/*
 * Collects what one frame of the game view shows, then paints it in depth order. AddCellSprite and
 * AddObject sort sprites into the rows of two passes, B being painted over A, and
 * DrawSelectionMarkers adds ellipses and bars. Painting also does the picking: once drawn, an
 * entry either updates MOUSE_TARGET or applies SELECTION_ACTION, so the hit test follows the
 * pixels in the frame. The list has to be cleared and given its view cell and rows before anything
 * is added, because GetDepthRow works from them.
 */
#include "view/draw_list.h"

#include <algorithm>
#include <cstdio>

#include "data/ellipse_cache.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "data/sprite_binding.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "map/fog.h"
#include "map/iso_view.h"
#include "map/map_grid.h"
#include "map/map_objects.h"
#include "map/minimap.h"
#include "sim/animation.h"
#include "sim/object_create.h"
#include "sim/object_init.h"
#include "sim/object_pool.h"
#include "sim/object_visibility.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "sim/targets.h"
#include "sim/type_flags.h"

std::unique_ptr<DRAW_LIST> SESSION_DRAW_LIST;
PICK_TARGET MOUSE_TARGET;
// The frame pixel under the mouse as last seen by PickUnderMouse; a different value after an entry
// is drawn means that entry painted there.
uint16_t PICK_VALUE = 0;
// Zero makes drawn entries pick for the mouse; any other value makes them select, with bits 20 to
// 23 naming the filter in PassesSelectionAction.
int32_t SELECTION_ACTION = 0;
const OBJECT_TYPE* SELECT_TYPE = nullptr;
// A y1 of 0 means there is no band, and a selection action then applies to everything drawn.
RUBBER_BAND_RECT RUBBER_BAND;
SELECTION MARKED_OBJECTS;
CARRIED_OBJECT_TABLE CARRIED_OBJECTS;

namespace {

constexpr int32_t kCommandProduce = 1;
constexpr int32_t kCommandIdle = 3;
constexpr int32_t kMirrorShift = 3;  // a mirrored base moves by 3 - 32 x footprint width
constexpr uint16_t kInvisibilityCasterColour = 0x426A;
constexpr uint32_t kBlack = 0x000000, kWhite = 0xFFFFFF;

enum BarColour : int { kBarFrame, kBarGreen, kBarYellow, kBarRed, kBarMagic, kBarInvisibility };
enum MarkerPair : int { kMarkersOwn, kMarkersAllied, kMarkersEnemy, kMarkersLandscape };

DRAW_LIST_SERVICES services;

// Objects the running render has already taken for the selection action.
std::vector<const GAME_OBJECT*> taken_roots;

// The transparent colour doubles as "no team colour": Draw skips the recolouring when an entry
// carries it.
uint16_t NoTeamColour() { return static_cast<uint16_t>(GetRasterState().transparent_colour); }

int KindOf(const GAME_OBJECT& o) { return o.type != nullptr ? o.type->kind : -1; }

// Callers turn kNoSprite into -1 or test for it themselves before they come here; this only
// filters negative numbers and a missing manager.
Sprite* SpriteOf(int32_t n) {
    return CurrentSpriteManager != nullptr && n >= 0 ? CurrentSpriteManager->GetSprite(n) : nullptr;
}

const OBJECT_TYPE* TypeAt(int32_t index) {
    const OBJECT_TYPE_LIST* types = GetObjectCreationHooks().types;
    return types != nullptr && index >= 0 && index < types->typeCount ? &types->types[size_t(index)] : nullptr;
}

// The screen offset of map pixels: the view window's corner less the view origin and margins.
ISO_POINT ScreenOffset(const MapGrid& map) {
    const CLIP_RECT window = ViewWindow(map);
    return {window.x - map.view_x - map.margin_x, window.y - map.view_y - map.margin_y};
}

// Saturates instead of wrapping: 40000 becomes 32767, where a plain cast would give -25536 and put
// the item on the other side of the screen.
int16_t Short(int64_t v) { return static_cast<int16_t>(std::clamp<int64_t>(v, -32768, 32767)); }

// Composite objects: the types that link parts to themselves draw those parts.
int32_t LinkSlotCount(const GAME_OBJECT& root) {
    const TYPE_PARTS* parts = PartsOf(root.typeIndex);
    return parts != nullptr ? static_cast<int32_t>(parts->links.size()) : 0;
}
bool DrawsChildren(const GAME_OBJECT& parent) { return LinkSlotCount(parent) > 0; }

bool IsInPool(int pool, const GAME_OBJECT& object) {
    const OBJECT_POOL* p = GetPool(pool);
    return p != nullptr && p->SlotOf(&object) >= 0;
}

bool AlliedWithLocal(int owner) {
    // The local player's own objects pass before the range checks. For others the owner's record
    // is read, so what counts is the alliance the owner grants, not the one the local player
    // grants.
    if (owner == LOCAL_PLAYER) return true;
    return owner >= 0 && owner < kPlayerRecordCount && LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount &&
           PLAYERS[owner].allied[size_t(LOCAL_PLAYER)] != 0;
}

uint16_t PlayerColour(int owner) {
    return owner >= 0 && owner < kPlayerRecordCount ? PLAYERS[owner].colour16 : NoTeamColour();
}

// The block IfOnWindow places: the mirrored runs of a mirrored texture, else the sprite's own.
const SPRITE_GEOMETRY* PlacedBlock(const Sprite& sprite, bool mirrored) {
    return sprite.state == 2 && mirrored && !sprite.mirrored_runs.empty() ? &sprite.mirrored_geometry
                                                                            : &sprite.geometry;
}

// Brings the sprite into the form its entry draws: codes for a palette sprite, runs (and the
// mirrored runs when mirrored) for a texture. False when the sprite has no pixels to give.
bool PrepareSprite(Sprite& sprite, uint8_t kind, bool mirrored) {
    if (sprite.IsEmpty()) return false;
    if (kind == kEntryPalette) {
        // A sprite holds one form at a time, so asking for palette codes throws away the runs of a
        // texture and loads the pixels again. Entries that want different forms of one sprite
        // therefore cost a conversion at each change.
        if (sprite.state >= 2) sprite.Unload();
        return sprite.state == 1 || sprite.LoadPixels();
    }
    if (sprite.state == 2 && (!mirrored || !sprite.mirrored_runs.empty())) return true;
    // The conversion draws on its own surface; the frame's target comes back afterwards.
    const kl::RasterTargetScope keep;
    if (sprite.state != 2) {
        if (sprite.state == 3) sprite.Unload();
        sprite.ConvertToPixelRuns(mirrored);
    }
    // Covers a texture converted earlier without its mirrored runs, as well as a conversion just
    // made that left them empty.
    if (sprite.state == 2 && mirrored && sprite.mirrored_runs.empty()) sprite.BuildMirroredTexture(true);
    return sprite.state == 2;
}

// Places the sprite with its anchor at (x, y) and answers whether some of it is in the window;
// the placement is left in out.
bool Place(Sprite& sprite, bool mirrored, int32_t x, int32_t y, IF_ON_WINDOW_DATA& out) {
    // IfOnWindow leaves its result in state shared by all sprites, so it is copied out before the
    // next placement overwrites it. Draw later puts the copy back with CSetIfOnWindowData. Only
    // bit 0 of the answer is read here, which says whether anything is visible.
    uint8_t scratch[8] = {};
    if ((IfOnWindow(mirrored ? 1 : 0, PlacedBlock(sprite, mirrored), x, y, scratch, 0) & 1) == 0) return false;
    CGetIfOnWindowData(&out);
    return true;
}

// The object of an entry that names a unit or building of the object pool.
GAME_OBJECT* EntryObject(const DRAW_ENTRY& entry) {
    // For objects the entry's x is a pool marker and y a slot number. The slot is checked against
    // the pool again, inUse included, because the entry keeps no pointer that would vouch for it.
    if (entry.x != kPickObjectPool || entry.y < 0) return nullptr;
    OBJECT_POOL* pool = GetPool(kPoolMain);
    if (pool == nullptr || entry.y >= pool->count || entry.y >= pool->capacity) return nullptr;
    GAME_OBJECT& o = (*pool)[entry.y];
    return o.inUse ? &o : nullptr;
}

GAME_OBJECT& RootOf(GAME_OBJECT& o) { return o.root != nullptr ? *o.root : o; }

uint16_t FramePixel(int32_t x, int32_t y) {
    const RASTER_STATE& s = GetRasterState();
    // The width test is made in bytes: the 16-bit pixel at x ends at 2x + 2, so x = 319 needs a
    // pitch of at least 640. A position outside the target reads as 0.
    if (s.target == nullptr || x < 0 || y < 0 || y >= s.height || int64_t(x) * 2 + 2 > s.pitch) return 0;
    const uint8_t* p = s.target + int64_t(y) * s.pitch + int64_t(x) * 2;
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// Works out what lies under the mouse by watching the frame. It runs right after an entry is
// drawn: if the pixel at the mouse has changed since the last look, this entry covers it and
// becomes the target. Later entries overwrite earlier ones, so the topmost sprite wins, and
// transparent parts of a sprite do not count.
void PickUnderMouse(const DRAW_ENTRY& entry, bool pickable) {
    int32_t mx = 0, my = 0;
    if (!services.mousePosition(mx, my)) return;
    const IF_ON_WINDOW_DATA& p = entry.placement;
    if (mx < p.x0 || mx > p.x1 || my < p.y0 || my > p.y1) return;
    const uint16_t pixel = FramePixel(mx, my);
    if (pixel == PICK_VALUE) return;
    // Stored before the pickable test: a shadow or a darkened cell under the mouse has to move the
    // reference value, or the next entry would be credited with its pixels.
    PICK_VALUE = pixel;
    if (!pickable) return;
    if (entry.x >= 0) {
        // Bits 4 to 6 hold the landscape class. A landscape_kind of 0x25 gives 0x20, that is 32,
        // and makes a landscape target; a class other than 16, 32 or 48 makes a plain cell target.
        const int cls = entry.sprite->landscape_kind & 0x70;
        MOUSE_TARGET =
            PICK_TARGET{nullptr, entry.x, entry.y, cls == 16 || cls == 32 || cls == 48 ? kPickLandscape : kPickCell};
        return;
    }
    GAME_OBJECT* object = EntryObject(entry);
    if (object == nullptr || object->hidden || !services.isPickable(*object)) return;
    // Any part of a composite object stands for the whole, so the target takes the root and the
    // root's cell.
    GAME_OBJECT& root = RootOf(*object);
    MOUSE_TARGET = PICK_TARGET{&root, root.cellX, root.cellY, kPickObject};
}

void ApplySelectionAction(const DRAW_ENTRY& entry) {
    GAME_OBJECT* object = EntryObject(entry);
    if (object == nullptr || object->hidden || !services.isPickable(*object)) return;
    if (!PassesSelectionAction(SELECTION_ACTION, *object)) return;
    // The comparisons are strict, so a sprite that merely touches the band stays out: with p.x1 =
    // 100 and a band starting at x0 = 100 the test fails.
    if (RUBBER_BAND.y1 != 0) {
        const IF_ON_WINDOW_DATA& p = entry.placement;
        if (!(p.x1 > RUBBER_BAND.x0 && p.x0 < RUBBER_BAND.x1 && p.y1 > RUBBER_BAND.y0 && p.y0 < RUBBER_BAND.y1)) return;
    }
    GAME_OBJECT& root = RootOf(*object);
    if (root.type == nullptr || !IsSelectableType(*root.type) || root.hidden) return;
    // A composite object and a building with its base are drawn more than once; each is taken once.
    if (std::find(taken_roots.begin(), taken_roots.end(), &root) != taken_roots.end()) return;
    SELECTION& selection = PlayerSelection(LOCAL_PLAYER);
    // A building joins a selection that already holds objects only if it has the type of the first
    // one. A building drawn after a unit was taken is thus passed over, while units go on to
    // AddToSelection.
    if (KindOf(root) == kObjectBuilding && selection.kind == kSelectionObjects && selection.count > 0 &&
        selection.items[0]->type != root.type)
        return;
    // Recorded before the toggle below. With shift held, a second drawn part of the same root
    // would otherwise undo what the first part did.
    taken_roots.push_back(&root);
    if (services.shiftHeld() && IsInSelection(selection, root))
        RemoveFromSelection(selection, root);
    else
        AddToSelection(selection, root);
}

const MARKER_IMAGE* LookUpMarker(int32_t ellipse, MARKER_IMAGE& out) {
    out = kl::ToMarkerImage(kl::GetEllipseEntry(kl::GlobalEllipseCache(), ellipse));
    return &out;
}

int32_t MarkerEllipse(int which) {
    static const int kSizes[5][2] = {{15, 31}, {21, 41}, {21, 41}, {21, 41}, {77, 151}};
    // Each slot caches its ellipse index, a negative value meaning it has not been looked up yet.
    // ResetDrawListServices replaces the whole struct and with it this cache.
    int32_t& n = services.markerEllipses[size_t(which)];
    if (n < 0) n = GetEllipseIndex(kSizes[which][0], kSizes[which][1]);
    return n;
}

// The marker image of a landscape class: tree, stone, mineral, class 80, any other.
int32_t LandscapeMarker(int cls) {
    // The class is not the slot number: class 80 takes slot 4, the largest ellipse at 77 by 151,
    // while an unlisted class, 0 included, falls to slot 3 at 21 by 41.
    switch (cls) {
        case 16: return MarkerEllipse(0);
        case 32: return MarkerEllipse(1);
        case 48: return MarkerEllipse(2);
        case 80: return MarkerEllipse(4);
        default: return MarkerEllipse(3);
    }
}

void AddBar(DRAW_LIST_ROW& row, int32_t x, int32_t y, int32_t width, int32_t fill, uint16_t colour) {
    auto* bar = static_cast<STATUS_BAR*>(row.AddItem(kRowBar));
    bar->x = Short(x);
    bar->y = Short(y);
    // Width and fill are stored as bytes, and fill is a percentage. An object with 120 of 100
    // points gives 120 and is stored as 100, so the bar cannot run past its end.
    bar->width = static_cast<uint8_t>(std::clamp(width, 0, 255));
    bar->fill = static_cast<uint8_t>(std::clamp(fill, 0, 100));
    bar->colour = colour;
}

void AddObjectMarker(DRAW_LIST& list, const MapGrid& map, GAME_OBJECT& o, int style, bool highlighted) {
    if (o.type == nullptr) return;
    const OBJECT_TYPE& type = *o.type;
    const SCREEN_POSITION p = ComputeScreenPosition(o, false);
    const ISO_POINT offset = ScreenOffset(map);
    // The marker moves right by 15 pixels for each unit of footprintWidth, 30 for a width of 2.
    // The height is taken off y in the same way as AddObject raises the sprite, so the two stay
    // together.
    const int32_t x = p.x + offset.x + 15 * type.footprintWidth;
    const int32_t y = p.y + offset.y - p.height;
    MARKER_IMAGE image;
    LookUpMarker(type.ellipseIndex, image);
    uint8_t scratch[64] = {};
    // The answer packs two things: bit 0 says whether the marker is visible, and the next byte is
    // the window value that DrawMarkerList must give back to CSetWin before drawing it.
    const int placed = IfOnWindowMarker(x, y, &image, scratch, 5);
    if ((placed & 1) == 0) return;
    // Move class 8 sends the marker to the second list and the bars to pass B, so both are painted
    // after the whole ground pass.
    const bool air = type.moveClass == 8;
    const int pair = o.owner == LOCAL_PLAYER ? kMarkersOwn : AlliedWithLocal(o.owner) ? kMarkersAllied : kMarkersEnemy;
    MARKER_ENTRY& marker = (air ? list.markers2 : list.markers1).Add();
    marker.x = Short(x);
    marker.y = Short(y);
    marker.image = image;
    marker.window = static_cast<uint8_t>(placed >> 8);
    marker.style = static_cast<uint8_t>(style);
    marker.colour = MarkerColours[pair][highlighted ? 1 : 0];
    // The percentage below divides by maxHitPoints; an object without any keeps its ellipse but
    // gets no bars.
    if (o.maxHitPoints == 0) return;
    const int32_t row_index = DrawList::GetDepthRow(list, o.cellX, o.cellY);
    DRAW_LIST_ROW& row = air ? list.passB[row_index] : list.passA[row_index];
    const int32_t bx = x + type.barOffsetX, width = type.barSegments;
    int32_t by = y + type.barOffsetY;
    // Integer division rounds down before the colour is chosen: 139 of 200 gives 69 and a yellow
    // bar, 140 gives 70 and a green one. Below 30 the bar is red.
    const int32_t health = int32_t(o.hitPoints) * 100 / o.maxHitPoints;
    const int colour = health >= 70 ? kBarGreen : health >= 30 ? kBarYellow : kBarRed;
    AddBar(row, bx, by, width, health, ObjectBarColours[colour]);
    // Allied and enemy objects stop at the health bar. The bars that follow move down 4 pixels
    // only when they are added, so a missing magic bar leaves no gap above the invisibility bar.
    if (o.owner != LOCAL_PLAYER) return;
    if (type.hasMagic && MagicCapacity(type, o.owner) != 0) {
        by += 4;
        AddBar(row, bx, by, width, int32_t(o.magic) * 100 / MagicCapacity(type, o.owner), ObjectBarColours[kBarMagic]);
    }
    // The maximum depends on the owner, and testing it for zero also protects the division below.
    const int32_t invisibility = type.maxInvisibility.At(o.owner);
    if (o.invisibility != 0 && invisibility != 0) {
        by += 4;
        const uint16_t colour16 =
            HasSpecialInvisibilityStock(type) ? kInvisibilityCasterColour : ObjectBarColours[kBarInvisibility];
        AddBar(row, bx, by, width, int32_t(o.invisibility) * 100 / invisibility, colour16);
    }
}

void AddCellMarker(DRAW_LIST& list, const MapGrid& map, const SELECTION& selection, int style, bool highlighted) {
    if (!map.InMap(selection.cellX, selection.cellY)) return;
    const MAP_CELL& cell = map.Cell(selection.cellX, selection.cellY);
    // Reads the same seen_sprite that AddCellSprite draws, so the marker fits the picture on the
    // screen.
    const Sprite* sprite = SpriteOf(cell.seen_sprite == kNoSprite ? -1 : cell.seen_sprite);
    const int cls = sprite != nullptr ? sprite->landscape_kind & 0x70 : 0;
    // Every footprint row after the first moves the marker right by 16 pixels: three rows give 32,
    // one row or no sprite gives 0.
    const int32_t footprint = sprite != nullptr ? std::max(sprite->footprint_rows - 1, 0) : 0;
    const ISO_POINT at = CellToScreen(map, selection.cellX, selection.cellY);
    const int32_t x = at.x + 16 * footprint;
    MARKER_IMAGE image;
    LookUpMarker(LandscapeMarker(cls), image);
    uint8_t scratch[64] = {};
    const int placed = IfOnWindowMarker(x, at.y, &image, scratch, 1);
    if ((placed & 1) == 0) return;
    MARKER_ENTRY& marker = list.markers1.Add();
    marker.x = Short(x);
    marker.y = Short(at.y);
    marker.image = image;
    marker.window = static_cast<uint8_t>(placed >> 8);
    marker.style = static_cast<uint8_t>(style);
    marker.colour = MarkerColours[kMarkersLandscape][highlighted ? 1 : 0];
}

// A building coming into sight shows the landscape under it as it is now; one leaving it
// leaves a fog ghost behind.
void DefaultBuildingSightChanged(GAME_OBJECT& building, int before, int after) {
    if (building.parent != nullptr || building.type == nullptr) return;
    // A ghost is made only on the step away from kFogVisible; a change between two other states
    // does nothing.
    if (after != kFogVisible) {
        if (before == kFogVisible) CreateFogGhost(building);
        return;
    }
    MapGrid* map = MapOfLayer(building.layer);
    if (map == nullptr) return;
    // A footprint of 0 counts as 1, so at least the building's own cell is handled.
    const int32_t rows = std::max<int32_t>(building.type->footprintWidth, 1);
    const int32_t columns = std::max<int32_t>(building.type->footprintHeight, 1);
    for (int32_t r = building.cellX; r < building.cellX + rows; ++r)
        for (int32_t c = building.cellY; c < building.cellY + columns; ++c) {
            if (!map->InMap(r, c)) continue;
            // One fog cell covers two by two map cells, so rows 6 and 7 both use fog row 3.
            // RevealObjectsAt takes the column first, unlike InMap above.
            if (before == kFogExplored && map->Fog(r / 2, c / 2) == 0) map->Fog(r / 2, c / 2) = 1;
            RevealObjectsAt(*map, c, r);
        }
}

}  // namespace

// --- Services -------------------------------------------------------------------------------

DRAW_LIST_SERVICES& GetDrawListServices() { return services; }

void ResetDrawListServices() {
    // Starts from the struct's initial values, so hooks installed earlier are dropped along with
    // the rest. Custom services have to be set after this call.
    services = DRAW_LIST_SERVICES{};
    services.isVisibleToLocalPlayer = [](GAME_OBJECT& o) { return IsVisibleToLocalPlayer(o); };
    services.isPickable = [](const GAME_OBJECT& o) { return IsPickable(o, false); };
    services.stepTransparency = [](GAME_OBJECT& o) { StepTransparency(o, true); };
    services.plotOnMinimap = [](const GAME_OBJECT& o) { PlotOnMinimap(o); };
    services.buildingSightChanged = DefaultBuildingSightChanged;
    services.quickSelection = [](const OBJECT_TYPE& t) { return HasWeapon(t); };
}

namespace {
// Runs the reset during static initialization, so the hooks assigned there are in place without an
// explicit call.
const bool services_ready = [] {
    ResetDrawListServices();
    return true;
}();
}  // namespace

// --- Rows and lists -------------------------------------------------------------------------

DRAW_ENTRY::DRAW_ENTRY() : teamColour(NoTeamColour()) {}

void* DRAW_LIST_ROW::AddItem(int kind) {
    switch (kind) {
        case kRowSprite: {
            DRAW_ENTRY& entry = entries.Append();
            // Sprite entries start from their defaults, the no-team colour included. Bars and
            // labels come back as Append leaves them, so whoever adds one has to set every field.
            entry = DRAW_ENTRY();
            return &entry;
        }
        case kRowBar: return &bars.Append();
        case kRowLabel: return &labels.Append();
        default: return nullptr;
    }
}

void DRAW_LIST_ROW::Clear() {
    entries.Clear();
    bars.Clear();
    labels.Clear();
}

void DRAW_LIST_ROW::Draw() {
    // Within a row the bars lie over the sprites and the labels over both, but a later row can
    // still cover them.
    for (int32_t i = 0; i < entries.count; ++i) entries[i].Draw();
    for (int32_t i = 0; i < bars.count; ++i) {
        const STATUS_BAR& b = bars[i];
        TVAmpula(b.x, b.y, b.width, 3, 3, 1, b.fill, 0, 0, b.colour, ObjectBarColours[kBarFrame], 0);
    }
    for (int32_t i = 0; i < labels.count; ++i) DrawProductionLabel(labels[i]);
}

MARKER_ENTRY& MARKER_LIST::Add() {
    // Storage grows ten entries at a time by copying into a new array, so a reference from an
    // earlier Add must not be used after the next one.
    if (count >= capacity) {
        auto grown = std::make_unique<MARKER_ENTRY[]>(static_cast<size_t>(capacity + 10));
        for (int32_t i = 0; i < count; ++i) grown[i] = items[i];
        items = std::move(grown);
        capacity += 10;
    }
    MARKER_ENTRY& entry = items[count++];
    // DrawList::Clear only sets the count to 0 and keeps the storage, so a reused slot still holds
    // an old marker until this reset.
    entry = MARKER_ENTRY{};
    return entry;
}

void FreeMarkerList(MARKER_LIST& list) {
    list.items.reset();
    list.capacity = list.count = 0;
}

void DrawMarkerList(const MARKER_LIST& list) {
    for (int32_t i = 0; i < list.count; ++i) {
        const MARKER_ENTRY& m = list.items[i];
        CSetWin(m.window);
        TVPictPoint(m.x, m.y, &m.image, m.style, 0, m.colour, m.colour);
    }
}

DRAW_LIST::DRAW_LIST()
    : passA(std::make_unique<DRAW_LIST_ROW[]>(kDrawListAllocatedRows)),
      passB(std::make_unique<DRAW_LIST_ROW[]>(kDrawListAllocatedRows)) {
    minimapMarks.batches.push_back(std::make_unique<MINIMAP_MARK_BATCH>());
    minimapMarks.count = 1;
}

DRAW_LIST::~DRAW_LIST() {
    FreeMarkerList(markers1);
    FreeMarkerList(markers2);
}

// --- The list -------------------------------------------------------------------------------

void DrawList::Clear(DRAW_LIST& list) {
    // Clears the allocated rows and not just the first rowCount, so nothing survives in rows that
    // a smaller view leaves out.
    for (int32_t r = 0; r < kDrawListAllocatedRows; ++r) {
        list.passA[r].Clear();
        list.passB[r].Clear();
    }
    list.markers1.count = 0;
    list.markers2.count = 0;
    // Link slots are reserved afresh every frame.
    list.linkReservations.clear();
}

void DrawList::SetViewCell(DRAW_LIST& list, const MapGrid& map, int32_t x0, int32_t y0) {
    // Subtracted in GetDepthRow, this leaves row = (y - x) - (y0 - x0), so the diagonal through
    // the view cell is row 0. With the view cell at (10, 12), cell (8, 15) gets 7 - 2 = 5.
    list.viewLine = map.rows() + y0 - x0 - 1;
}

int32_t DrawList::GetDepthRow(const DRAW_LIST& list, int32_t x, int32_t y) {
    const MapGrid* map = CurrentMap();
    const int64_t rows = map != nullptr ? map->rows() : 0;
    const int64_t row = int64_t(y) - x + rows - list.viewLine - 1;
    // Cells before or after the view's diagonals fall into the first or last row instead of being
    // dropped, since a sprite anchored there may still reach into the window. The clamp needs a
    // rowCount of at least 1.
    return static_cast<int32_t>(std::clamp<int64_t>(row, 0, list.rowCount - 1));
}

void DrawList::GrowRows(DRAW_LIST& list, int32_t row) {
    // The argument is a row index, so row 8 makes nine rows. The count never shrinks here, except
    // to the limit of kDrawListRows.
    list.rowCount = std::clamp(std::max(list.rowCount, row + 1), 0, kDrawListRows);
}

void DrawList::AddCellSprite(DRAW_LIST& list, int32_t x, int32_t y) {
    MapGrid* map = CurrentMap();
    if (map == nullptr || !map->InMap(x, y)) return;
    const uint16_t n = map->Cell(x, y).seen_sprite;
    Sprite* sprite = n == kNoSprite ? nullptr : SpriteOf(n);
    if (sprite == nullptr || !PrepareSprite(*sprite, kEntryTexture, false)) return;
    const ISO_POINT at = CellToScreen(*map, x, y);
    IF_ON_WINDOW_DATA placement;
    if (!Place(*sprite, false, at.x, at.y, placement)) return;
    // The fog map has half the resolution of the cell map and is read column first. An unexplored
    // cell adds nothing; one under full fog is drawn dark, which also stops Draw from treating it
    // as pickable.
    const uint16_t tile = GetFogTile(*map, y / 2, x / 2);
    if (tile & kFogUnexploredBit) return;
    auto* entry = static_cast<DRAW_ENTRY*>(list.passA[GetDepthRow(list, x, y)].AddItem(kRowSprite));
    // A cell entry keeps its map position here. Coordinates from 0 up are how picking tells a cell
    // from an object, whose x is a pool marker.
    entry->x = Short(x);
    entry->y = Short(y);
    entry->sprite = sprite;
    entry->kind = kEntryTexture;
    entry->mode = tile == static_cast<uint16_t>(FogFullSprite) ? kDrawDark : kDrawNormal;
    entry->placement = placement;
}

// Adds one object in stages: cargo bookkeeping, sight, choice of sprite, placement, the entry
// itself, then marking, minimap and production label. A building with a frame calls this again
// with asBase set to lay the sprite of its cell underneath. That inner call skips the sight test
// and the extras, which would otherwise happen twice.
void DrawList::AddObject(DRAW_LIST& list, GAME_OBJECT& o, bool skipVisibilityTest, bool asBase) {
    if (o.type == nullptr) return;
    MapGrid* map = CurrentMap();
    // The view shows one map; objects of the other layers wait for theirs.
    if (map == nullptr || o.layer != CurrentMapIndex) return;
    const OBJECT_TYPE& type = *o.type;
    const int kind = type.kind;
    const bool unit_pool = IsInPool(kPoolMain, o);

    // Done before visibility is decided, so cargo that is hidden inside its carrier is still
    // listed.
    if (!asBase && CARRIED_OBJECTS.carrier != nullptr && o.parent == CARRIED_OBJECTS.carrier && kind == kObjectUnit &&
        IsSelectableType(type) && CARRIED_OBJECTS.count < kMaxCarriedObjects)
        CARRIED_OBJECTS.items[size_t(CARRIED_OBJECTS.count++)] = &o;

    bool visible = true;
    if (!skipVisibilityTest) {
        // The visibility service may change buildingFogState, so the old value is kept to notice
        // the change. A type that is never shown skips the service and keeps its state.
        const int before = o.buildingFogState;
        visible = !services.neverShown(type) && services.isVisibleToLocalPlayer(o);
        if (kind == kObjectBuilding && unit_pool && !asBase) {
            if (o.buildingFogState != before) services.buildingSightChanged(o, before, o.buildingFogState);
        } else if (kind == kObjectUnit) {
            // Runs even when the unit turns out not to be visible, and once per call, so adding a
            // unit twice in a frame would step its transparency twice.
            services.stepTransparency(o);
        }
    }
    if (!visible || o.hidden) return;

    Sprite* sprite = nullptr;
    const bool has_frame = o.sprite != kNoSprite && SpriteOf(o.sprite) != nullptr;
    if (has_frame && !asBase) {
        sprite = SpriteOf(o.sprite);
        // The base goes in before the frame so that it is painted beneath it.
        if (kind == kObjectBuilding) AddObject(list, o, true, true);
    } else if (kind == kObjectBuilding && map->InMap(o.cellX, o.cellY)) {
        // A base, or a building without a usable frame of its own, takes the object_sprite stored
        // in its cell.
        const uint16_t n = map->Cell(o.cellX, o.cellY).object_sprite;
        sprite = n == kNoSprite ? nullptr : SpriteOf(n);
    }
    if (sprite == nullptr) return;
    // A child is drawn only if the type of its parent has link slots; cargo of an ordinary carrier
    // ends here.
    if (o.parent != nullptr && o.parent != &o && !DrawsChildren(*o.parent)) return;

    const SCREEN_POSITION ground = ComputeScreenPosition(o, false);
    const ISO_POINT offset = ScreenOffset(*map);
    int32_t x = ground.x + offset.x;
    const int32_t ground_y = ground.y + offset.y;
    const int32_t raised_y = ground_y - ground.height;
    bool mirrored = o.mirrored != 0;
    if (asBase) {
        // The base is shifted instead of being drawn mirrored: a footprintWidth of 2 gives 3 - 64,
        // that is 61 pixels to the left.
        if (mirrored) x += kMirrorShift - 32 * type.footprintWidth;
        mirrored = false;
    }

    const GAME_OBJECT* target = o.command.target;
    const bool flying_effect = kind == kObjectProjectile || kind == kObjectEffect;
    // A projectile or effect is sorted by the type of its target, so a shot at a flyer is painted
    // in pass B with it. Without a typed target its own type decides.
    const OBJECT_TYPE* pass_type = flying_effect && target != nullptr && target->type != nullptr ? target->type : &type;
    const bool parts_of_building = o.parent != nullptr && KindOf(*o.parent) == kObjectBuilding;
    // Palette form is for units that neither gather nor belong to a building. A sprite already in
    // state 2 is taken as a texture, since PrepareSprite would otherwise unload it and load it
    // again.
    const uint8_t entry_kind = kind == kObjectUnit && !type.gathersResources && !parts_of_building && sprite->state != 2
                                   ? kEntryPalette
                                   : kEntryTexture;
    if (!PrepareSprite(*sprite, entry_kind, mirrored)) return;

    int32_t row_index = GetDepthRow(list, o.cellX, o.cellY);
    // One row further than the cell, so the effect is painted over what stands there; the last row
    // is the limit.
    if (flying_effect) row_index = std::min(row_index + 1, list.rowCount - 1);
    DRAW_ENTRY* entry = nullptr;
    IF_ON_WINDOW_DATA placement;

    // The sprite numbered one higher is the shadow. It is placed at the ground height while the
    // object is raised, so the distance between them shows the altitude. A shadow outside the
    // window does not keep the object from being drawn.
    Sprite* twin = sprite->followed_by_companion ? SpriteOf(o.sprite + 1) : nullptr;
    if (twin != nullptr && has_frame && !asBase) {
        if (PrepareSprite(*twin, kEntryTexture, mirrored) && Place(*twin, mirrored, x, ground_y, placement)) {
            auto* shadow = static_cast<DRAW_ENTRY*>(list.passB[row_index].AddItem(kRowSprite));
            shadow->sprite = twin;
            shadow->kind = kEntryTexture;
            shadow->mode = static_cast<uint8_t>(kDrawShadow | (mirrored ? kDrawMirrored : 0));
            shadow->placement = placement;
        }
        if (!Place(*sprite, mirrored, x, raised_y, placement)) return;
        entry = static_cast<DRAW_ENTRY*>(list.passB[row_index].AddItem(kRowSprite));
    } else {
        if (!Place(*sprite, mirrored, x, raised_y, placement)) return;
        GAME_OBJECT* root = o.root != nullptr ? o.root : &o;
        const int32_t links = LinkSlotCount(*root);
        if (links > 0) {
            DRAW_LIST::LINK_RESERVATION* reserved = nullptr;
            for (DRAW_LIST::LINK_RESERVATION& r : list.linkReservations)
                if (r.root == root) reserved = &r;
            // The first part to arrive reserves a run of neighbouring entries for the whole
            // composite, so the painting order follows the link slots and not the order of the
            // calls. All later parts use that row, whatever their own cell. The reservation keeps
            // indexes, not pointers, because the row's entries may move as it grows.
            if (reserved == nullptr) {
                DRAW_LIST_ROW& row = list.passA[row_index];
                list.linkReservations.push_back({root, row_index, row.entries.count});
                for (int32_t i = 0; i < links + 2; ++i) row.AddItem(kRowSprite);
                reserved = &list.linkReservations.back();
            }
            // The root's base takes place 0, its frame place 1, and the frame in link slot s place
            // s + 2. With three links the run has five places, and slot 2 lands on the last one,
            // 4.
            const int32_t slot = root == &o ? 0 : o.parentSlotNumber + 1;
            const int32_t place = reserved->first + std::min(slot + (asBase ? 0 : 1), links + 1);
            entry = &list.passA[reserved->row].entries[place];
            *entry = DRAW_ENTRY();
        } else {
            // While the tab service answers true, units without a parent are lifted into pass B,
            // which puts them in front of buildings drawn in pass A.
            const bool air =
                pass_type->moveClass == 8 || (services.tabHeld() && kind == kObjectUnit && o.parent == nullptr);
            entry = static_cast<DRAW_ENTRY*>((air ? list.passB : list.passA)[row_index].AddItem(kRowSprite));
        }
    }

    entry->sprite = sprite;
    entry->teamColour =
        static_cast<uint16_t>(GetFlashColour(PlayerColour(o.owner), o.hitFlash != 0, o.madnessTicks > 0));
    entry->kind = entry_kind;
    entry->mode = kDrawNormal;
    // The marker decides what can be picked: EntryObject accepts only kPickObjectPool, so ghosts
    // and passive objects are never targets. The slot in y is filled in only for units and
    // buildings of the main pool.
    if (IsInPool(kPoolGhosts, o)) {
        entry->x = kPickGhostPool;
        entry->mode = kDrawDark;
    } else if (IsInPool(kPoolPassive, o)) {
        entry->x = kPickPassivePool;
    } else {
        entry->x = kPickObjectPool;
    }
    if (unit_pool && (kind == kObjectUnit || kind == kObjectBuilding)) entry->y = Short(GetPool(kPoolMain)->SlotOf(&o));
    // The object's value counts from 1, with 0 meaning opaque, so 1 selects the first transparency
    // pair. This replaces the mode chosen above, which is why the mirrored bit is added
    // afterwards.
    if (o.transparency > 0) {
        entry->mode = kDrawTransparent;
        entry->transparency = static_cast<uint8_t>(o.transparency - 1);
    }
    if (mirrored) entry->mode |= kDrawMirrored;
    entry->placement = placement;

    if (services.tildeHeld() && unit_pool && !asBase && !IsInSelection(PlayerSelection(LOCAL_PLAYER), o) &&
        services.isPickable(o) &&
        MARKED_OBJECTS.count < kSelectionCapacity)
        AddToSelection(MARKED_OBJECTS, o);

    if (((kind == kObjectUnit && o.parent == nullptr && services.isPickable(o)) ||
         (kind == kObjectBuilding && !asBase)))
        services.plotOnMinimap(o);

    // The rest is the production label: only a finished building of the local player or an ally,
    // with a produce command for something other than a building, gets one.
    if (kind != kObjectBuilding || asBase || !AlliedWithLocal(o.owner) || o.builtPoints != o.maxHitPoints) return;
    if (o.command.code != kCommandProduce) return;
    const OBJECT_TYPE* made = TypeAt(o.command.type_index == 0xFFFF ? -1 : o.command.type_index);
    if (made == nullptr || made->kind == kObjectBuilding) return;
    Sprite* icon = SpriteOf(made->productionPicture != -1 ? made->productionPicture : made->selectPicture);
    if (icon == nullptr) return;
    // Uses the placement of the building's own sprite, so the icon is centred on its visible
    // rectangle and its lower edge sits at the middle.
    const int32_t cx = (placement.x0 + placement.x1) / 2, cy = (placement.y0 + placement.y1) / 2;
    auto* label = static_cast<PRODUCTION_LABEL*>(list.passA[row_index].AddItem(kRowLabel));
    label->x = Short(cx - icon->Width() / 2);
    label->y = Short(cy - icon->Height());
    label->icon = icon;
    label->percent = static_cast<uint8_t>(ProgressPercent(o.command.x, made->productionTime));
}

MINIMAP_MARK_BATCH* DrawList::GetFreeMinimapMarks(DRAW_LIST& list) {
    MINIMAP_MARK_LIST& marks = list.minimapMarks;
    // A batch counts as free while it is empty, so two calls without filling the first return the
    // same one. The list owns the batches through pointers, so a batch handed out stays where it
    // is when the vector grows.
    for (int32_t i = 0; i < marks.count; ++i)
        if (marks.batches[size_t(i)]->count == 0) return marks.batches[size_t(i)].get();
    marks.batches.push_back(std::make_unique<MINIMAP_MARK_BATCH>());
    ++marks.count;
    return marks.batches.back().get();
}

void DrawList::Render(DRAW_LIST& list) {
    if (CurrentSpriteManager != nullptr) CurrentSpriteManager->SelectFrameSurface();
    // Objects are taken once per render, so the record starts empty each time. PICK_VALUE and
    // MOUSE_TARGET are not reset here; their starting values are up to the caller.
    taken_roots.clear();
    DrawMarkerList(list.markers1);
    for (int32_t r = 0; r < list.rowCount; ++r) list.passA[r].Draw();
    DrawMarkerList(list.markers2);
    for (int32_t r = 0; r < list.rowCount; ++r) list.passB[r].Draw();
    if (CurrentSpriteManager != nullptr) CurrentSpriteManager->ReleaseFrameSurface();
}

void DrawListObjects::AddObject(GAME_OBJECT& object, bool ghost, int32_t order) {
    (void)order;
    // A ghost stands for a building out of sight: the ghost pass has already decided it stays.
    DrawList::AddObject(list_, object, ghost, false);
}

// --- Drawing --------------------------------------------------------------------------------

void DRAW_ENTRY::Draw() {
    if (sprite == nullptr) return;
    // Objects can be picked in any mode, cells only when drawn normally. The mask takes the
    // mirrored bit off the mode before the comparison.
    const bool pickable = (x == kPickObjectPool && y >= 0) || (x >= 0 && (mode & 0x7F) == kDrawNormal);
    const bool mirrored = (mode & kDrawMirrored) != 0;
    const int draw_mode = mode & 0x7F;
    // Prepared a second time because another entry sharing the sprite may have changed its form
    // after this one was added.
    if (!PrepareSprite(*sprite, kind, mirrored)) return;
    if (kind == kEntryPalette) {
        // Loading may have moved the pixels since the entry was placed.
        placement.geometry = &sprite->geometry;
        placement.pixels = sprite->geometry.pixels;
        placement.data_size = sprite->geometry.data_size;
        CSetIfOnWindowData(&placement);
        // The sprite is shared between players, so the colour has to be set just before each draw.
        if (teamColour != NoTeamColour()) sprite->SetTeamColour(teamColour, false, false);
        int flags = 0;
        if (draw_mode == kDrawDark) {
            flags = 0x170;
        } else if (draw_mode == kDrawTransparent) {
            // Levels past the end of the table use its last pair. The pair is global drawing state
            // and has to be set before the sprite is drawn.
            const TRANSPARENCY_PAIR& pair = TransparencyPairs[std::min<int>(transparency, kTransparencyLevels - 1)];
            CSetTransparents(pair.own, pair.under);
            flags = 0x110;
        }
        AsmSprite(flags | (mirrored ? 1 : 0), 0);
    } else {
        // The form may have changed since the entry was placed: the rectangle stays, the block moves.
        const SPRITE_GEOMETRY* block = PlacedBlock(*sprite, mirrored);
        placement.geometry = block;
        placement.pixels = block->pixels;
        placement.data_size = block->data_size;
        CSetIfOnWindowData(&placement);
        if (teamColour != NoTeamColour()) sprite->SetTextureTeamColour(mirrored, teamColour);
        int texture_mode = 56;
        if (draw_mode == kDrawShadow) {
            texture_mode = 48;
        } else if (draw_mode == kDrawDark) {
            texture_mode = 60;
        } else if (draw_mode == kDrawTransparent) {
            const TRANSPARENCY_PAIR& pair = TransparencyPairs[std::min<int>(transparency, kTransparencyLevels - 1)];
            CSetTransparents(pair.own, pair.under);
            texture_mode = 64;
        }
        AsmLandscapeTexture(texture_mode, nullptr, 0, 0);
    }
    // Comes after the drawing because picking reads the finished pixel back from the frame.
    if (SELECTION_ACTION == 0)
        PickUnderMouse(*this, pickable);
    else
        ApplySelectionAction(*this);
}

void DrawProductionLabel(const PRODUCTION_LABEL& label) {
    Sprite* icon = label.icon;
    if (icon == nullptr || icon->IsEmpty()) return;
    const bool texture = icon->state == 2;
    // Either form will do for an icon: state 2 is drawn as a texture, state 1 as it is, and
    // anything else is loaded first.
    if (!texture && icon->state != 1 && !icon->LoadPixels()) return;
    const SPRITE_GEOMETRY& g = icon->geometry;
    // A negative tint means the icon is drawn in its plain colours.
    const int32_t tint = services.productionTint(label.percent);
    uint8_t scratch[8] = {};
    // The label holds the icon's top left corner, while IfOnWindow wants the anchor point, hence
    // the added anchor and lift.
    if (IfOnWindow(0, &g, label.x + g.anchor_x, label.y + g.anchor_y + g.lift, scratch, 0) & 1) {
        if (tint >= 0) CSetColor(tint);
        if (texture)
            AsmLandscapeTexture(tint >= 0 ? 60 : 56, nullptr, 0, 0);
        else
            AsmSprite(tint >= 0 ? 112 : 0, 0);
    }
    char text[8];
    // The percentage is a byte, so the longest text is "255%" and fits with its terminator.
    std::snprintf(text, sizeof text, "%d%%", int(label.percent));
    const int32_t cx = label.x + icon->Width() / 2, bottom = label.y + icon->Height() - 3;
    // Four black copies, one pixel off on each diagonal, form an outline; the white text has to
    // come last to stay on top.
    services.drawCaptionText(cx - 1, bottom + 1, text, kBlack);
    services.drawCaptionText(cx + 1, bottom + 1, text, kBlack);
    services.drawCaptionText(cx - 1, bottom - 1, text, kBlack);
    services.drawCaptionText(cx + 1, bottom - 1, text, kBlack);
    services.drawCaptionText(cx, bottom, text, kWhite);
    if (Sprite* frame = SpriteOf(services.productionFrameSprite)) {
        const int32_t fx = cx - frame->Width() / 2, fy = label.y + icon->Height() / 2 - frame->Height() / 2;
        frame->Draw(0, fx + frame->geometry.anchor_x, fy + frame->geometry.anchor_y + frame->geometry.lift, 0);
    }
}

void DrawSelectionMarkers(const SELECTION& selection, bool highlighted, bool marked) {
    DRAW_LIST* list = SESSION_DRAW_LIST.get();
    const MapGrid* map = CurrentMap();
    if (list == nullptr || map == nullptr) return;
    // Marked takes precedence over highlighted for the style, but the colour still follows
    // highlighted alone.
    const int style = marked ? 0 : highlighted ? 2 : 1;
    if (selection.kind == kSelectionCell) {
        AddCellMarker(*list, *map, selection, style, highlighted);
        return;
    }
    if (selection.kind != kSelectionObjects) return;
    for (int32_t i = 0; i < selection.count; ++i)
        if (GAME_OBJECT* o = selection.items[i]) AddObjectMarker(*list, *map, *o, style, highlighted);
}

void ApplyMinimapMarks(const MINIMAP_MARK_BATCH& batch) {
    Minimap* minimap = MAIN_MINIMAP ? MAIN_MINIMAP.get() : CurrentMinimap;
    if (minimap == nullptr) return;
    for (int32_t i = 0; i < batch.count; ++i) {
        const MINIMAP_MARK& m = batch.items[i];
        // Codes 0 to 2 are visibility values; others pack a landscape class into bits 4 to 6. Code
        // 0x23 repaints class 0x20 with false, since 0x23 & 0x8F is 3, and 0x21 repaints it with
        // true. The two calls take row and column in opposite order.
        if (m.code >= 0 && m.code <= 2)
            minimap->SetCellVisibility(m.column, m.row, static_cast<uint8_t>(m.code));
        else
            minimap->RepaintLandscapeCell(m.code & 0x70, m.row, m.column, (m.code & 0x8F) != 3);
    }
}

bool PassesSelectionAction(int32_t action, const GAME_OBJECT& o) {
    if (o.type == nullptr) return false;
    const OBJECT_TYPE& t = *o.type;
    const bool mobile = t.actionSlots[kSlotMove] >= 0;
    const bool combat = services.quickSelection(t);
    const EFFECT_RECORD* weapon = t.effects[0].get();
    // Only these four bits choose the filter; other bits set in the action have no effect here.
    switch (action & 0xF00000) {
        case kSelectAll: return true;
        case kSelectWounded: return combat && mobile && o.hitPoints < o.maxHitPoints;
        case kSelectHealthy: return combat && mobile && o.hitPoints >= o.maxHitPoints;
        case kSelectGroundAttackers: return combat && mobile && weapon != nullptr && !weapon->firstWeapons.empty();
        case kSelectAirAttackers: return combat && mobile && weapon != nullptr && !weapon->secondWeapons.empty();
        // Types are compared by address, so a null SELECT_TYPE matches nothing. Objects still
        // under construction are left out.
        case kSelectOfType: return o.type == SELECT_TYPE && o.builtPoints == o.maxHitPoints;
        case kSelectGatherers: return t.gathersResources != 0;
        case kSelectIdleGatherers: return t.gathersResources != 0 && o.command.code == kCommandIdle;
        case kSelectWalkers: return combat && mobile && t.moveClass == 4;
        case kSelectFlyers: return combat && mobile && (t.moveClass == 8 || t.moveClass == 10);
        case kSelectGroupF: return mobile && services.keyGroup(t, 0);
        case kSelectGroupG: return mobile && services.keyGroup(t, 1);
        case kSelectFlashing: return o.hitFlash != 0;
        default: return false;
    }
}
