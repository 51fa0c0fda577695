#pragma once
// The direction and facing tables of movement, the distance operations of routes and range
// tests, and the timing and turning data of moving objects. Direction codes: a step of dr rows
// and dc columns (each -1, 0 or 1) has the code (dr + 1) + 4 * (dc + 1), 5 meaning no move.
// Facings 0-7 go round the circle. Routes and saved games store both: keep the orders.
#include <array>
#include <cstdint>

constexpr int kDirectionCodeCount = 11;
constexpr int kFacingCount = 8;
constexpr int8_t kNoFacing = -1;

struct DIRECTION_STEP {
    int8_t row = 0;
    int8_t column = 0;
};

// Row and column step of each direction code; codes 3, 5 and 7 do not move.
inline constexpr std::array<DIRECTION_STEP, kDirectionCodeCount> DirectionSteps = [] {
    std::array<DIRECTION_STEP, kDirectionCodeCount> steps{};
    for (int code = 0; code < kDirectionCodeCount; ++code)
        if (code != 3 && code != 5 && code != 7)
            steps[code] = {static_cast<int8_t>((code & 3) - 1), static_cast<int8_t>(((code >> 2) & 3) - 1)};
    return steps;
}();

inline constexpr int8_t FacingToDirectionCode[kFacingCount] = {8, 4, 0, 1, 2, 6, 10, 9};

// The facing of a step with row sign sr and column sign sc at 3 * (sr + 1) + (sc + 1).
inline constexpr int8_t SignToFacing[9] = {2, 1, 0, 3, kNoFacing, 7, 4, 5, 6};

// Shared words of the distance operations, set by the caller before measuring: the reference
// point (row1, column1), the far corner of the reference rectangle (row2, column2), the size of
// the footprint measured from, and the result word, in which every operation also leaves the
// Chebyshev distance it worked out (the Euclidean ones too).
struct DISTANCE_REFERENCE {
    int32_t row1 = 0;
    int32_t column1 = 0;
    int32_t row2 = 0;
    int32_t column2 = 0;
    int32_t footprint_rows = 1;
    int32_t footprint_columns = 1;
    int32_t result = 0;
};
extern DISTANCE_REFERENCE DistanceReference;

// Distance from the cell (row, column), or from the footprint whose top-left cell it is, to the
// reference point or rectangle. Euclidean distances round halves down.
using DistanceMetric = int (*)(int row, int column);
int GetChebyshevDistance(int row, int column);
int GetChebyshevDistanceToRect(int row, int column);
int GetEuclidDistance(int row, int column);
int GetEuclidDistanceToRect(int row, int column);
int GetChebyshevDistanceFromRect(int row, int column);
int GetChebyshevDistanceRectToRect(int row, int column);
int GetEuclidDistanceFromRect(int row, int column);
int GetEuclidDistanceRectToRect(int row, int column);

// Indexed by a route's metric index: bit 0 rectangle target, bit 1 Euclidean, bit 2 measured
// from a footprint larger than one cell.
constexpr int kDistanceMetricCount = 8;
inline constexpr DistanceMetric DistanceMetrics[kDistanceMetricCount] = {
    GetChebyshevDistance,         GetChebyshevDistanceToRect,     GetEuclidDistance,
    GetEuclidDistanceToRect,      GetChebyshevDistanceFromRect,   GetChebyshevDistanceRectToRect,
    GetEuclidDistanceFromRect,    GetEuclidDistanceRectToRect,
};

// The move-timing data of ComputeMoveTiming.
inline constexpr double MoveTimingFactors[5] = {0.8, 0.6, 1.0, 0.6, 0.8};
inline constexpr int32_t MoveTimingOffsets[10] = {0, 16, -16, 8, -32, 0, -16, -8, 0, -16};

// GetDirectionToCell's angle thresholds, in radians.
inline constexpr double kDirectionThresholdNear = 0.3925;
inline constexpr double kDirectionThresholdFar = 1.1775;

// The turn flags of the turning step.
constexpr int kTurnFlagCount = 48;
inline constexpr std::array<uint8_t, kTurnFlagCount> TurnFlags = [] {
    std::array<uint8_t, kTurnFlagCount> flags{};
    for (int set : {0, 1, 2, 15, 17, 18, 20, 21, 23, 26, 29, 32, 35, 36, 37, 39, 42, 45}) flags[set] = 1;
    return flags;
}();

// The bit of each player number (chat, groups and turn orders).
inline constexpr uint16_t BitValues[10] = {1, 2, 4, 8, 16, 32, 64, 128, 256, 512};
