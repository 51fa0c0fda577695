#pragma once
// Zone route planner. Units find their way in two levels: a graph over zones of 6 x 6 grid
// cells (each zone knows the connected parts of its passable cells and which parts of its eight
// neighbours each part touches), and cell searches through the next one or two zones of a zone
// path. The planner holds the zone graph, the per-cell search records and the node lists, and
// runs the searches: zone search, cell search, goal seeding, path extraction and the
// reachable-resource scan.
//
// Coordinates are grid coordinates of the MapGrid cell grid including its 6-cell frame: grid
// cell (r, c) is interior cell (r - 6, c - 6). Zone (zr, zc) covers grid rows 6zr..6zr + 5 and
// columns 6zc..6zc + 5; zone row 0 and zone column 0 lie wholly in the frame.
//
// Searches never clear their grids: every search takes a fresh generation (NextGeneration), the
// start wave stamps g, the goal wave g + 1, and older stamps mean nothing. Routes are game state:
// the searches depend only on the map, the zones and the generation, never on what earlier
// searches left in the lists.
//
// The planner describes one map, the one it was last built or loaded for; a search on another
// map is refused with a line in the error log.
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "data/movement_tables.h"

class MapGrid;
namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

constexpr int32_t kZoneSide = 6;
constexpr int32_t kZoneCellCount = 36;
constexpr int32_t kZoneBorderCellCount = 20;
constexpr int32_t kSearchDirectionCount = 8;
constexpr int32_t kMaxZoneParts = 15;       // part indexes 0-14; nibble 15 means none
constexpr uint8_t kPartNone = 255;          // GetCellPart without a part
constexpr uint8_t kPartNibbleNone = 15;
constexpr uint16_t kGenerationReset = 0xFFFC;
constexpr uint16_t kGenerationInitial = 0xFFFF;
constexpr uint16_t kPartStampBuilt = 0xFFFF;
constexpr uint8_t kDirectionNone = 255;
constexpr int32_t kOpenListGrowth = 1000;
constexpr int32_t kLocalSearchPasses = 30;
constexpr int32_t kNoMeetingCost = 1000000;
// Search answers.
constexpr int kRouteFound = 0;
constexpr int kRouteNotFound = 2;
constexpr int kWaveExhausted = 2;
constexpr int kWaveGoesOn = 3;

// The eight steps of the searches, in this order; ROUTE_CELL and ZONE_PART directions and
// saved games index it.
struct SEARCH_DIRECTION {
    int16_t row = 0;
    int16_t column = 0;
    int16_t cost = 0;
};
extern const SEARCH_DIRECTION SearchDirections[kSearchDirectionCount];

// The 20 border cells of a zone as ten pairs (row, column inside the zone): (0, i) and (5, i)
// for i = 0..5, then (j, 0) and (j, 5) for j = 1..4. Link lists keep this order.
struct ZONE_CELL {
    uint8_t row = 0;
    uint8_t column = 0;
    bool operator==(const ZONE_CELL&) const = default;
};
extern const ZONE_CELL ZoneBorderCells[kZoneBorderCellCount];

// The step byte of a path: the direction code (dr + 1) + 4 (dc + 1) in the low nibble; in zone
// paths the part index entered in the high nibble.
inline uint8_t MakePathStep(int row_step, int column_step, int part = 0) {
    return static_cast<uint8_t>(((row_step + 1) + 4 * (column_step + 1)) | (part << 4));
}

struct ROUTE_CELL {
    uint16_t stamp = 0;
    int16_t cost = 0;
    uint8_t direction = 0;  // SearchDirections index of the step that reached the cell
};

struct SEARCH_NODE {
    int16_t row = 0;
    int16_t column = 0;
    // Cell searches: passes the node still waits; zone searches: the part inside the zone.
    uint8_t extra = 0;
    bool operator==(const SEARCH_NODE&) const = default;
};

// A wave's node lists: the current nodes and the nodes waiting for the next pass.
struct OPEN_LIST {
    OPEN_LIST();
    void Push(const SEARCH_NODE& node);
    void PushNext(const SEARCH_NODE& node);
    void Clear() { current.clear(); waiting.clear(); }
    std::vector<SEARCH_NODE> current;
    std::vector<SEARCH_NODE> waiting;
};

struct ZONE_PART {
    uint16_t stamp = kPartStampBuilt;
    int16_t cost = 0;
    uint8_t direction = kDirectionNone;
    uint8_t parent = 0;   // part in the previous zone of the step that reached this one
    uint8_t links[kSearchDirectionCount] = {};  // per direction: bit n for part n of that neighbour
};

// The border cells of the zone that belong to one part.
struct ZONE_LINK {
    std::vector<ZONE_CELL> cells;
};
struct ZONE_LINK_SET {
    std::vector<ZONE_LINK> small_lists;
    std::vector<ZONE_LINK> large_lists;
};

// The parts of one zone and class: a window on the planner's part array of the class, which
// holds every zone's parts one zone after the other in zone order, so that the parts of
// neighbour zones lie near each other for the zone waves. Set by the planner only; a build,
// rebuild or load of the planner moves the windows.
class ZONE_PART_LIST {
public:
    size_t size() const { return size_; }
    bool empty() const { return size_ == 0; }
    ZONE_PART* data() { return data_; }
    const ZONE_PART* data() const { return data_; }
    ZONE_PART& operator[](size_t i) { return data_[i]; }
    const ZONE_PART& operator[](size_t i) const { return data_[i]; }
    ZONE_PART* begin() { return data_; }
    ZONE_PART* end() { return data_ + size_; }
    const ZONE_PART* begin() const { return data_; }
    const ZONE_PART* end() const { return data_ + size_; }

private:
    friend class RoutePlanner;
    ZONE_PART* data_ = nullptr;
    uint32_t size_ = 0;
};

// One zone. The small class serves one-row footprints, the large class larger ones (as 2 x 2).
struct RouteZone {
    ZONE_PART_LIST small_parts;
    ZONE_PART_LIST large_parts;
    std::unique_ptr<ZONE_LINK_SET> links;  // may be absent
    uint32_t build_tick = 0;               // game tick of the last build or restamp
    // Per zone cell, row-major: low nibble small part, high nibble large part, 15 none.
    uint8_t cell_parts[kZoneCellCount] = {};
    ZONE_PART_LIST& Parts(bool large) { return large ? large_parts : small_parts; }
    const ZONE_PART_LIST& Parts(bool large) const { return large ? large_parts : small_parts; }
};

// The route fields the searches read and write; UnitRoute (map/unit_route.h) derives from it
// and owns the path buffers.
class ROUTE_SEARCH_STATE {
public:
    virtual ~ROUTE_SEARCH_STATE() = default;
    // Appends one step to the zone path (zone true) or the local path; false when the path was
    // full, which empties it.
    virtual bool AppendStep(bool zone, uint8_t step) = 0;
    // Reverses the stored steps in place.
    virtual void ReversePath(bool zone) = 0;
    virtual void ClearPath(bool zone) = 0;
    virtual int32_t PathLength(bool zone) const = 0;
    virtual uint8_t PathStep(bool zone, int32_t index) const = 0;

    uint8_t look_ahead = 1;        // local passes that treat other units as obstacles
    uint8_t covered_zones = 0;     // zone steps the current local path completes
    uint16_t current_zone_row = 0;
    uint16_t current_zone_column = 0;
    int16_t remembered_zones[4] = {-1, -1, -1, -1};  // zone row, column of the last two zone searches
    uint8_t zone_slot = 0;         // which remembered pair is overwritten next
};

// The object the route code currently moves (object number, 0 none): the passability test of
// cell searches asks for it, and the zone search's detour goes to it.
extern int32_t RouteObject;

// What the planner asks of the simulation; defaults are harmless, tests put fakes in.
struct ROUTE_PLANNER_HOOKS {
    // After an object got stuck: tries a nearby target. 2 ends the zone search with 0, 1 with 2.
    std::function<int(int32_t object)> issue_detour_move = [](int32_t) { return 0; };
    // Another gatherer works the landscape object at (row, column), interior cells.
    std::function<bool(int32_t object, int32_t row, int32_t column)> is_resource_cell_taken =
        [](int32_t, int32_t, int32_t) { return false; };
    // The current game tick; default: the simulation hooks' game tick.
    std::function<uint32_t()> game_tick;
    // The editor's run-time flag: while set, map changes do not rebuild zones.
    std::function<bool()> editor_running = [] { return false; };
};
ROUTE_PLANNER_HOOKS& GetRoutePlannerHooks();
void ResetRoutePlannerHooks();

// The target of a search: rows row1..row2 by columns column1..column2 (grid coordinates).
struct ROUTE_TARGET {
    int32_t row1 = 0;
    int32_t column1 = 0;
    int32_t row2 = 0;
    int32_t column2 = 0;
};

// What the computer players' resource scan collects (slots: 0 trees, 1 stones, 2 minerals).
struct RESOURCE_SCAN {
    int32_t building = 0;        // object number, 0 none
    uint8_t flag = 0;            // without a building: scan as small; counts twice-rich deposits
    uint8_t mode = 0;            // with a building: test the deposit on the map, else the gatherer
    int32_t threshold = 0;       // amount above which a deposit counts as rich
    bool found_kind[3] = {};
    int32_t origin_row[3] = {-1, -1, -1};     // interior cells
    int32_t origin_column[3] = {-1, -1, -1};
    int32_t amount_sum[3] = {};
    int32_t found_count = 0;
    int32_t rich_count = 0;
};

class RoutePlanner {
public:
    RoutePlanner();
    ~RoutePlanner();
    RoutePlanner(const RoutePlanner&) = delete;
    RoutePlanner& operator=(const RoutePlanner&) = delete;

    // Frees every grid; sizes 0, generation 0xFFFC; describes no map.
    void Free();
    // Free, then rows x columns cells (frame included) and (rows / 6) x (columns / 6) empty zones.
    // False (nothing allocated, a line in the error log) for a size no map can have.
    bool Allocate(int32_t rows, int32_t columns);
    // Builds every zone for the map (allocating to its grid size first when the sizes differ)
    // and stamps each with the game tick; the planner then describes this map.
    void BuildZones(const MapGrid& map);
    // The same zones by the plain builder (each neighbour labelled again, each link flooded
    // cell by cell); kept to check the fast builder against.
    void BuildZonesPlain(const MapGrid& map);
    // Rebuilds the zones around an interior rectangle that changed.
    void RebuildZonesAround(int32_t row, int32_t column, int32_t height, int32_t width, const MapGrid& map);
    void RebuildZonesAroundPlain(int32_t row, int32_t column, int32_t height, int32_t width, const MapGrid& map);
    void BuildZone(int32_t zone_row, int32_t zone_column, const MapGrid& map);
    // Starts a new search: the generation rises by 2, with a full reset at 0xFFFC.
    void NextGeneration();

    void Save(kl::ByteWriter& out) const;
    // Reads what Save wrote for the map (sizes must be the map's + 12). False, with a line in
    // the error log, when anything is short or out of range; the planner is then freed.
    bool Load(kl::ByteReader& in, const MapGrid& map);

    // True when the planner describes the map; otherwise one line in the error log naming `what`.
    bool Describes(const MapGrid& map, const char* what) const;
    const MapGrid* described_map() const { return map_; }

    int32_t rows() const { return rows_; }
    int32_t columns() const { return columns_; }
    int32_t zone_rows() const { return zone_rows_; }
    int32_t zone_columns() const { return zone_columns_; }
    bool InGrid(int32_t row, int32_t column) const {
        return row >= 0 && column >= 0 && row < rows_ && column < columns_;
    }
    bool InZones(int32_t zone_row, int32_t zone_column) const {
        return zone_row >= 0 && zone_column >= 0 && zone_row < zone_rows_ && zone_column < zone_columns_;
    }
    ROUTE_CELL& Cell(int32_t row, int32_t column) { return cells_[size_t(row) * columns_ + column]; }
    const ROUTE_CELL& Cell(int32_t row, int32_t column) const { return cells_[size_t(row) * columns_ + column]; }
    RouteZone& Zone(int32_t zone_row, int32_t zone_column) { return zones_[size_t(zone_row) * zone_columns_ + zone_column]; }
    const RouteZone& Zone(int32_t zone_row, int32_t zone_column) const {
        return zones_[size_t(zone_row) * zone_columns_ + zone_column];
    }

    uint16_t generation = kGenerationInitial;
    OPEN_LIST list_a;  // start waves
    OPEN_LIST list_b;
    OPEN_LIST list_c;  // goal waves
    OPEN_LIST list_d;
    // Searches by the plain waves (every cell asked through GetCellPassability, every link bit
    // tried) instead of the fast ones; the same results, kept to check the fast waves against.
    bool plain_searches = false;
    // The start cell of the last local search (grid), where a failed extraction ends.
    int32_t search_start_row = 0;
    int32_t search_start_column = 0;

    // The part array of a class and, per zone index, where the zone's parts start there (one
    // entry more at the end): zone z holds parts PartStarts(large)[z] up to [z + 1].
    ZONE_PART* ClassParts(bool large) { return class_parts_[large].data(); }
    const uint32_t* PartStarts(bool large) const { return part_starts_[large].data(); }

private:
    // A zone's parts as a build made them, before they go into the part arrays.
    struct BuiltZone {
        int32_t index = 0;
        uint8_t count[2] = {};
        ZONE_PART parts[2][kMaxZoneParts];
    };

    void BuildAllZones(const MapGrid& map, bool plain);
    void RebuildAround(int32_t row, int32_t column, int32_t height, int32_t width, const MapGrid& map, bool plain);
    void BuildZoneWith(int32_t zone_row, int32_t zone_column, const MapGrid& map, bool plain, BuiltZone& built);
    // Puts rebuilt zones (in zone order) into the part arrays.
    void StoreBuiltZones(const std::vector<BuiltZone>& built);
    // Points every zone's part lists at the part arrays.
    void LinkPartLists();

    int32_t rows_ = 0;
    int32_t columns_ = 0;
    int32_t zone_rows_ = 0;
    int32_t zone_columns_ = 0;
    std::vector<ROUTE_CELL> cells_;
    std::vector<RouteZone> zones_;
    std::vector<ZONE_PART> class_parts_[2];  // [large]
    std::vector<uint32_t> part_starts_[2];
    std::vector<BuiltZone> built_zones_;  // rebuild scratch
    const MapGrid* map_ = nullptr;
};

// The program's planner.
extern RoutePlanner GameRoutePlanner;

// Puts RebuildZonesAround of GameRoutePlanner into the cell-query hooks.
void InstallRoutePlanner();

// The part of a grid cell (small or large class); 255 none.
uint8_t GetCellPart(const RoutePlanner& planner, int32_t column, int32_t row, bool large);

struct ZONE_SEARCH {
    RoutePlanner* planner = nullptr;
    bool large = false;
    int32_t range = 0;
    DistanceMetric metric = nullptr;
    const MapGrid* map = nullptr;
    int32_t start_row = 0;
    int32_t start_column = 0;
    ROUTE_TARGET target;
    ROUTE_SEARCH_STATE* route = nullptr;
};
// Zone-level search into the route's zone path: 0 found or none needed, 2 not found.
int SearchZoneRoute(const ZONE_SEARCH& search);

struct LOCAL_SEARCH {
    bool large = false;
    const MapGrid* map = nullptr;
    int32_t start_row = 0;
    int32_t start_column = 0;
    ROUTE_TARGET target;
    ROUTE_SEARCH_STATE* route = nullptr;
};
// Cell-level search towards the goal cells seeded before (SeedZoneGoal): 0 or 2. The end cell
// (grid) goes to end_row and end_column when given.
int SearchLocalRoute(const LOCAL_SEARCH& search, RoutePlanner& planner, int32_t* end_row = nullptr,
                     int32_t* end_column = nullptr);

// Asks the memory for the map cells and search records around a grid cell, where a local
// search will start soon; changes nothing.
void PrefetchAround(const RoutePlanner& planner, const MapGrid& map, int32_t row, int32_t column);

// Marks the goal cells (cell mode) or goal parts (zone mode) at the range around the target;
// true when a marked part was already reached by the start wave.
bool SeedTargetContour(RoutePlanner& planner, const ROUTE_TARGET& target, int32_t range, DistanceMetric metric,
                       bool large, bool zone_mode, int16_t cost, uint16_t stamp, const MapGrid& map,
                       OPEN_LIST* list);

struct ZONE_GOAL {
    RoutePlanner* planner = nullptr;
    bool large = false;
    int32_t range = 0;
    DistanceMetric metric = nullptr;
    const MapGrid* map = nullptr;
    int32_t start_row = 0;
    int32_t start_column = 0;
    ROUTE_TARGET target;
    int32_t zone_row = 0;
    int32_t zone_column = 0;
    uint8_t part = 0;
    bool final = false;
    int16_t cost = -1;
};
// Marks the goal cells of the next local search: 0 when the start already lies in range of the
// final target, else 2.
int SeedZoneGoal(const ZONE_GOAL& goal);

// The best meeting of two waves, start side first.
struct ROUTE_MEETING {
    bool found = false;
    int32_t cost = kNoMeetingCost;
    SEARCH_NODE start_side;
    SEARCH_NODE goal_side;
    int32_t direction = 0;  // SearchDirections index from the start side to the goal side
};

// Writes the path of the last search into the route (zone or local path). end_row and
// end_column get the end position (zone or cell).
void ExtractRoutePath(RoutePlanner& planner, int32_t& end_row, int32_t& end_column, bool large, bool zone_mode,
                      int status, int32_t target_row, int32_t target_column, ROUTE_SEARCH_STATE& route,
                      const ROUTE_MEETING& meeting);

// One pass of a wave (see the .cpp): 0 met, 2 exhausted, 3 goes on.
int ExpandCellWave(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t stamp, uint16_t other_stamp,
                   ROUTE_MEETING& best, const MapGrid& map, int32_t object, RESOURCE_SCAN* scan, bool large);
int ExpandZoneWave(RoutePlanner& planner, OPEN_LIST& list, OPEN_LIST& other, uint16_t stamp, uint16_t other_stamp,
                   ROUTE_MEETING& best, bool large);

// Breadth-first scan from the object (or the scan's building) for the nearest reachable trees,
// stones and minerals; passes counts down by two per pair.
void ScanReachableCells(RESOURCE_SCAN& scan, int32_t object, int32_t passes, MapGrid& map,
                        RoutePlanner& planner);
// For a blocked cell met by the scan (grid coordinates); true stops the scan.
bool ScanCellForResource(int32_t column, int32_t row, RESOURCE_SCAN& scan, RoutePlanner& planner, const MapGrid& map,
                         uint16_t stamp);
