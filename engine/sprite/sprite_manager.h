#pragma once
// Holds Sprite, SpriteManager, the sprite-family and list-entry records and the free functions
// of sprite drawing, run forms and image files.
// Every picture of the map and the game screen that is not a plain image file is a sprite. The
// sprite manager registers the archives (*.gia of the "Object" folder), keeps one entry per
// sprite, loads pixel data on first use, keeps every archive's palettes in one palette table
// that the rasteriser reads, answers lookups by name through a lookup cache, and holds the
// screen surfaces and the rasteriser's target and clip window.
//
// Implemented in: sprite.cpp (entries, pixels, team colours), sprite_manager.cpp (registration,
// tables, lookups, stages), lookup_cache.cpp (the list and answer files), sprite_drawing.cpp
// (surfaces, target, drawing, hit tests), texture_runs.cpp (run forms), image_files.cpp.
#include <cstdint>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "engine/raster/raster.h"
#include "engine/text/string.h"

class GDevice;
class GSurface;
class SpriteSurface;
namespace kl {
class ArchiveFileReader;
class ByteReader;
class ByteWriter;
}  // namespace kl

// The two reserved colours of the 15-bit sprite engine, and the colour reference meaning none.
constexpr uint16_t kTransparentColour = 0x09CE;
constexpr uint16_t kTeamColourMarker = 0x09CF;
constexpr int kNoColourRef = 5006;
constexpr int kMaxArchives = 250;
constexpr int kMaxListedArchives = 1000;
constexpr int kMaxSpriteName = 127;
constexpr int kSlopeTextureEntries = 100;

// A run of consecutive sprites sharing a name prefix.
struct SPRITE_FAMILY {
    int32_t first = -1;
    int32_t count = 0;
};

// Colour-patch list of a sprite in pixel-run form: byte distances from the start of the run
// data to each team-colour pixel (each further one from the previous), and the colour last
// written there. 32-bit distances: a large sprite's runs can be longer than 64 KiB.
struct COLOUR_PATCHES {
    std::vector<uint32_t> distances;
    uint16_t last_colour = kTeamColourMarker;
};

// A slope texture rendered into the texture atlas.
struct SLOPE_TEXTURE {
    uint16_t sprite = 0xFFFF;  // bit 15: a mirrored copy
    uint16_t* pixels = nullptr;
    uint16_t width = 0;
    uint16_t height = 0;
};

// One archive file's directory record as "listgia.lig" keeps it.
struct GIA_LIST_ENTRY {
    int32_t attributes = 0;
    uint32_t creation_low = 0, creation_high = 0;
    uint32_t access_low = 0, access_high = 0;
    uint32_t write_low = 0, write_high = 0;
    uint32_t size_high = 0, size_low = 0;
    std::string name;        // at most 259 bytes
    std::string short_name;  // at most 13 bytes
};

// Nine i32 (attributes, the three times low and high, size high and low), then the name and
// the short name as short strings (an 8-bit length and the bytes), each cut to its field.
// False when the entry is cut off (the reader then fails).
bool ReadGiaListEntry(GIA_LIST_ENTRY& entry, kl::ByteReader& in);
void WriteGiaListEntry(const GIA_LIST_ENTRY& entry, kl::ByteWriter& out);

class Sprite {
public:
    Sprite() = default;
    Sprite(const Sprite&) = delete;
    Sprite& operator=(const Sprite&) = delete;
    Sprite(Sprite&&) noexcept;
    Sprite& operator=(Sprite&&) noexcept;
    ~Sprite();

    // Loads the pixel data from the archive (and the archive's palettes on their first use);
    // false, state 0, when the archive cannot give them.
    bool LoadPixels();
    // Frees pixels or the rendered surface, the mirrored runs, the palette references, the
    // surface cache and both colour-patch lists; state 0.
    void Unload();
    // Writes the team colour into entry 0 of every palette the sprite references.
    void SetTeamColour(int colour, bool flashing, bool flash_only);
    // Reads one sprite record of an archive into this entry (name, header values, data size
    // and position, palette base) and checks its pixel data. Answers whether the name begins
    // with '$'; a record that is cut off or malformed fails the reader.
    bool ReadHeader(kl::ArchiveFileReader& in, int palette_base);

    // Drawing (sprite_drawing.cpp).
    int Draw(int mode, int x, int y, int key);
    bool HitTestImage(int mode, int x, int y, int key);
    bool HitTest(int x, int y, int key);

    // Run forms (texture_runs.cpp).
    void ConvertToTexture(bool edge, bool mirrored);
    void ConvertToPixelRuns(bool with_mirror);
    void BuildMirroredTexture(bool with_mirror);
    void SetTextureTeamColour(bool mirrored, int colour);

    // Rendered surfaces (sprite_surface.cpp).
    void RenderToSurface(GSurface* surface);
    // Renders into the texture atlas through allocate (which copies a surface into the atlas
    // and answers where): flags bit 0 adds a shaded entry, bit 1 mirrored ones.
    void RenderSlopeTexture(int flags, SLOPE_TEXTURE* entries,
                            const std::function<uint16_t*(GSurface&)>& allocate);

    int Width() const { return geometry.width; }
    int Height() const { return geometry.height; }
    bool IsEmpty() const { return archive < 0; }

    int32_t archive = -1;
    uint32_t data_position = 0;
    uint32_t palette_block_position = 0;
    uint32_t data_size = 0;
    std::vector<uint16_t> palette_refs;  // global palette numbers the pixel data selects
    int32_t footprint_rows = 0;
    int32_t footprint_columns = 0;
    SPRITE_GEOMETRY geometry;        // anchor x .. palette base; pixels -> pixel_data
    std::vector<uint8_t> pixel_data;  // codes (state 1) or runs (state 2)
    int32_t link = -1;
    String name;
    int32_t landscape_kind = 0;
    uint8_t followed_by_companion = 0;
    GSurface* surface = nullptr;  // state 3, owned (freed through the device)
    std::vector<uint8_t> mirrored_runs;
    SPRITE_GEOMETRY mirrored_geometry;  // the mirrored runs as the rasteriser reads them
    uint8_t archive_depth = 15;
    uint16_t stage_link = 0;
    uint16_t capacity = 0;
    uint8_t state = 0;  // 0 not loaded, 1 codes, 2 runs, 3 rendered to its surface
    uint16_t team_colour = kTransparentColour;
    std::unique_ptr<SpriteSurface> cache;
    std::unique_ptr<COLOUR_PATCHES> patches;
    std::unique_ptr<COLOUR_PATCHES> mirrored_patches;

    // Points geometry.pixels / data_size / form at pixel_data (and the mirrored block at
    // mirrored_runs).
    void SyncGeometry(uint8_t form);
};

// Loading, drawing and freeing reach the manager through CurrentSpriteManager: a manager makes
// itself current when it is made and clears it when it goes.
class SpriteManager {
public:
    SpriteManager();
    SpriteManager(const SpriteManager&) = delete;
    SpriteManager& operator=(const SpriteManager&) = delete;
    ~SpriteManager();

    // Copies the device and its size, depth 15; makes the background surfaces when the menu
    // is installed (the "Меню установлено" setting, read by the caller).
    void Setup(GDevice* device, bool menu_installed);

    // --- Archives and lookups (sprite_manager.cpp, lookup_cache.cpp) ------------------------
    // The folder the archives are listed from ("Object"); relative names resolve against the
    // platform's current folder. Empty: the platform's current folder.
    void SetArchiveFolder(const std::string& folder) { archive_folder_ = folder; }
    const std::string& GetArchiveFolder() const { return archive_folder_; }
    // Checks "listgia.lig" in the data folder against the archives, rewrites it, and opens the
    // answer file ("rizud_game.aac", or "rizud.aac" for the editor) for reading or writing.
    void OpenLookupCache(const char* data_folder, bool editor = false);
    // Closes the answer file; lookups are computed from then on.
    void CloseLookupCache();
    bool IsCacheValid() const { return cache_valid_; }
    // The "listgia.lig" entries as they were before OpenLookupCache rewrote the list.
    const std::vector<GIA_LIST_ENTRY>& GetPreviousArchiveList() const { return previous_list_; }
    // Lookups computed rather than replayed from the answer file (bypassed ones included).
    int GetSearchCount() const { return search_count_; }
    int AllocateSpriteTables();
    void LoadSpriteArchives();
    // file_name: a name in the archive folder. Answers the number of the archive's first
    // sprite, -1 when the archive is refused (its error line says why).
    int RegisterSpriteArchive(const char* file_name);
    // Adds the archive's sprites and palettes to the two counts; answers 1 when it was
    // counted, 0 when it cannot be opened or is refused.
    int CountArchiveSprites(const char* file_name, int& sprites, int& palettes);
    // Sets the two counts over every archive of the folder; answers the number of archives.
    int CountAllArchiveSprites(int& sprites, int& palettes);
    Sprite* FindSprite(const char* name);
    int GetSpriteIndex(const char* name, bool bypass = false);
    int CountSpritesWithPrefix(const char* prefix);
    int FindFirstSpriteWithPrefix(const char* prefix, int start);
    bool FindSpriteFamily(const char* prefix, SPRITE_FAMILY& family);
    void LinkSpriteStages();
    int GetResourceStage(int amount, int sprite);

    // Entry n, or null outside the table.
    Sprite* GetSprite(int n);
    int GetSpriteCount() const { return sprite_count_; }
    int GetPaletteCount() const { return palette_count_; }
    int GetArchiveCount() const { return archive_count_; }
    // Palette p (global number) and its size; null when not loaded or out of range.
    uint16_t* GetPalette(int p);
    int GetPaletteSize(int p) const;
    // Palettes of an archive (0 for an unknown archive).
    int GetArchivePaletteCount(int archive) const;
    // Loads the palettes of an archive on their first use (Sprite::LoadPixels calls it).
    bool LoadArchivePalettes(int archive, uint32_t palette_block_position, int palette_base,
                             uint8_t archive_depth);
    // Reads size bytes at position of an archive's open file; false when they are not there.
    bool ReadArchiveBytes(int archive, uint32_t position, uint32_t size, uint8_t* out);

    // --- Screen surfaces and drawing state (sprite_drawing.cpp) ----------------------------
    bool InitScreenSurfaces();
    void CreateDepthSurface();
    void CreateBackgroundSurfaces();
    // keep_frame: the "Полноэкранный режим" setting, read by the caller.
    void FreeSurfaces(bool keep_frame = false);
    void SelectWorkSurface();
    void SelectFrameSurface();
    void SelectLandscapeSurface();
    void ReleaseFrameSurface();
    void ReleaseWorkSurface();
    void SelectDepthSurface();
    void SetClipWindow(int x, int y, int width, int height);
    void SaveClipWindow();

    GDevice* GetDevice() const { return device_; }

    // Fields the drawing code and later subsystems use directly.
    int screen_width = 0;
    int screen_height = 0;
    int depth = 15;
    int transparency_bit = 0x8000;
    GSurface* extra_surface = nullptr;
    GSurface* frame_surface = nullptr;
    GSurface* landscape_surface = nullptr;
    GSurface* work_surface = nullptr;
    GSurface* background_surface = nullptr;
    SLOPE_TEXTURE slope_textures[kSlopeTextureEntries];
    String archive_names[kMaxArchives];
    int32_t archive_first_sprite[kMaxArchives] = {};
    int clip_x = 0, clip_y = 0, clip_width = 0, clip_height = 0;
    int saved_clip_x = 0, saved_clip_y = 0, saved_clip_width = 0, saved_clip_height = 0;
    int largest_width = 0, largest_height = 0;          // of the sprite with the largest area
    int largest_any_width = 0, largest_any_height = 0;  // maxima taken independently
    uint8_t* depth_buffer = nullptr;
    uint8_t* target = nullptr;
    int target_pitch = 0;
    bool frame_surface_locked = false;

private:
    friend class Sprite;
    struct ArchiveFile;
    // Appends an answer of a cached lookup (with its question) or reads the next one.
    bool ReadCachedAnswer(uint32_t question, int32_t& answer);
    void RecordAnswer(uint32_t question, int32_t answer);
    // A cached lookup: the next answer of the file when it asks the same question and lies in
    // [low, high], else search() (recorded unless bypassed).
    int CachedLookup(uint32_t question, bool bypass, int low, int high,
                     const std::function<int()>& search);
    // Rewrites the answer file from this start's counts and answers and goes on writing.
    void SwitchAnswersToWriting();
    void RemoveArchiveList();

    GDevice* device_ = nullptr;
    std::string archive_folder_;
    int sprite_count_ = 0;
    int palette_count_ = 0;
    int archive_count_ = 0;
    std::vector<Sprite> sprites_;  // sprite count + 1 entries once allocated
    std::vector<uint16_t*> palettes_;
    std::vector<uint16_t> palette_sizes_;
    std::vector<std::unique_ptr<uint16_t[]>> palette_storage_;
    std::vector<std::unique_ptr<ArchiveFile>> files_;
    // Lookup cache.
    bool cache_valid_ = false;
    std::FILE* answers_ = nullptr;
    bool answers_reading_ = false;
    std::string answer_path_;
    std::string list_path_;
    std::vector<std::pair<uint32_t, int32_t>> asked_;  // this start's questions and answers
    int32_t counts_[3] = {};  // archive, sprite and palette count heading the answer file
    uint64_t listed_bytes_ = 0;  // total size of the listed archives
    int listed_count_ = 0;
    std::vector<GIA_LIST_ENTRY> previous_list_;
    int search_count_ = 0;
};

namespace kl {
// The "*.gia" files of a folder (empty: the current one), at most 1000, in byte order of
// their names.
std::vector<std::string> ListSpriteArchives(const std::string& folder);
}  // namespace kl

// The process-wide manager while it exists (made by the resource loading at start-up).
extern SpriteManager* CurrentSpriteManager;

// The game's counters that team-colour flashing reads (set by the session).
extern int32_t GameTickCounter;
extern int32_t FrameCounter;

int GetFlashColour(int colour, bool flashing, bool flash_only);
// A 15-bit (or 16-bit) screen colour as 0x00BBGGRR.
int ColourToColorRef(int colour, int depth = 15);
// 0x00BBGGRR to the 15-bit depth.
uint16_t ColorRefToColour(int colour_ref);

// --- Drawing (sprite_drawing.cpp) ----------------------------------------------------------
void FillSpriteRect(GSurface* surface, int colour, int x, int y, int width, int height);
void DrawSpriteOnSurface(int fill_colour_ref, GSurface* surface, Sprite* sprite, int x, int y,
                         int single_colour_ref, int team_colour_ref);
void ShiftWindowImage(GSurface* surface, int dx, int dy);
void GetScrollRects(const int first[2], const int second[2], int vertical[4], int horizontal[4]);
// The failure box of InitScreenSurfaces goes through this hook (the platform's message box by
// default); tests replace it.
using SurfaceFailureHook = void (*)(const char* title, const char* text);
void SetSurfaceFailureHook(SurfaceFailureHook hook);
// Set while the editor runs: every sprite is then hit-tested by its image.
extern bool SpriteEditorMode;

// --- Run forms (texture_runs.cpp) ----------------------------------------------------------
// The conversion surface (largest sprite size) and the two pitches the encoders use; made by
// the session start.
extern GSurface* ConversionSurface;
extern int LandscapePitch;
extern int FramePitch;
bool CreateConversionSurface(SpriteManager& manager);
void FreeConversionSurface(SpriteManager& manager);
std::vector<uint8_t> EncodeTextureRuns(const GSurface& surface, const Sprite& sprite);
std::vector<uint8_t> EncodePixelRuns(const GSurface& surface, const Sprite& sprite);
int FindTeamColourPatches(const std::vector<uint8_t>& runs, std::vector<uint32_t>& distances);
void RebaseTextureRuns(int new_pitch, Sprite& sprite, int old_pitch);

// --- Image files and screenshots (image_files.cpp) -----------------------------------------
bool LoadImageToSurface(const char* file_name, GSurface* surface);
GSurface* LoadImageSurface(const char* file_name);
bool DrawSpriteIndexToSurface(int sprite, GSurface* surface, int y);
// Announces a written (or failed) screenshot on the status line; set by the game view.
using StatusTextHook = void (*)(const char* text);
void SetScreenshotStatusHook(StatusTextHook hook);
// Answers the path written, empty when the write failed.
std::string SaveScreenshot(bool announce);
