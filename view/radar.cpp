/*
 * Keeps a single radar screen: a small 16-bit surface with a rotating beam, a fading trail and a
 * list of object blips. DrawRadar advances the beam by one step per call, draws it and the blips,
 * fades the surface at intervals and merges the result into the frame. The list holds plain object
 * pointers, so a listed object must stay valid until its blip is removed. The save functions store
 * those pointers as object references and turn them back into pool slots on loading.
 */
#include "view/radar.h"

#include <cmath>

#include "engine/base/byte_io.h"
#include "engine/device/device.h"
#include "engine/surface/surface16.h"
#include "sim/game_object.h"
#include "sim/object_persistence.h"
#include "sim/object_pool.h"

// Null while there is no radar; adding and drawing then do nothing, and saving writes a count of
// 0.
std::unique_ptr<RADAR> GAME_RADAR;

namespace {

constexpr int kRadarCentre = kRadarSide / 2;
constexpr int kBeamStart = 5;
constexpr int kBeamLength = 25;
constexpr int kFadeFrames = 4;
// Heights below 50 (20 after the scale) leave the radar.
constexpr double kHeightScale = 2.5;
constexpr int32_t kLowestBlipLift = 20;

bool InRadar(int row, int column) { return row >= 0 && row < kRadarSide && column >= 0 && column < kRadarSide; }

// Shifts the later entries down, so order is kept and both arrays stay in step. The index must lie
// below blipCount, as the count drops unconditionally.
void RemoveBlip(RADAR& radar, int32_t index) {
    for (int32_t i = index; i + 1 < radar.blipCount; ++i) {
        radar.blipAngles[i] = radar.blipAngles[i + 1];
        radar.blipObjects[i] = radar.blipObjects[i + 1];
    }
    --radar.blipCount;
    radar.blipAngles[radar.blipCount] = 0;
    radar.blipObjects[radar.blipCount] = nullptr;
}

// Removes from the end, so nothing has to be shifted.
void ClearBlips(RADAR& radar) {
    while (radar.blipCount > 0) RemoveBlip(radar, radar.blipCount - 1);
}

class RadarSaving : public SavedRadar {
public:
    void Write(kl::ByteWriter& out) const override { WriteRadar(out); }
    bool Read(kl::ByteReader& in) override { return ReadRadar(in); }
    void Clear() override {
        if (GAME_RADAR) ClearBlips(*GAME_RADAR);
    }
};
RadarSaving radar_saving;

}  // namespace

RADAR::RADAR(int32_t y) : y(y) {
    // Entry i holds the start of the band of 32 below its own: entry 3 covers pixels 96 to 127 and
    // holds 64.
    for (int i = 2; i < kRadarFadeLevels; ++i) fadeTable[i] = static_cast<uint16_t>((i - 1) * 32);
    // Tests and tools without a display device get a surface of their own.
    device_surface_ = CurrentDevice != nullptr;
    surface = device_surface_ ? CurrentDevice->NewSurface() : new GSurface16;
    if (surface != nullptr) surface->Allocate(kRadarSide, kRadarSide);
}

RADAR::~RADAR() {
    if (surface == nullptr) return;
    // Must match how the constructor obtained the surface, which is why that choice is remembered
    // rather than tested again here.
    if (!device_surface_) delete surface;
    // A device that is gone has freed its surfaces already.
    else if (CurrentDevice != nullptr) CurrentDevice->DeleteSurface(surface);
}

void CreateRadar(int32_t y) {
    // Releases the old radar and its surface before the new one is built, so the two never
    // coexist.
    GAME_RADAR.reset();
    GAME_RADAR = std::make_unique<RADAR>(y);
}

void FreeRadar() { GAME_RADAR.reset(); }

void AddRadarBlip(GAME_OBJECT& object) {
    RADAR* radar = GAME_RADAR.get();
    if (radar == nullptr || radar->blipCount >= kRadarBlipCapacity || radar->blipCount < 0) return;
    // Cells 10 and 20 give 30 * 7 % 360 = 210.
    radar->blipAngles[radar->blipCount] = (object.cellX + object.cellY) * 7 % 360;
    radar->blipObjects[radar->blipCount] = &object;
    ++radar->blipCount;
}

void DrawRadar(GSurface* frame) {
    RADAR* radar = GAME_RADAR.get();
    if (radar == nullptr || radar->surface == nullptr || frame == nullptr) return;
    RADAR& r = *radar;
    const SURFACE_LOCK screen = r.surface->Lock();
    if (screen.pixels == nullptr || r.surface->GetWidth() < kRadarSide || r.surface->GetHeight() < kRadarSide) return;
    r.rowSkip = screen.pitch / static_cast<int>(sizeof(uint16_t)) - kRadarSide;
    const auto pixel = [&](int row, int column) -> uint16_t& { return kl::PixelRow(screen, row)[column]; };

    r.beamAngle += 2;
    // The angle is tested after the step, so 360 itself is still drawn before the beam returns to
    // 0.
    if (r.beamAngle > 360) r.beamAngle = 0;
    const double theta = r.beamAngle * r.degreeFactor;
    const double s = std::sin(theta), c = std::cos(theta);
    for (int k = 1; k <= kBeamLength; ++k) {
        // Cosine drives the row and sine the column, so angle 0 points down the surface. The beam
        // covers radii 6 to 30.
        const int row = static_cast<int>(kRadarCentre + (kBeamStart + k) * c);
        const int column = static_cast<int>(kRadarCentre + (kBeamStart + k) * s);
        if (InRadar(row, column)) pixel(row, column) = r.beamColour;
    }

    // Blips sit on the beam, a little further out the higher their object flies.
    for (int32_t i = 0; i < r.blipCount;) {
        const GAME_OBJECT* object = r.blipObjects[i];
        // Height 50 gives lift 20 and stays; 49 gives 19.6, cut to 19, and is removed.
        const int32_t lift =
            object != nullptr ? static_cast<int32_t>(static_cast<int16_t>(object->height) / kHeightScale) : 0;
        if (object == nullptr || object->hidden || lift < kLowestBlipLift) {
            RemoveBlip(r, i);
            // The next blip has moved into slot i, so i must not advance.
            continue;
        }
        const int row = static_cast<int>(kRadarCentre + kBeamStart * c + lift * 0.01 * c);
        const int column = static_cast<int>(kRadarCentre + kBeamStart * s + lift * 0.01 * s);
        // A very high object would put its square outside the screen.
        for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
                if (InRadar(row + dy, column + dx)) pixel(row + dy, column + dx) = r.blipColour;
        ++i;
    }

    // Runs after drawing, so on every fourth call the fresh beam and blips are dimmed too.
    if (++r.fadeCounter >= kFadeFrames) {
        r.fadeCounter = 0;
        for (int row = 0; row < kRadarSide; ++row)
            for (int column = 0; column < kRadarSide; ++column) {
                uint16_t& p = pixel(row, column);
                // Each pass lowers a pixel by one band and drops its low five bits.
                p = r.fadeTable[(p / 32) % kRadarFadeLevels];
            }
    }

    const SURFACE_LOCK to = frame->Lock();
    if (to.pixels == nullptr) return;
    for (int row = 0; row < kRadarSide; ++row) {
        // Widened to 64 bits so that a position near the integer limit cannot overflow before the
        // range test.
        const int64_t fy = int64_t{r.y} + row;
        if (fy < 0 || fy >= frame->GetHeight()) continue;
        uint16_t* line = kl::PixelRow(to, static_cast<int>(fy));
        for (int column = 0; column < kRadarSide; ++column) {
            const int64_t fx = int64_t{r.x} + column;
            // OR lets black radar pixels leave the frame as it was.
            if (fx >= 0 && fx < frame->GetWidth()) line[fx] |= pixel(row, column);
        }
    }
    frame->SetDirty(true);
}

void WriteRadar(kl::ByteWriter& out) {
    const RADAR* radar = GAME_RADAR.get();
    const int32_t count = radar != nullptr ? radar->blipCount : 0;
    out.I32(count);
    for (int32_t i = 0; i < count; ++i) {
        WriteObjectRef(out, radar->blipObjects[i]);
        out.I32(radar->blipAngles[i]);
    }
}

bool ReadRadar(kl::ByteReader& in) {
    // Done before anything is read, so a failed load leaves the radar empty rather than with old
    // pointers.
    if (GAME_RADAR) ClearBlips(*GAME_RADAR);
    const int32_t count = in.I32();
    if (!in.ok() || count < 0 || count > kRadarBlipCapacity) return false;
    // Entries are gathered here and copied to the radar only once the whole list has been read.
    GAME_OBJECT* objects[kRadarBlipCapacity] = {};
    int32_t angles[kRadarBlipCapacity] = {};
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        const int32_t id = in.I32();
        GAME_OBJECT* object = nullptr;
        // An identifier of -1 means no object and has no slot number after it.
        if (in.ok() && id != -1) {
            const int32_t slot = in.I32();
            // Identifiers other than 0-3 name the research pool.
            OBJECT_POOL* pool = GetPool(id >= kPoolMain && id <= kPoolPassive ? id : kPoolResearch);
            if (!in.ok() || pool == nullptr || slot < 0 || slot >= pool->count || slot >= pool->Capacity())
                return false;
            object = &(*pool)[slot];
        }
        // Read even for an entry without an object, to keep the stream aligned. Such entries are
        // then dropped: three entries with an empty middle one leave two.
        const int32_t angle = in.I32();
        if (!in.ok()) return false;
        if (object == nullptr) continue;
        objects[kept] = object;
        angles[kept++] = angle;
    }
    // Without a radar the data is still consumed and the load succeeds.
    if (RADAR* radar = GAME_RADAR.get()) {
        for (int32_t i = 0; i < kept; ++i) {
            radar->blipObjects[i] = objects[i];
            radar->blipAngles[i] = angles[i];
        }
        radar->blipCount = kept;
    }
    return true;
}

void InstallRadarSaving() { SetSavedRadar(&radar_saving); }
