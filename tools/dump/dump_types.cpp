// Prints the object-type database of an "Object" folder as the game links it: every type with
// its values, pictures, links, animations, commands and behaviour records, then the per-side
// lists the simulation and the computer players pick from. Error lines go to stderr. The
// files are only read: stale cached sprite numbers are not written back.
// Usage: dump_types OBJECT_FOLDER [NAME]   (NAME: print only the types whose name holds it)
// The settings come from "game.cfg" beside the folder when there is one.
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_type_link.h"
#include "data/object_type_reader.h"
#include "data/sound_samples.h"
#include "data/sprite_binding.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/sprite/sprite_manager.h"

namespace {

// Loads the object types with the game's own loader and prints them as text. main prepares what
// the loader depends on in order: error sink, settings, sprite archives and game tables, then the
// types and their links. PrintType writes one block per type and PrintLinks the lists per side and
// the choice lists. Both turn indexes into readable names through TypeName, which looks them up in
// this pointer; main sets it once the list is loaded, and before that every type prints as "-".
const OBJECT_TYPE_LIST* g_list = nullptr;

std::string Utf8(std::string_view cp1251) { return kl::Cp1251ToUtf8(cp1251); }

void PrintErrorLine(const char* line) { std::fprintf(stderr, "error.log: %s\n", Utf8(line).c_str()); }

// Accepts any index, so callers pass links without checking them first: a negative one or one past
// the last type gives "-", and 7 gives the number 7 followed by the type's name in quotes.
std::string TypeName(int index) {
    if (index < 0 || !g_list || index >= g_list->typeCount) return "-";
    return std::to_string(index) + " \"" + Utf8(g_list->types[static_cast<size_t>(index)].name.view()) + "\"";
}

// Keeps two cases apart: "-" is a negative index, meaning no picture, while a number followed by
// "?" is a picture that was asked for but that the sprite manager does not have.
std::string SpriteName(int index) {
    if (index < 0) return "-";
    const Sprite* s = CurrentSpriteManager ? CurrentSpriteManager->GetSprite(index) : nullptr;
    return std::to_string(index) + (s ? " \"" + Utf8(s->name.view()) + "\"" : std::string(" ?"));
}

const char* KindName(int kind) {
    static const char* const kNames[] = {"resource", "research", "missile", "unit", "building", "projectile or effect"};
    return kind >= 0 && kind < 6 ? kNames[kind] : "?";
}

// Expects a slot from 0 to kActionSlotCount - 1 and does not check it. Slots below kSlotSpell42
// have a name each, so kNames must follow the slot order; the spell slots share one word. From
// kSlotResourceIdle on, four slots in a row share a name: offsets 0 to 3 give "idle with", 4 to 7
// "move with", and offset 19 is the last that kResource covers.
const char* SlotName(int slot) {
    static const char* const kNames[] = {"idle", "turn", "turn2", "move", "creation", "death", "delay",
                                         "landing", "touch-down", "fall", "take-off", "climb", "link",
                                         "full magic", "mutation", "mutation2", "visible", "invisible",
                                         "corpse raising", "enemy conversion"};
    if (slot < kSlotSpell42) return kNames[slot];
    if (slot < kSlotResourceIdle) return "spell";
    static const char* const kResource[] = {"idle with", "move with", "delay with", "turn with", "turn2 with"};
    return kResource[(slot - kSlotResourceIdle) / 4];
}

// The index must be a valid place in list.types, as it is used unchecked. Links to other types and
// pictures may be unset, because TypeName and SpriteName handle that. Optional parts, such as
// producers, commands and unit names, print nothing when they are empty.
void PrintType(const OBJECT_TYPE_LIST& list, int index) {
    const OBJECT_TYPE& t = list.types[static_cast<size_t>(index)];
    std::printf("%s: side %d, %s (kind %d), move class %d%s%s\n", TypeName(index).c_str(), t.side,
                KindName(t.kind), t.kind, t.moveClass, t.active ? "" : ", inactive",
                t.playable ? ", playable" : "");
    std::printf("  life %d, attack %d, protection %d, speed %d, radius %d, magic %d, invisibility %d\n",
                t.maxLife.base, t.attackPower.base, t.protection.base, t.speed.base, t.radius.base,
                t.maxMagic.base, t.maxInvisibility.base);
    std::printf("  costs wood %d, stone %d, mineral1 %d, mineral2 %d; scores %d/%d; production time %d\n",
                t.costWood, t.costStone, t.costMineral1, t.costMineral2, t.createScore, t.destroyScore,
                t.productionTime);
    std::printf("  flags %08X %08X %08X %08X; special %d/%d, side roles %d%s\n", t.flags, t.flags2,
                t.flags3, t.flags4, t.specialBits, t.specialBits2, t.sideRoles, t.aggressive ? ", aggressive" : "");
    // The first production frame counts only when bit 25 of flags (0x02000000) is set; otherwise
    // "-" is printed, whatever number the field holds.
    std::printf("  pictures: select %s, production %s, first frame %s (%d stages), footprint %dx%d, ellipse %d\n",
                SpriteName(t.selectPicture).c_str(), SpriteName(t.productionPicture).c_str(),
                (t.flags >> 25) & 1 ? SpriteName(t.firstProductionFrame).c_str() : "-", t.constructionFrames, t.footprintWidth,
                t.footprintHeight, t.ellipseIndex);
    std::printf("  producer %s, requires %s, becomes %s, production mode %d", TypeName(t.producerType).c_str(),
                TypeName(t.requiredType).c_str(), TypeName(t.becomesType).c_str(), t.productionMode);
    if (t.producerCount) {
        std::printf(", produced by");
        for (int p = 0; p < t.producerCount; ++p) std::printf(" %s", TypeName(t.producers[p]).c_str());
    }
    std::printf("\n");
    if (!t.producedList.empty()) {
        std::printf("  produces:");
        for (const auto& [type, produced] : t.producedList) std::printf(" %s", TypeName(type).c_str());
        std::printf("\n");
    }
    std::printf("  ai class %d/%d, marks %d%d%d%d%s%s; tick handlers:", t.aiClass, t.aiSubclass, t.aiMarks[0],
                t.aiMarks[1], t.aiMarks[2], t.aiMarks[3], t.enablingResearch ? ", enabling research" : "",
                t.hasAttack ? ", attacks" : "");
    for (uint8_t h : t.tickHandlers) std::printf(" %d", h);
    std::printf("\n");
    std::printf("  slots:");
    // A negative entry marks an unused slot; 0 is a real value and is printed.
    for (int slot = 0; slot < kActionSlotCount; ++slot)
        if (t.actionSlots[slot] >= 0) std::printf(" %s=%d", SlotName(slot), t.actionSlots[slot]);
    std::printf("\n");
    for (int set = 0; set < kActionSetCount; ++set) {
        // A type need not have every action set, so the pointer is tested before it is followed.
        if (!t.actionSets[set]) continue;
        for (int action = 0; action < kActionsPerSet; ++action) {
            const ACTION_LIST& actions = (*t.actionSets[set])[static_cast<size_t>(action)];
            for (const ACTION_ANIMATION& a : actions.animations) {
                std::printf("  set %d action %2d \"%s\": %d frames, kind %d value %d, next %d", set, action,
                            Utf8(a.name.view()).c_str(), a.sequenceCount, a.animationKind, a.kindValue, a.next);
                // sequences is a position in the shared picture pool. A word there with bit 0x80
                // set is followed by a picture number, so two words are read and the test covers
                // the second one: position 10 passes in a pool of 12 words, but not in one of 11.
                if (a.sequences >= 0 && a.sequences + 1 < list.PoolCount() && (list.picturePool[static_cast<size_t>(a.sequences)] & 0x80))
                    std::printf(", first picture %s", SpriteName(list.picturePool[static_cast<size_t>(a.sequences) + 1]).c_str());
                std::printf("\n");
            }
        }
    }
    for (const TYPE_COMMAND& c : t.commands)
        std::printf("  command %d (queue %d, value6 %d): picture %s, makes %s\n", c.commandCode, c.queueFlag,
                    c.value6, SpriteName(c.picture).c_str(), TypeName(c.producedType).c_str());
    for (int e = 0; e < kEffectKindCount; ++e) {
        // A null record means the type lacks this behaviour. Behaviours are printed counting from
        // 1, so effects[0] appears as behaviour 1.
        const EFFECT_RECORD* r = t.effects[e].get();
        if (!r) continue;
        std::printf("  behaviour %d (scan command %d): %d entries", e + 1, r->commandCode, r->counts[0]);
        // The count comes from the record, while the array has kEffectEntriesPerRecord places, so
        // the loop stops at whichever is smaller. The line above still shows the stored count.
        for (int k = 0; k < r->counts[0] && k < kEffectEntriesPerRecord; ++k)
            std::printf(" [action %d, weapon %s%s]", r->entries[k].action, TypeName(r->entries[k].weaponType).c_str(),
                        r->entries[k].fixedWeapon ? " fixed" : "");
        std::printf("; ground weapons %zu, air weapons %zu\n", r->firstWeapons.size(), r->secondWeapons.size());
    }
    if (t.unitNames.Count()) {
        std::printf("  unit names:");
        for (int16_t n : t.unitNames.indexes) std::printf(" %s", TypeName(n).c_str());
        std::printf("\n");
    }
}

// base is added to each entry before the lookup, so one function serves both lists of absolute
// type numbers (base 0) and lists counted from a side's first type: entry 3 with base 40 names
// type 43.
void PrintList(const char* title, const std::vector<int16_t>& list, int base) {
    if (list.empty()) return;
    std::printf("  %s:", title);
    for (int16_t i : list) std::printf(" %s", TypeName(i + base).c_str());
    std::printf("\n");
}

void PrintLinks(const OBJECT_TYPE_LIST& list, const OBJECT_TYPE_LINKS& links) {
    // The titles are matched to the role lists by position, so they must stay in the order of the
    // role indexes. A role added to kRoleListCount without a title here would leave a null pointer
    // in the table.
    static const char* const kRoles[kRoleListCount] = {
        "store list 0", "store list 1", "store list 2", "list C", "wood gatherers", "stone gatherers",
        "mineral-1 gatherers", "mineral-2 gatherers", "priority buildings", "flyers", "bombers",
        "defence buildings", "static attackers", "attackers", "list C25", "producing buildings"};
    for (int s = 0; s < list.sideCount; ++s) {
        const SIDE_TYPE_RANGE& side = list.sides[static_cast<size_t>(s)];
        // The type range is printed with its last type included: first 10 and count 5 give 10-14.
        std::printf("side %d: types %d-%d, units and buildings +%d-%d, missiles +%d-%d\n", s, side.first,
                    side.first + side.count - 1, side.unitsFrom, side.unitsTo, side.missilesFrom, side.missilesTo);
        const RACE_TYPES& race = links.races[static_cast<size_t>(s)];
        std::printf("  main object %s, first building %s, first unit %s\n", TypeName(race.mainObject).c_str(),
                    TypeName(race.firstBuilding).c_str(), TypeName(race.firstUnit).c_str());
        for (int r = 0; r < kRoleListCount; ++r) {
            // Only these two lists hold numbers relative to the side's first type; the others hold
            // absolute ones. With the wrong base the dump would name types of another side.
            const bool relative = r == kRoleAttackers || r == kRoleC25;
            PrintList(kRoles[r], links.roles.sides[static_cast<size_t>(s)][r], relative ? side.first : 0);
        }
        std::printf("  attack slots:");
        // 255 marks an empty attack slot. The temporary string lives until the printf call has
        // ended, so its c_str() is still valid there.
        for (uint16_t slot : side.attackSlots) std::printf(" %s", slot == 255 ? "-" : std::to_string(slot).c_str());
        std::printf("\n");
    }
    std::printf("start-point type %s\n", TypeName(StartPointType(list)).c_str());
    std::printf("burning trees %s, burning buildings %s\n", TypeName(links.known.burningTrees).c_str(),
                TypeName(links.known.burningBuildings).c_str());
    for (int c = 0; c < kChoiceListCount; ++c) {
        const PRODUCTION_CHOICE_LIST& choice = links.choices[c];
        if (!choice.count) continue;
        std::printf("choice list %d:", c);
        // Bounded by both the stored count and the size of the places array, like the behaviour
        // entries above.
        for (int k = 0; k < choice.count && k < kChoicePlaces; ++k) std::printf(" %s", TypeName(choice.types[k]).c_str());
        std::printf("\n");
    }
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: dump_types OBJECT_FOLDER [NAME]\n");
        return 2;
    }
    const std::string folder = argv[1];
    std::error_code ec;
    if (!std::filesystem::is_directory(folder, ec)) {
        std::fprintf(stderr, "dump_types: %s is not a folder\n", folder.c_str());
        return 1;
    }
    // Type names are held in CP1251, so the filter is converted once and compared byte for byte;
    // upper and lower case therefore count as different.
    const std::string filter = argc == 3 ? kl::Utf8ToCp1251(argv[2]) : std::string();
    // Installed before the first loading step, so that errors from the settings and the archives
    // are shown too.
    kl::SetErrorLineSink(PrintErrorLine);
    std::filesystem::path object_folder(folder);
    // A path with a closing slash, such as "data/Object/", has an empty last part, and its parent
    // is "data/Object" itself. Without this step "game.cfg" would be looked for inside the object
    // folder instead of beside it.
    if (!object_folder.has_filename()) object_folder = object_folder.parent_path();
    const std::filesystem::path config = object_folder.parent_path() / "game.cfg";
    // Has to come before QueOptionsFromConfig below, which takes its options from these settings.
    if (std::filesystem::exists(config, ec)) ReadGameConfigFile(config);
    SpriteManager sprites;
    sprites.SetArchiveFolder(folder);
    sprites.AllocateSpriteTables();
    sprites.LoadSpriteArchives();
    BindGameSprites();  // the game tables the linking pass reads (standard command pictures)

    OBJECT_TYPE_LIST list;
    OBJECT_TYPE_LINKS links;
    SoundManager sounds;  // silent: sound names stay unresolved
    QUE_LOAD_OPTIONS options = QueOptionsFromConfig(false);
    // Set after the options are built, so that no setting can turn it back on: a dump must leave
    // the object files unchanged.
    options.allowFixUps = false;
    LoadGameObjectTypes(list, links, folder.c_str(), options, sounds);
    // Points at a local of main, so names resolve only while main runs. It has to be set before
    // the first PrintType call.
    g_list = &list;
    std::printf("%d types, %d sides, %d kinds, %d pool words\n", list.typeCount, list.sideCount, list.kindCount,
                list.PoolCount());
    // The filter chooses only which types get a block; their links to types left out still show
    // names, because the whole list stays loaded.
    for (int i = 0; i < list.typeCount; ++i)
        if (filter.empty() || list.types[static_cast<size_t>(i)].name.view().find(filter) != std::string_view::npos)
            PrintType(list, i);
    if (filter.empty()) PrintLinks(list, links);
    kl::SetErrorLineSink(nullptr);
    return 0;
}
