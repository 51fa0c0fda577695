// Sprite entries: moving, freeing, the archive record reader, pixel loading and team colours.
#include <algorithm>
#include <string>
#include <utility>

#include "engine/base/error_sink.h"
#include "engine/raster/pixel_codes.h"
#include "engine/sprite/archive_file.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/sprite/sprite_surface.h"
#include "engine/surface/surface.h"

namespace {

// The provider is asked first; the surface is freed and deleted here only when there is no
// provider or it declines. Clearing the caller's pointer makes a second call harmless.
void FreeSurface(GSurface*& surface) {
    if (!surface) return;
    if (!CurrentSurfaceProvider || !CurrentSurfaceProvider->DeleteSurface(surface)) {
        surface->Free();
        delete surface;
    }
    surface = nullptr;
}

// Swapping with an empty vector gives the memory back, which clear() would not do.
template <typename T>
void Release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

}  // namespace

// The assignment unloads this object first, so the members' starting values must already be valid,
// with surface null.
Sprite::Sprite(Sprite&& other) noexcept { *this = std::move(other); }

Sprite& Sprite::operator=(Sprite&& other) noexcept {
    if (this == &other) return *this;
    Unload();
    archive = other.archive;
    data_position = other.data_position;
    palette_block_position = other.palette_block_position;
    data_size = other.data_size;
    palette_refs = std::move(other.palette_refs);
    footprint_rows = other.footprint_rows;
    footprint_columns = other.footprint_columns;
    // A moved vector keeps its buffer, so the geometry's pointers stay right.
    geometry = other.geometry;
    pixel_data = std::move(other.pixel_data);
    link = other.link;
    name = std::move(other.name);
    landscape_kind = other.landscape_kind;
    followed_by_companion = other.followed_by_companion;
    // The source must lose its pointer here, or other.Unload() below would free the surface this
    // sprite now owns.
    surface = std::exchange(other.surface, nullptr);
    mirrored_runs = std::move(other.mirrored_runs);
    mirrored_geometry = other.mirrored_geometry;
    archive_depth = other.archive_depth;
    stage_link = other.stage_link;
    capacity = other.capacity;
    state = other.state;
    team_colour = other.team_colour;
    cache = std::move(other.cache);
    patches = std::move(other.patches);
    mirrored_patches = std::move(other.mirrored_patches);
    // Resets the source's state and its geometry, whose pointers still lead into the buffers taken
    // over here.
    other.Unload();
    return *this;
}

Sprite::~Sprite() { Unload(); }

// Rebuilds both geometries from the buffers they point into. It has to run after each change to
// pixel_data or mirrored_runs, or the raw pointers and sizes go stale.
void Sprite::SyncGeometry(uint8_t form) {
    geometry.pixels = pixel_data.empty() ? nullptr : pixel_data.data();
    geometry.data_size = static_cast<uint32_t>(pixel_data.size());
    geometry.form = form;
    // Saved because the whole-struct copy below overwrites it; it is put back only while there are
    // mirrored runs.
    const int32_t mirrored_pitch = mirrored_geometry.run_pitch;
    mirrored_geometry = geometry;
    mirrored_geometry.run_pitch = mirrored_runs.empty() ? geometry.run_pitch : mirrored_pitch;
    mirrored_geometry.pixels = mirrored_runs.empty() ? nullptr : mirrored_runs.data();
    mirrored_geometry.data_size = static_cast<uint32_t>(mirrored_runs.size());
}

// Drops the loaded data but keeps the archive number, position and size, so LoadPixels can read
// the sprite again. SyncGeometry comes last because it needs the emptied vectors to clear the
// pointers.
void Sprite::Unload() {
    FreeSurface(surface);
    Release(pixel_data);
    Release(mirrored_runs);
    Release(palette_refs);
    cache.reset();
    patches.reset();
    mirrored_patches.reset();
    state = 0;
    SyncGeometry(kFormCodes);
}

// Reads one record and leaves the reader just after its pixel codes. The result is not a success
// flag: true means the name starts with '$', and false covers both other names and failures, so
// callers must ask in.ok().
bool Sprite::ReadHeader(kl::ArchiveFileReader& in, int palette_base) {
    const uint8_t length = in.U8();
    if (length > kMaxSpriteName) {
        in.Fail("sprite name longer than 127 bytes");
        return false;
    }
    char bytes[kMaxSpriteName + 1];
    in.Bytes(bytes, length);
    // Eight header fields in the order assigned below, then the byte size of the pixel codes.
    int32_t values[9];
    for (int32_t& v : values) v = in.I32();
    if (!in.ok()) return false;
    const int32_t size = values[8];
    if (size < 0 || static_cast<uint64_t>(size) > in.remaining()) {
        in.Fail("pixel data beyond the end of the file");
        return false;
    }
    name = String(bytes, length);
    footprint_rows = values[0];
    footprint_columns = values[1];
    geometry.anchor_x = values[2];
    geometry.anchor_y = values[3];
    geometry.lift = values[4];
    geometry.width = values[5];
    geometry.height = values[6];
    geometry.extra = values[7];
    geometry.palette_base = palette_base;
    data_size = static_cast<uint32_t>(size);
    // Taken before Block moves the reader on, since LoadPixels later reads from this position.
    data_position = static_cast<uint32_t>(in.position());
    const uint8_t* data = in.Block(data_size);
    // An empty block may come back as null without being a failure, hence the test of data_size.
    if (!data && data_size) return false;
    kl::PixelCodeReader codes(data, data_size);
    kl::PIXEL_SPAN span;
    // The spans are thrown away; the walk only serves to find out whether the codes reach their
    // end code.
    while (codes.Next(span)) {
    }
    if (!codes.EndedCleanly()) {
        in.Fail("pixel data without its end code");
        return false;
    }
    // With an empty name bytes[0] was never set, so the length is tested first.
    return length > 0 && bytes[0] == '$';
}

// Reads the codes again from the archive and notes which palettes they use. State stays 0 when the
// read fails, so a later call tries again.
bool Sprite::LoadPixels() {
    if (state != 0) return true;
    SpriteManager* manager = CurrentSpriteManager;
    if (!manager || archive < 0) return false;
    std::vector<uint8_t> data(data_size);
    if (!manager->ReadArchiveBytes(archive, data_position, data_size, data.data())) {
        kl::ReportErrorLine(("Sprite pixel data cannot be read: " + std::string(name.view())).c_str());
        return false;
    }
    manager->LoadArchivePalettes(archive, palette_block_position, geometry.palette_base,
                                 archive_depth);
    const int palettes = manager->GetArchivePaletteCount(archive);
    bool reported = false;
    // Turns each archive-relative palette number into a global one and keeps it once: number 3
    // with palette_base 40 is stored as 43. Numbers the archive lacks are left out and reported
    // once per load.
    kl::ForEachPaletteSwitch(data.data(), data.size(), [&](int32_t p) {
        if (p >= palettes) {
            if (!reported)
                kl::ReportErrorLine(("Sprite selects a palette its archive lacks: " +
                                     std::string(name.view())).c_str());
            reported = true;
            return;
        }
        const int global = p + geometry.palette_base;
        // References are 16 bits wide; a larger number would wrap round to a different palette.
        if (global > 0xFFFF) return;
        const uint16_t ref = static_cast<uint16_t>(global);
        if (std::find(palette_refs.begin(), palette_refs.end(), ref) == palette_refs.end())
            palette_refs.push_back(ref);
    });
    // Moved only after the scan above, which still reads data; the geometry must then be pointed
    // at the new buffer.
    pixel_data = std::move(data);
    state = 1;
    SyncGeometry(kFormCodes);
    return true;
}

// Recolours by writing entry 0 of each palette the sprite refers to, leaving the pixels alone. The
// palettes belong to the manager, so other sprites using the same ones change as well. Pixels are
// loaded first because LoadPixels is what fills palette_refs.
void Sprite::SetTeamColour(int colour, bool flashing, bool flash_only) {
    if (state == 0 && !LoadPixels()) return;
    if (palette_refs.empty() || !CurrentSpriteManager) return;
    const int c = GetFlashColour(colour, flashing, flash_only);
    if (c == team_colour) return;
    for (uint16_t ref : palette_refs) {
        uint16_t* palette = CurrentSpriteManager->GetPalette(ref);
        if (palette && CurrentSpriteManager->GetPaletteSize(ref) > 0)
            palette[0] = static_cast<uint16_t>(c);
    }
}
