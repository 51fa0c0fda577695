#pragma once
// The radar of race 2's bottom panel: a 64 x 64 green screen with a beam turning 2 degrees a
// frame and up to seven blips for the local player's flying objects. Lit pixels lose one green
// level every fourth frame; the screen is OR-ed into the frame at (x, y).
#include <cstdint>
#include <memory>

#include "sim/saved_game.h"

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

class GSurface;
struct GAME_OBJECT;

constexpr int kRadarSide = 64;
constexpr int32_t kRadarX = 515;
constexpr int kRadarFadeLevels = 32;

struct RADAR {
    // y: the screen row of the radar's top.
    explicit RADAR(int32_t y);
    ~RADAR();
    RADAR(const RADAR&) = delete;
    RADAR& operator=(const RADAR&) = delete;

    GSurface* surface = nullptr;  // kRadarSide square, cleared when made
    int32_t rowSkip = 0;          // buffer pitch in pixels - kRadarSide, refreshed at each draw
    uint16_t fadeTable[kRadarFadeLevels] = {};  // a green level one step darker
    uint16_t beamColour = 480;                  // green 15 of 31
    uint16_t blipColour = 992;                  // green 31
    int32_t blipAngles[kRadarBlipCapacity] = {};  // kept with each blip, not drawn
    GAME_OBJECT* blipObjects[kRadarBlipCapacity] = {};
    int32_t blipCount = 0;
    int32_t x = kRadarX;
    int32_t y = 0;
    int32_t fadeCounter = 0;  // frames 0 to 4
    int32_t beamAngle = 0;    // degrees
    double degreeFactor = 3.14159 / 180;
    int32_t ownsSurface = 1;

private:
    bool device_surface_ = false;  // made by the display device, released through it
};

// The radar while the local player is of race 2; none otherwise.
extern std::unique_ptr<RADAR> GAME_RADAR;
// Replaces the radar by a new one at screen row y.
void CreateRadar(int32_t y);
void FreeRadar();

// Nothing without a radar or with seven blips.
void AddRadarBlip(GAME_OBJECT& object);
// Turns the beam, draws it and the blips, fades, and ORs the screen into the frame.
void DrawRadar(GSurface* frame);

// Blip count, then each blip's object reference and angle; no radar writes no blips.
void WriteRadar(kl::ByteWriter& out);
// False, no blips kept, for a cut-short section, a count above seven or a reference outside
// the pools' used slots. Blips whose object reads as none are dropped.
bool ReadRadar(kl::ByteReader& in);

// Puts the radar's saved form into the saved game.
void InstallRadarSaving();
