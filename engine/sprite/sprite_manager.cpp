// The sprite manager: archive registration, the sprite and palette tables, lookups by name and
// the depletion stages of landscape resources.
#include "engine/sprite/sprite_manager.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <string>
#include <string_view>

#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/device/device.h"
#include "engine/platform/platform.h"
#include "engine/raster/raster.h"
#include "engine/sprite/archive_file.h"
#include "engine/sprite/sprite_surface.h"

// Merges the sprite archives of a folder into one numbered sprite table and one palette table, and
// answers lookups by name. AllocateSpriteTables sizes the tables from cached or fresh counts,
// LoadSpriteArchives fills them, and LinkSpriteStages then appends the stage copies; the order
// matters because each step builds on the numbering of the one before. Registered archives stay
// open, so that palettes and other bytes can be read later. Lookups replay answers from a cache or
// search and record them, and a mismatch between cache and archives turns replaying off.
struct SpriteManager::ArchiveFile {
    std::FILE* file = nullptr;
    uint64_t size = 0;
    int32_t palette_count = 0;
    bool palettes_loaded = false;

    ArchiveFile(std::FILE* f, uint64_t s, int32_t palettes) : file(f), size(s), palette_count(palettes) {}
    // Two copies would both close the same file handle.
    ArchiveFile(const ArchiveFile&) = delete;
    ArchiveFile& operator=(const ArchiveFile&) = delete;
    ~ArchiveFile() {
        if (file) std::fclose(file);
    }
};

namespace {

// The smallest sprite record: an empty name, nine values and one byte of pixel data (the end
// code). Counts read from a file are checked against the bytes left with it.
constexpr uint64_t kMinSpriteRecord = 1 + 9 * 4 + 1;

// The values go into the question hash, so changing one makes its recorded answers unfindable.
enum LookupKind : uint8_t { kLookupIndex = 1, kLookupCount = 2, kLookupFirst = 3 };

// The question of a cached lookup: FNV-1a over its kind, its text and its start.
uint32_t Question(LookupKind kind, std::string_view text, int32_t start) {
    // The start is mixed low byte first, so the hash does not depend on the machine's byte order.
    // The cache is asked with this number alone and never sees the text.
    uint32_t h = 2166136261u;
    auto mix = [&h](uint8_t b) {
        h ^= b;
        h *= 16777619u;
    };
    mix(kind);
    for (char c : text) mix(static_cast<uint8_t>(c));
    for (int i = 0; i < 4; ++i) mix(static_cast<uint8_t>(static_cast<uint32_t>(start) >> (8 * i)));
    return h;
}

// Building a view from a null pointer is undefined, so null is turned into the empty text, which
// the lookups treat as not found.
std::string_view TextOf(const char* s) { return s ? std::string_view(s) : std::string_view(); }

// substr stops at the end of a shorter name, which then compares unequal. An empty prefix would
// match every name, so callers deal with that case first.
bool HasPrefix(const String& name, std::string_view prefix) {
    return name.view().substr(0, prefix.size()) == prefix;
}

// Classes 0x20 and 0x30 get their own stage copies in LinkSpriteStages; 0x10 marks the sprites
// that share the felled ones.
int LandscapeClass(const Sprite& s) { return s.landscape_kind & 0x70; }

void ReportArchive(const char* what, const char* file_name, const char* reason) {
    std::string line = what;
    line += file_name ? file_name : "";
    if (reason) {
        line += " (";
        line += reason;
        line += ")";
    }
    kl::ReportErrorLine(line.c_str());
}

// Opens a plain file for binary reading; null when it cannot be opened, is not a plain file or
// is too large for the 32-bit offsets of the sprite entries.
std::FILE* OpenArchive(const std::string& folder, const char* file_name, uint64_t& size) {
    // The caller owns the returned handle and must close it; size is set only on success.
    const std::string path = OsPathOfName(NameInFolder(folder.c_str(), file_name).c_str());
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return nullptr;
    const int64_t bytes = kl::PlainFileSize(file);
    if (bytes < 0 || static_cast<uint64_t>(bytes) > std::numeric_limits<uint32_t>::max()) {
        std::fclose(file);
        return nullptr;
    }
    size = static_cast<uint64_t>(bytes);
    return file;
}

// Holds the result of ScanArchive and is meant for use only when that returned true. The two
// vectors stay empty when the scan only counts.
struct ArchiveScan {
    uint8_t depth = 0;
    int32_t sprite_count = 0;
    int32_t palette_count = 0;
    uint32_t palette_block = 0;
    std::vector<Sprite> sprites;  // kept when registering
    std::vector<uint8_t> companion;
};

// Reads and checks a whole archive: nothing of it is used unless all of it is sound.
bool ScanArchive(std::FILE* file, uint64_t size, int palette_base, bool keep, ArchiveScan& out,
                 const char*& reason) {
    // The file holds a depth byte, a sprite count, that many headers, a palette count and the
    // palettes. The reader remembers a failure, so the loops test ok() and stop by themselves.
    kl::ArchiveFileReader in(file, size);
    out.depth = in.U8();
    if (in.ok() && out.depth != 15 && out.depth != 16) {
        reason = "colour depth neither 15 nor 16";
        return false;
    }
    const int32_t n = in.I32();
    // Tested before the resize, so that a damaged count cannot ask for huge memory. A record takes
    // at least 38 bytes, so 3800 remaining bytes allow at most 100 sprites.
    if (in.ok() && (n < 0 || static_cast<uint64_t>(n) > in.remaining() / kMinSpriteRecord))
        in.Fail("sprite count does not fit the file");
    if (in.ok() && keep) {
        out.sprites.resize(n);
        out.companion.resize(n);
    }
    Sprite scratch;
    for (int32_t j = 0; in.ok() && j < n; ++j) {
        // When only counting, one scratch sprite takes every header in turn, which still checks
        // them all.
        Sprite& s = keep ? out.sprites[j] : scratch;
        const bool companion = s.ReadHeader(in, palette_base);
        if (keep) out.companion[j] = companion;
    }
    // This is where the palette count stands; LoadArchivePalettes comes back to it later. It fits
    // 32 bits because OpenArchive refuses larger files.
    out.palette_block = static_cast<uint32_t>(in.position());
    const int32_t p = in.I32();
    // Each palette takes at least the byte with its colour number, so there cannot be more
    // palettes than bytes left.
    if (in.ok() && (p < 0 || static_cast<uint64_t>(p) > in.remaining()))
        in.Fail("palette count does not fit the file");
    for (int32_t i = 0; in.ok() && i < p; ++i) {
        const uint8_t colours = in.U8();
        // Colours take two bytes each, so a palette of 16 is passed over with 32 bytes.
        in.Skip(2u * colours);
    }
    if (!in.ok()) {
        reason = in.failure();
        return false;
    }
    out.sprite_count = n;
    out.palette_count = p;
    return true;
}

int ClampCount(int64_t v) {
    return static_cast<int>(std::min<int64_t>(v, std::numeric_limits<int32_t>::max()));
}

}  // namespace

namespace kl {

std::vector<std::string> ListSpriteArchives(const std::string& folder) {
    std::vector<std::string> names = ListNamedFiles(folder.c_str(), "gia");
    // std::string compares bytes as unsigned, a shorter name first on a common prefix.
    std::sort(names.begin(), names.end());
    // Cut after sorting, so the same names drop out on each start.
    if (names.size() > static_cast<size_t>(kMaxListedArchives)) names.resize(kMaxListedArchives);
    return names;
}

}  // namespace kl

SpriteManager::SpriteManager() { CurrentSpriteManager = this; }

SpriteManager::~SpriteManager() {
    CloseLookupCache();
    // The rasteriser holds a raw pointer into palettes_, which must be taken back before the
    // vector is destroyed, but not if another table has been set since.
    if (!palettes_.empty() && GetRasterState().palettes == palettes_.data())
        CSetPalitra(nullptr, nullptr, 0);
    if (CurrentSpriteManager == this) CurrentSpriteManager = nullptr;
}

void SpriteManager::Setup(GDevice* device, bool menu_installed) {
    device_ = device;
    if (device_) {
        screen_width = device_->GetWidth();
        screen_height = device_->GetHeight();
    }
    // Colours use 15 bits, which leaves 0x8000 free as the transparency bit. LoadArchivePalettes
    // converts palettes of other depths to this value.
    depth = 15;
    transparency_bit = 0x8000;
    // Comes after the screen size is set, since the background surfaces are made in that size.
    if (menu_installed) CreateBackgroundSurfaces();
}

int SpriteManager::AllocateSpriteTables() {
    int archives = 0, sprites = 0, palettes = 0;
    bool have = false;
    // The answers file begins with three counts that spare a scan of all the archives. This read
    // must come before any lookup, which reads on in the same file.
    if (cache_valid_ && answers_ && answers_reading_) {
        uint8_t b[12];
        if (std::fread(b, 1, sizeof b, answers_) == sizeof b) {
            int32_t v[3];
            // Each count is four bytes, low byte first: 2C 01 00 00 reads as 300.
            for (int i = 0; i < 3; ++i)
                v[i] = static_cast<int32_t>(uint32_t(b[4 * i]) | uint32_t(b[4 * i + 1]) << 8 |
                                            uint32_t(b[4 * i + 2]) << 16 |
                                            uint32_t(b[4 * i + 3]) << 24);
            // Counts the listed archives could not hold come from some other start.
            have = v[0] == listed_count_ && v[1] >= 0 &&
                   static_cast<uint64_t>(v[1]) <= listed_bytes_ / kMinSpriteRecord && v[2] >= 0 &&
                   static_cast<uint64_t>(v[2]) <= listed_bytes_;
            archives = v[0];
            sprites = v[1];
            palettes = v[2];
        }
        if (!have) kl::ReportErrorLine("Sprite lookup answers have no sound counts; counting again");
    }
    if (!have) archives = CountAllArchiveSprites(sprites, palettes);
    counts_[0] = archives;
    counts_[1] = sprites;
    counts_[2] = palettes;
    // Answers that belong to unusable counts are not replayed; recording starts afresh, with
    // counts_ already holding the new totals.
    if (!have && answers_) SwitchAnswersToWriting();

    sprites_.clear();
    // One entry more than counted; RegisterSpriteArchive does not hand it out as room.
    sprites_.resize(static_cast<size_t>(sprites) + 1);
    palettes_.assign(palettes, nullptr);
    palette_sizes_.assign(palettes, 0);
    palette_storage_.clear();
    palette_storage_.resize(palettes);
    // The rasteriser keeps raw pointers into these vectors, so resizing them later would need
    // another call here.
    CSetPalitra(palettes_.data(), palette_sizes_.data(), palettes);
    sprite_count_ = 0;
    palette_count_ = 0;
    archive_count_ = 0;
    // Dropping the old entries also closes their file handles.
    files_.clear();
    files_.resize(archives);
    for (int i = 0; i < kMaxArchives; ++i) {
        archive_names[i] = String();
        archive_first_sprite[i] = 0;
    }
    largest_width = largest_height = largest_any_width = largest_any_height = 0;
    return archives;
}

// Goes through the same sorted list as the counting. A refused archive is passed over and the rest
// are still registered.
void SpriteManager::LoadSpriteArchives() {
    for (const std::string& name : kl::ListSpriteArchives(archive_folder_))
        RegisterSpriteArchive(name.c_str());
}

// Returns the number of the archive's first sprite: with 120 registered, an archive of 30 gives
// 120 and fills 120 to 149. The same value comes back with nothing added when the name is empty,
// already registered or cannot be opened, and -1 when the archive is refused.
int SpriteManager::RegisterSpriteArchive(const char* file_name) {
    const int answer = sprite_count_;
    const std::string_view name = TextOf(file_name);
    if (name.empty()) return answer;
    for (const String& slot : archive_names)
        if (slot.view() == name) return answer;
    uint64_t size = 0;
    std::FILE* file = OpenArchive(archive_folder_, file_name, size);
    if (!file) return answer;
    ArchiveScan scan;
    const char* reason = nullptr;
    // This archive's palettes will follow those already registered, so the current palette count
    // is the base for its headers.
    if (!ScanArchive(file, size, palette_count_, true, scan, reason)) {
        std::fclose(file);
        ReportArchive("Sprite archive refused: ", file_name, reason);
        return -1;
    }
    int slot = 0;
    while (slot < kMaxArchives && !archive_names[slot].IsEmpty()) ++slot;
    if (slot == kMaxArchives) {
        std::fclose(file);
        ReportArchive("Sprite archive refused: ", file_name, "more than 250 archives");
        return -1;
    }
    // Room is checked before any table is changed, so a refused archive leaves them as they were.
    const uint64_t sprite_room = sprites_.empty() ? 0 : sprites_.size() - 1;
    if (static_cast<size_t>(archive_count_) >= files_.size() ||
        static_cast<uint64_t>(sprite_count_) + scan.sprite_count > sprite_room ||
        static_cast<uint64_t>(palette_count_) + scan.palette_count > palettes_.size()) {
        // The tables were sized from counts that do not match the archives: the next start
        // must build the cache again, and this one may not replay answers.
        std::fclose(file);
        ReportArchive("Sprite archive refused: ", file_name, "more than the sprite tables hold");
        RemoveArchiveList();
        if (answers_ && answers_reading_) SwitchAnswersToWriting();
        cache_valid_ = false;
        return -1;
    }
    // No refusal is possible from here on, so the name, entries and counts change together.
    archive_names[slot] = String(name);
    archive_first_sprite[slot] = sprite_count_;
    for (int32_t j = 0; j < scan.sprite_count; ++j) {
        const int n = sprite_count_ + j;
        Sprite& e = sprites_[n];
        e = std::move(scan.sprites[j]);
        // The index into files_, which is not always the name slot. With the palette position and
        // depth below, it lets an entry find its data later.
        e.archive = archive_count_;
        e.palette_block_position = scan.palette_block;
        e.archive_depth = scan.depth;
        // The mark belongs to the entry before, which for the first sprite of an archive is the
        // last one of the previous archive.
        if (scan.companion[j] && n > 0) sprites_[n - 1].followed_by_companion = 1;
        const int w = e.geometry.width;
        const int h = e.geometry.height;
        if (w > 0 && h > 0) {
            // This pair comes from the one sprite of largest area, while the two below are
            // separate maxima. Sprites of 100 by 10 and 20 by 40 give 100 by 10 here but 100 and
            // 40 there.
            if (int64_t(w) * h > int64_t(largest_width) * largest_height) {
                largest_width = w;
                largest_height = h;
            }
            largest_any_width = std::max(largest_any_width, w);
            largest_any_height = std::max(largest_any_height, h);
        }
    }
    sprite_count_ += scan.sprite_count;
    palette_count_ += scan.palette_count;
    // The handle now belongs to the ArchiveFile; up to here each refusal had to close it itself.
    files_[archive_count_] = std::make_unique<ArchiveFile>(file, size, scan.palette_count);
    ++archive_count_;
    return answer;
}

// Adds one archive to the running totals and returns 1. An archive that cannot be opened or is
// unsound returns 0 and leaves the totals alone.
int SpriteManager::CountArchiveSprites(const char* file_name, int& sprites, int& palettes) {
    if (TextOf(file_name).empty()) return 0;
    uint64_t size = 0;
    std::FILE* file = OpenArchive(archive_folder_, file_name, size);
    if (!file) return 0;
    ArchiveScan scan;
    const char* reason = nullptr;
    const bool sound = ScanArchive(file, size, 0, false, scan, reason);
    std::fclose(file);
    if (!sound) return 0;
    sprites = ClampCount(int64_t(sprites) + scan.sprite_count);
    palettes = ClampCount(int64_t(palettes) + scan.palette_count);
    return 1;
}

int SpriteManager::CountAllArchiveSprites(int& sprites, int& palettes) {
    sprites = 0;
    palettes = 0;
    const std::vector<std::string> names = kl::ListSpriteArchives(archive_folder_);
    for (const std::string& name : names) CountArchiveSprites(name.c_str(), sprites, palettes);
    // The number of names listed, including archives that could not be counted, so files_ has a
    // place for each.
    return static_cast<int>(names.size());
}

// Searches the table directly, without the cache. The first of several equal names wins.
Sprite* SpriteManager::FindSprite(const char* name) {
    const std::string_view text = TextOf(name);
    if (text.empty()) return nullptr;
    for (int i = 0; i < sprite_count_; ++i)
        if (sprites_[i].name.view() == text) return &sprites_[i];
    return nullptr;
}

// Replays a recorded answer if there is a usable one, else runs the search and records its result.
// With bypass the cache is neither read nor written. The range low to high is what the caller can
// accept, so a wrong answer never becomes an index outside the table.
int SpriteManager::CachedLookup(uint32_t question, bool bypass, int low, int high,
                                const std::function<int()>& search) {
    if (!bypass && answers_ && answers_reading_) {
        int32_t answer = 0;
        if (ReadCachedAnswer(question, answer)) {
            if (answer >= low && answer <= high) {
                asked_.emplace_back(question, answer);
                return answer;
            }
            kl::ReportErrorLine("Sprite lookup answer outside the sprite table; rebuilding the answers");
            // The search below then gives the real answer, so the caller does not notice the bad
            // one.
            SwitchAnswersToWriting();
        }
    }
    ++search_count_;
    const int answer = search();
    if (!bypass && answers_) RecordAnswer(question, answer);
    return answer;
}

int SpriteManager::GetSpriteIndex(const char* name, bool bypass) {
    const std::string_view text = TextOf(name);
    return CachedLookup(Question(kLookupIndex, text, 0), bypass, -1, sprite_count_ - 1, [&] {
        if (text.empty()) return -1;
        for (int i = 0; i < sprite_count_; ++i)
            if (sprites_[i].name.view() == text) return i;
        return -1;
    });
}

int SpriteManager::CountSpritesWithPrefix(const char* prefix) {
    const std::string_view text = TextOf(prefix);
    return CachedLookup(Question(kLookupCount, text, 0), false, 0, sprite_count_, [&] {
        if (text.empty()) return 0;
        int count = 0;
        // Counts only the first unbroken run: for names A1, A2, B, A3 the prefix A gives 2.
        for (int i = 0; i < sprite_count_; ++i) {
            if (HasPrefix(sprites_[i].name, text))
                ++count;
            else if (count > 0)
                break;
        }
        return count;
    });
}

int SpriteManager::FindFirstSpriteWithPrefix(const char* prefix, int start) {
    const std::string_view text = TextOf(prefix);
    return CachedLookup(Question(kLookupFirst, text, start), false, -1, sprite_count_ - 1, [&] {
        if (text.empty()) return -1;
        // A negative start searches from 0, though the question was hashed with the start as
        // given.
        for (int i = std::max(start, 0); i < sprite_count_; ++i)
            if (HasPrefix(sprites_[i].name, text)) return i;
        return -1;
    });
}

// Since the count covers the first unbroken run and first is where that run starts, the family is
// first to first + count - 1. With no match, first is -1.
bool SpriteManager::FindSpriteFamily(const char* prefix, SPRITE_FAMILY& family) {
    family.count = CountSpritesWithPrefix(prefix);
    family.first = family.count != 0 ? FindFirstSpriteWithPrefix(prefix, 0) : -1;
    return family.count != 0;
}

void SpriteManager::LinkSpriteStages() {
    int resources = 0;
    // Resources are counted first so that the table grows once, before the loop below takes
    // references into it. This must run only once after loading: the copies inherit the class and
    // would get copies of their own.
    for (int i = 0; i < sprite_count_; ++i) {
        const int c = LandscapeClass(sprites_[i]);
        if (c == 0x20 || c == 0x30) ++resources;
    }
    // For example, 1000 sprites with 40 resources need 1121 entries. Growing the table makes
    // pointers given out earlier by GetSprite or FindSprite stale.
    const size_t needed = static_cast<size_t>(sprite_count_) + 3 * static_cast<size_t>(resources) + 1;
    if (sprites_.size() < needed) sprites_.resize(needed);  // moves the entries, frees nothing twice

    auto direct_search = [this](std::string_view name) {
        for (int i = 0; i < sprite_count_; ++i)
            if (sprites_[i].name.view() == name) return i;
        return -1;
    };
    const int felled[3] = {direct_search("Дерево добытое1"_cp.view()),
                           direct_search("Дерево добытое2"_cp.view()),
                           direct_search("Дерево добытое3"_cp.view())};
    // Copies go behind the registered sprites, and sprite_count_ stays at its old value until the
    // end, so the loop never visits them.
    int next = sprite_count_;
    for (int i = 0; i < sprite_count_; ++i) {
        Sprite& full = sprites_[i];
        const int c = LandscapeClass(full);
        if (c == 0x10) {
            // All sprites of this class lead to the same first felled sprite instead of having
            // copies.
            if (felled[0] >= 0) full.stage_link = static_cast<uint16_t>(felled[0]);
            continue;
        }
        if (c != 0x20 && c != 0x30) continue;
        full.stage_link = static_cast<uint16_t>(next);
        for (int k = 0; k < 3; ++k) {
            Sprite& copy = sprites_[next + k];
            copy.archive = full.archive;
            copy.data_position = full.data_position;
            copy.palette_block_position = full.palette_block_position;
            copy.data_size = full.data_size;
            copy.footprint_rows = full.footprint_rows;
            copy.footprint_columns = full.footprint_columns;
            copy.geometry = full.geometry;
            // The geometry was copied whole, so the pixel pointer is dropped; the copy must not
            // refer to pixels of the full entry. Its archive position is the same, so the data can
            // be read again from there.
            copy.geometry.pixels = nullptr;
            copy.geometry.data_size = 0;
            copy.geometry.form = kFormCodes;
            // Taken after the reset above, so the mirrored geometry holds no borrowed pixels
            // either.
            copy.mirrored_geometry = copy.geometry;
            copy.link = -1;
            copy.name = String();
            copy.landscape_kind = full.landscape_kind;
            copy.archive_depth = full.archive_depth;
            copy.capacity = full.capacity;
            copy.team_colour = full.team_colour;
            // The first two copies lead to the next one and the third back to the full entry,
            // closing the cycle that FindStageCycle looks for.
            copy.stage_link = static_cast<uint16_t>(k < 2 ? next + k + 1 : i);
        }
        next += 3;
    }
    // Runs after the main loop, which would overwrite these links for felled sprites already in
    // class 0x10. A missing felled sprite is skipped and leaves the others usable.
    for (int k = 0; k < 3; ++k) {
        if (felled[k] < 0) continue;
        if (k < 2 && felled[k + 1] >= 0) sprites_[felled[k]].stage_link = static_cast<uint16_t>(felled[k + 1]);
        sprites_[felled[k]].landscape_kind = 0x10;
    }
    sprite_count_ = next;
}

// Stage 0 is the fullest and 3 the most depleted. Class 0x10 uses fixed amounts: above 400 is
// stage 0, 201 to 400 stage 1, 101 to 200 stage 2, and 100 or less stage 3.
int SpriteManager::GetResourceStage(int amount, int sprite) {
    const Sprite* s = GetSprite(sprite);
    if (!s) return 0;
    if (LandscapeClass(*s) == 0x10) {
        if (amount > 400) return 0;
        if (amount > 200) return 1;
        if (amount > 100) return 2;
        return 3;
    }
    if (s->capacity == 0) return 0;
    // An amount of 300 from a capacity of 1000 is 30 percent, and 70 / 26 gives stage 2; stage 0
    // lasts down to 75 percent. An amount above capacity makes the value negative, which the clamp
    // turns into 0.
    const int64_t stage = (100 - int64_t(amount) * 100 / s->capacity) / 26;
    // Stages index the four entries of a cycle.
    return static_cast<int>(std::clamp<int64_t>(stage, 0, 3));
}

// The limit is the size of the table and not the sprite count, so spare entries can be reached
// too.
Sprite* SpriteManager::GetSprite(int n) {
    if (n < 0 || static_cast<size_t>(n) >= sprites_.size()) return nullptr;
    return &sprites_[n];
}

// Also null for a valid number whose archive has not had its palettes loaded yet.
uint16_t* SpriteManager::GetPalette(int p) {
    if (p < 0 || static_cast<size_t>(p) >= palettes_.size()) return nullptr;
    return palettes_[p];
}

int SpriteManager::GetPaletteSize(int p) const {
    if (p < 0 || static_cast<size_t>(p) >= palette_sizes_.size()) return 0;
    return palette_sizes_[p];
}

int SpriteManager::GetArchivePaletteCount(int archive) const {
    if (archive < 0 || archive >= archive_count_ || !files_[archive]) return 0;
    return files_[archive]->palette_count;
}

// Reads an archive's palettes on first need and stores them from palette_base on.
bool SpriteManager::LoadArchivePalettes(int archive, uint32_t palette_block_position,
                                        int palette_base, uint8_t archive_depth) {
    if (archive < 0 || archive >= archive_count_ || !files_[archive]) return false;
    ArchiveFile& a = *files_[archive];
    if (a.palettes_loaded) return true;
    a.palettes_loaded = true;  // one attempt: a file that fails now fails again
    kl::ArchiveFileReader in(a.file, a.size);
    in.Skip(palette_block_position);
    // The count must match the one found at registration, otherwise the file has changed while it
    // was open.
    if (in.I32() != a.palette_count) in.Fail("palettes changed");
    for (int32_t i = 0; in.ok() && i < a.palette_count; ++i) {
        const uint8_t n = in.U8();
        // At least one entry is allocated, so an empty palette still has a valid address with a
        // zero in it.
        auto colours = std::make_unique<uint16_t[]>(std::max<int>(n, 1));
        for (int k = 0; k < n; ++k) {
            uint16_t c = in.U16();
            // From 5-6-5 to 5-5-5 the lowest green bit is dropped and red and green move down:
            // 0xFFFF becomes 0x7FFF. The other way they move up and that bit stays 0, so 0x7FFF
            // becomes 0xFFDF.
            if (archive_depth == 16 && depth == 15)
                c = static_cast<uint16_t>(((c >> 1) & 0x7FE0) + (c & 0x1F));
            else if (archive_depth == 15 && depth == 16)
                c = static_cast<uint16_t>(((c & 0x7FE0) << 1) + (c & 0x1F));
            colours[k] = c;
        }
        const int64_t p = int64_t(palette_base) + i;
        // Tested after the colours are read, so a palette cut short by the end of the file is not
        // stored.
        if (!in.ok() || p < 0 || p >= static_cast<int64_t>(palettes_.size())) break;
        // palettes_ is the table the rasteriser sees and palette_storage_ owns the memory; moving
        // the owner does not change the address.
        palettes_[p] = colours.get();
        palette_sizes_[p] = n;
        palette_storage_[p] = std::move(colours);
    }
    if (!in.ok()) {
        kl::ReportErrorLine("Sprite palettes cannot be read from their archive");
        return false;
    }
    return true;
}

bool SpriteManager::ReadArchiveBytes(int archive, uint32_t position, uint32_t size, uint8_t* out) {
    if (archive < 0 || archive >= archive_count_ || !files_[archive]) return false;
    const ArchiveFile& a = *files_[archive];
    // Added in 64 bits: position 4294967290 plus 10 would wrap to 4 in 32 bits and pass the test.
    // The caller's buffer must hold size bytes.
    if (uint64_t(position) + size > a.size) return false;
    return kl::ReadFileAt(a.file, position, out, size);
}
