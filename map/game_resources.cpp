/*
 * Keeps the run's single GAME_RESOURCES and fills it in one pass. LoadGameResourceData drops what
 * an earlier load left, reads the settings that switch later steps on or off, opens the sprite
 * archives and their lookup cache, then reads the object types and looks up sprites and texts by
 * name, calling the option callbacks in between. LoadCursorTable runs within that pass once the
 * sprites are bound, and FreeGameResources drops the sprites, types and research table again.
 */
#include "map/game_resources.h"

#include <string>

#include "data/ellipse_cache.h"
#include "data/game_config.h"
#include "data/object_type_reader.h"
#include "data/rate_patterns.h"
#include "data/sound_samples.h"
#include "data/sprite_binding.h"
#include "data/trigger.h"
#include "engine/base/cp1251.h"
#include "engine/platform/platform.h"
#include "engine/raster/raster.h"
#include "engine/text/language_texts.h"
#include "map/fog.h"

namespace {

GAME_RESOURCES resources;

constexpr int kPlayerSlots = 8;
// Half-cells a side; one spans two cells each way, so 260 serves maps of up to 520 cells a side.
constexpr int kFogTileCacheSide = 260;
// The index here is the index in placementGridSprites, and the order is also that of the replayed
// lookups, so a name can't simply be put in between.
constexpr const char* kPlacementGridSprites[kPlacementGridSpriteCount] = {
    "NetEnabledFew", "NetEnabledLarge", "NetDisabledFew", "NetDisabledLarge", "NetUnitFew"};
constexpr const char* kComparisonIcons[kComparisonIconCount] = {"Logic=",  "Logic!=", "Logic<",
                                                                "Logic>",  "Logic<=", "Logic>="};

// Parts that later work fills; the order of the calls is the loading's.
void ClearHeldKeys() {}
void CreateSelections() {}
void ResetScratchObject() {}
void SetupTurnPatterns(int32_t /*latency*/) {}

int32_t Lookup(SpriteManager& sprites, const char* name) { return sprites.GetSpriteIndex(name); }

std::string ProgramFolder(GPlatform* platform) {
    return platform ? platform->GetProgramFolder() : std::string();
}

}  // namespace

GAME_RESOURCES& GetGameResources() { return resources; }

// Writes the capacity into sprites first to first + count - 1 of each family, so the families must
// have their ranges by now. A missing sprite is skipped and an empty family changes nothing.
void LoadCursorTable(SpriteManager& sprites) {
    resources.dayAndNight = GAME_CONFIG.dayAndNight ? 5 : 0;
    auto set_family = [&](const SPRITE_FAMILY& family, uint16_t capacity) {
        for (int i = 0; i < family.count; ++i)
            if (Sprite* s = sprites.GetSprite(family.first + i)) s->capacity = capacity;
    };
    static constexpr uint16_t kStones[] = {600, 800, 1000};  // the largest keeps its own
    static constexpr uint16_t kMinerals[kRockSizeCount] = {500, 800, 1200, 1500};
    static constexpr uint16_t kTrees[] = {500, 600, 700, 800, 1000};
    for (int i = 0; i < 3; ++i) set_family(RockFamilies.stones[i], kStones[i]);
    for (int i = 0; i < kRockSizeCount; ++i) set_family(RockFamilies.minerals[i], kMinerals[i]);
    for (TREE_FAMILY& tree : TreeFamilies)
        for (int i = 0; i < 5; ++i) set_family(tree.kinds[i], kTrees[i]);
    sprites.LinkSpriteStages();
}

bool LoadGameResourceData(const GAME_RESOURCE_OPTIONS& options) {
    // Both may be null; the steps that use the platform check for that, and the folder is then
    // plain "Object".
    GPlatform* platform = options.platform ? options.platform : CurrentPlatform;
    // useSplash is looked at on each call, so nothing should be reported before ReadGameConfig has
    // run.
    auto progress = [&](const char* text) {
        if (GAME_CONFIG.useSplash && options.progress) options.progress(text);
    };
    FreeGameResources();

    // Settings first: everything below reads them.
    GAME_CONFIG.inputLog = false;
    ReadGameConfig(ProgramFolder(platform).c_str());
    SetupTurnPatterns(GAME_CONFIG.networkLatency);

    LANGUAGE_TEXTS* texts = GetLanguageTexts();
    resources.sprites = std::make_unique<SpriteManager>();
    SpriteManager& sprites = *resources.sprites;
    // Without a device nothing is drawn: no background surfaces.
    sprites.Setup(options.device, GAME_CONFIG.menusInstalled && options.device);
    progress("Developer.png");
    // The pause needs the splash, a callback and a platform, so a load without a progress callback
    // does not wait.
    if (GAME_CONFIG.useSplash && options.progress && platform) platform->Sleep(1000);
    CSetBit1516(15, kTransparentColour);

    if (options.helpTexts) options.helpTexts();
    ClearHeldKeys();
    CreateSelections();
    kl::CreateMarkerEllipses();
    CreateRatePatternList();

    const char* object_folder = platform ? platform->GetObjectFolder() : "Object";
    if (platform) platform->SetCurrentFolder(object_folder);
    sprites.SetArchiveFolder(object_folder);
    // Opened before the first lookup by name, since the answers are replayed by position.
    sprites.OpenLookupCache(platform ? platform->GetDataFolder() : "", options.editor);
    ResetScratchObject();
    progress("start.jpg");
    progress("1");

    sprites.AllocateSpriteTables();
    sprites.LoadSpriteArchives();
    progress("10");
    BindGameSprites();

    // With the commands off, types and typeLinks stay null, and later steps must test for that as
    // the research table does.
    if (GAME_CONFIG.gameCommands) {
        resources.types = std::make_unique<OBJECT_TYPE_LIST>();
        resources.typeLinks = std::make_unique<OBJECT_TYPE_LINKS>();
        QUE_LOAD_OPTIONS load;
        load.instantProduction = GAME_CONFIG.instantProduction;
        load.removeAggression = GAME_CONFIG.removeAggression;
        load.editor = options.editor;
        load.progress = [&](int percent) { progress(std::to_string(percent).c_str()); };
        LoadGameObjectTypes(*resources.types, *resources.typeLinks, object_folder, load, GetSoundManager());
        progress("50");
        progress("60");
    }
    if (options.afterObjectTypes) options.afterObjectTypes();

    resources.checkBoxSprite = Lookup(sprites, "CheckBox");
    resources.checkBoxFixedSprite = Lookup(sprites, "CheckBoxFixed");
    resources.productionFrameSprite = Lookup(sprites, "Рамка для производства"_cp.c_str());
    FogTiles.Fit(kFogTileCacheSide, kFogTileCacheSide);
    if (options.menuLayouts) options.menuLayouts();

    // Labels count 0 to 6 for each race: i = 9 is past the first seven, so it takes the second
    // race's name and 9 % 7 = 2 as the number at the end.
    for (int i = 0; i < kRacePlayerNameCount; ++i) {
        const std::string label = std::string(i < 7 ? "Карвон"_cp.c_str() : "Ботсвана"_cp.c_str()) + " Название игрока"_cp.c_str() +
                                  std::to_string(i % 7);
        resources.racePlayerNames[i] = CMagicString(texts->GetText(label.c_str()));
    }
    LoadCursorTable(sprites);
    if (options.cursorFamilies) options.cursorFamilies(sprites);
    progress("65");

    resources.offMapSprite = Lookup(sprites, "За картой"_cp.c_str());
    resources.signalSample = LoadSampleIfSoundOn(GetSoundManager(), "Signal.wav");
    // One zeroed row per player slot, with a byte for each type; without types the table stays
    // empty.
    if (resources.types)
        resources.research.assign(kPlayerSlots, std::vector<uint8_t>(size_t(resources.types->typeCount), 0));
    for (int i = 0; i < kPlacementGridSpriteCount; ++i)
        resources.placementGridSprites[i] = Lookup(sprites, kPlacementGridSprites[i]);
    resources.idlerSprites[0] = Lookup(sprites, "Idler_karvon");
    resources.idlerSprites[1] = Lookup(sprites, "Idler_rovivadi");

    SetupFixedTriggers([&](const char* label) { return CMagicString(texts->GetText(label)); },
                       [&](const char* sprite) { return Lookup(sprites, sprite); });
    if (options.operandPictures) options.operandPictures(sprites);
    for (int i = 0; i < kComparisonIconCount; ++i) resources.comparisonIcons[i] = Lookup(sprites, kComparisonIcons[i]);
    progress("70");
    return true;
}

// Works on an empty set as well. Sprite indexes, names and the sample number keep their old values
// until the next load writes them again, so don't use them after this.
void FreeGameResources() {
    resources.research.clear();
    resources.types.reset();
    resources.typeLinks.reset();
    if (resources.sprites) resources.sprites->FreeSurfaces();
    resources.sprites.reset();
}
