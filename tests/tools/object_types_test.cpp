// The generated object types: they load and link over the generated archives without a line
// in "error.log" and without rewriting a file, every race closes its production chains and
// fills the lists the simulation and the computer players pick from, and the step writes the
// same bytes on every run.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "data/object_derived.h"
#include "data/object_type.h"
#include "data/object_type_link.h"
#include "data/object_type_reader.h"
#include "data/race_tables.h"
#include "data/simulation_hooks.h"
#include "data/game_tables.h"
#include "data/sound_samples.h"
#include "data/sprite_binding.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/sprite/sprite_manager.h"
#include "tests/harness/test_folder.h"
#include "sim/type_flags.h"
#include "tools/gen_data/generator.h"

// Declared outside the unnamed namespace, because inside it the name would mean a separate
// function local to this file and would not link.
bool GenerateObjectTypes(const GEN_CONTEXT& ctx);

namespace {

const char* const kQueFiles[] = {"karvon.que", "nature.que", "rovivadi.que"};

// The sink is a free function without access to the fixture, so its lines go into this global.
// SetUp empties it, which keeps the lines of one test from failing the next.
std::vector<std::string> error_lines;
void CollectErrorLine(const char* line) { error_lines.emplace_back(line); }

// A null list counts as one that lacks the value, so a missing role list fails the check instead
// of crashing.
bool Contains(const std::vector<int16_t>* list, int value) {
    return list && std::find(list->begin(), list->end(), value) != list->end();
}

// What the first picture sequence of an animation strikes, read back from the picture pool:
// the kind and power of its strike (-1 none) and the kind and radius of its ring (-1 none).
struct STRIKE_WORDS {
    int strikeKind = -1, strikePower = -1, ringKind = -1, ringRadius = -1;
};
// Walks the sequence word by word. The first word holds flags, and each flag tested here announces
// operands in a fixed order, so the words of unwanted groups must be consumed as well to reach the
// strike and the ring.
STRIKE_WORDS ReadStrikes(const OBJECT_TYPE_LIST& list, const ACTION_ANIMATION& a) {
    STRIKE_WORDS w;
    // A negative start means no sequence; all fields then stay at -1.
    if (a.sequences < 0) return w;
    const std::vector<int16_t>& pool = list.picturePool;
    size_t at = static_cast<size_t>(a.sequences);
    // Past the end of the pool this keeps returning -1 and does not advance, so a short sequence
    // cannot read beyond the vector.
    auto next = [&] { return at < pool.size() ? pool[at++] : int16_t{-1}; };
    const uint16_t flags = static_cast<uint16_t>(next());
    // Bits 7 and 9 bring one word each and bit 0 brings two; none of them is wanted here.
    if (flags & (1u << 7)) next();
    if (flags & (1u << 9)) next();
    if (flags & 1u) next(), next();
    // A count comes first, then three words for each strike: kind, power and one that is skipped.
    // With several strikes the last one is kept.
    if (flags & (1u << 3)) {
        const int count = next();
        for (int i = 0; i < count; ++i) {
            w.strikeKind = next();
            w.strikePower = next();
            next();
        }
    }
    // The operands of bit 5 are not decoded, so the place of a later ring would be unknown; the
    // ring fields stay at -1.
    if (flags & (1u << 5)) return w;  // no launch in an impact
    // Five words: two skipped, the kind, one skipped, the radius.
    if (flags & (1u << 10)) {
        next(), next();
        w.ringKind = next();
        next();
        w.ringRadius = next();
    }
    return w;
}

// Gives every test freshly loaded sprite archives and an empty type list. Tests call LoadAndLink
// themselves, as the first one needs to load twice and compare files around it.
class ObjectTypes : public ::testing::Test {
protected:
    void SetUp() override {
        error_lines.clear();
        // The old sink is saved and the collector installed before the archives load, so
        // complaints from that stage are caught too.
        previous_sink_ = kl::GetErrorLineSink();
        kl::SetErrorLineSink(CollectErrorLine);
        // A failed assertion here skips the test body, but TearDown still runs and puts the old
        // sink back.
        ASSERT_TRUE(std::filesystem::exists(folder_ / "karvon.que"))
            << "no object types in " << folder_ << " (the sample_data test writes them)";
        manager_ = std::make_unique<SpriteManager>();
        manager_->SetArchiveFolder(folder_.string());
        // The tables have to exist before the archives are loaded into them.
        ASSERT_GT(manager_->AllocateSpriteTables(), 0);
        manager_->LoadSpriteArchives();
        BindGameSprites();  // as the start-up does before the types: the tables linking reads
    }
    void TearDown() override {
        // The manager goes first, while the collector is still installed; the previous sink
        // returns after that.
        manager_.reset();
        kl::SetErrorLineSink(previous_sink_);
    }

    // Fills list_ and links_ from the generated files. The sound manager is only needed during the
    // call and ends with it.
    void LoadAndLink() {
        SoundManager silent;
        LoadGameObjectTypes(list_, links_, folder_.string().c_str(), QUE_LOAD_OPTIONS(), silent);
    }
    // Names in the list are in code page 1251, hence the _cp on Russian names; plain ASCII names
    // need no suffix. Tests check for a result of at least 0 where a missing type would otherwise
    // be used as an index.
    int Find(const char* name) const { return FindObjectType(list_, name); }

    const std::filesystem::path folder_ = std::filesystem::path(KL_PROGRAM_DIR) / "Object";
    std::unique_ptr<SpriteManager> manager_;
    kl::ErrorLineSink previous_sink_ = nullptr;
    OBJECT_TYPE_LIST list_;
    // The links hold indexes into list_, so the two are always replaced together.
    OBJECT_TYPE_LINKS links_;
};

TEST_F(ObjectTypes, LoadWithoutAComplaintAndRewriteNoFile) {
    // The time is kept beside the bytes because a file rewritten with equal contents would differ
    // only in its time.
    struct Snapshot {
        std::vector<uint8_t> bytes;
        std::filesystem::file_time_type time;
    };
    // The lambda returns a value, so it has to use EXPECT; the ASSERT macros return without one
    // and work only in void functions.
    auto take = [&](const char* name) {
        Snapshot s;
        EXPECT_TRUE(kl::ReadWholeFile(folder_ / name, s.bytes)) << name;
        s.time = std::filesystem::last_write_time(folder_ / name);
        return s;
    };
    std::vector<Snapshot> before;
    for (const char* name : kQueFiles) before.push_back(take(name));

    // The second round starts from empty lists again and shows that loading once leaves nothing
    // behind that disturbs a later load or touches the files.
    for (int run = 0; run < 2; ++run) {
        list_ = OBJECT_TYPE_LIST();
        links_ = OBJECT_TYPE_LINKS();
        LoadAndLink();
        EXPECT_GT(list_.typeCount, 0);
        for (size_t i = 0; i < std::size(kQueFiles); ++i) {
            const Snapshot now = take(kQueFiles[i]);
            EXPECT_EQ(now.bytes, before[i].bytes) << kQueFiles[i] << " run " << run;
            EXPECT_EQ(now.time, before[i].time) << kQueFiles[i] << " run " << run;
        }
    }
    // Each collected line becomes its own failure, converted so that the Russian names can be read
    // in the output.
    for (const std::string& line : error_lines) ADD_FAILURE() << "error line: " << kl::Cp1251ToUtf8(line);
}

TEST_F(ObjectTypes, EveryRaceClosesItsChainsAndFillsItsLists) {
    LoadAndLink();
    // Side 0 is neutral, 1 is Rovivadi and 2 is Karvon.
    ASSERT_EQ(list_.sideCount, 3);
    // Types are ordered by side, so each side forms one unbroken range from first over count
    // entries. The loops and the relative indexes below depend on that.
    for (int i = 1; i < list_.typeCount; ++i) EXPECT_LE(list_.types[i - 1].side, list_.types[i].side);
    for (int s = 0; s < 3; ++s) EXPECT_GT(list_.sides[s].count, 0) << "side " << s;

    struct Race {
        int side;
        const char *hq, *store, *worker, *house, *barracks, *melee, *ranged, *tower, *research, *projectile;
    };
    const Race races[] = {
        {2, "Штаб Karvon"_cp, "Цитадель"_cp, "Работник"_cp, "Жилище"_cp, "Казарма"_cp, "Мечник"_cp, "Лучник"_cp,
         "Сторожевая башня"_cp, "Инженерное дело"_cp, "Стрела"_cp},
        {1, "Штаб Rovivadi"_cp, "Святилище"_cp, "Собиратель"_cp, "Хижина"_cp, "Логово"_cp, "Страж"_cp, "Пращник"_cp,
         "Дозорный шпиль"_cp, "Каменная кладка"_cp, "Камень пращи"_cp},
    };
    for (const Race& r : races) {
        SCOPED_TRACE("side " + std::to_string(r.side));
        const int s = r.side;
        const int first = list_.sides[s].first;
        const int store = Find(r.store), worker = Find(r.worker), house = Find(r.house);
        const int barracks = Find(r.barracks), melee = Find(r.melee), ranged = Find(r.ranged);
        const int tower = Find(r.tower), research = Find(r.research), projectile = Find(r.projectile);
        for (int index : {store, worker, house, barracks, melee, ranged, tower, research, projectile}) {
            // Stops at the first missing name, since all these indexes are used on the type list
            // afterwards.
            ASSERT_GE(index, 0);
            EXPECT_EQ(list_.types[index].side, s) << kl::Cp1251ToUtf8(list_.types[index].name.view());
        }
        const AI_ROLE_LISTS& roles = links_.roles;
        for (RoleList l : {kRoleSpecial0, kRoleSpecial1, kRoleSpecial2}) EXPECT_TRUE(Contains(roles.List(s, l), store));
        // The worker must come first, not merely be present, in each of the three gathering lists.
        for (RoleList l : {kRoleWoodGatherers, kRoleStoneGatherers, kRoleMineral1Gatherers}) {
            ASSERT_FALSE(roles.List(s, l)->empty());
            EXPECT_EQ(roles.List(s, l)->front(), worker);
        }
        EXPECT_TRUE(Contains(roles.List(s, kRolePriorityBuildings), house));
        EXPECT_TRUE(Contains(roles.List(s, kRoleProducingBuildings), barracks));
        EXPECT_TRUE(Contains(roles.List(s, kRoleProducingBuildings), store));
        // This list counts from the side's first type, unlike the others, which hold full indexes.
        // With first at 40, a tower at 52 would be listed as 12.
        for (int attacker : {melee, ranged, tower}) EXPECT_TRUE(Contains(roles.List(s, kRoleAttackers), attacker - first));
        EXPECT_TRUE(Contains(roles.List(s, kRoleStaticAttackers), tower));
        // A slot of 255 is empty. The number of filled slots must match the attackers, so none is
        // left without a slot.
        const int filled = static_cast<int>(std::count_if(std::begin(list_.sides[s].attackSlots),
                                                          std::end(list_.sides[s].attackSlots),
                                                          [](uint16_t slot) { return slot != 255; }));
        EXPECT_EQ(filled, static_cast<int>(roles.List(s, kRoleAttackers)->size()));

        // Effect slot 0 is the weapon. The pointer and its weapon list are checked before the
        // first entry is read, which must launch the race's own projectile.
        const EFFECT_RECORD* attack = list_.types[ranged].effects[0].get();
        ASSERT_NE(attack, nullptr);
        ASSERT_FALSE(attack->firstWeapons.empty());
        EXPECT_EQ(attack->firstWeapons[0].weaponType, projectile);

        // Every active type of kind 1 (research), 3 (unit) or 4 (building) in the side's range has
        // to be playable, otherwise its production chain is open somewhere.
        for (int i = first; i < first + list_.sides[s].count; ++i) {
            const OBJECT_TYPE& t = list_.types[i];
            if (t.active && (t.kind == 1 || t.kind == 3 || t.kind == 4)) {
                EXPECT_TRUE(t.playable) << kl::Cp1251ToUtf8(t.name.view());
            }
        }
        EXPECT_TRUE(list_.types[research].enablingResearch);
        EXPECT_EQ(list_.sides[s].mainBuilding, Find(r.hq));
        for (auto [index, cells] : {std::pair{store, 3}, {house, 2}, {barracks, 3}, {tower, 2}})
            EXPECT_EQ(list_.types[index].footprintWidth, cells) << kl::Cp1251ToUtf8(list_.types[index].name.view());

        // The linked race records are indexed by side as well, and store and worker must be the
        // first building and unit.
        const RACE_TYPES& race = links_.races[s];
        EXPECT_EQ(race.mainObject, Find(r.hq));
        EXPECT_EQ(race.firstBuilding, store);
        EXPECT_EQ(race.firstUnit, worker);

        // The standard buttons show the panel's command pictures.
        const std::pair<int, int32_t> buttons[] = {{4, InterfaceSprites.attack_command},
                                                   {2, InterfaceSprites.move_command},
                                                   {18, InterfaceSprites.patrol_command},
                                                   {39, InterfaceSprites.stop_command},
                                                   {21, InterfaceSprites.hold_position_command}};
        const std::vector<TYPE_COMMAND>& commands = list_.types[melee].commands;
        // Equal sizes are required first because the loop reads both lists by the same position;
        // the order of the buttons is checked too.
        ASSERT_EQ(commands.size(), std::size(buttons));
        for (size_t c = 0; c < commands.size(); ++c) {
            EXPECT_EQ(commands[c].commandCode, buttons[c].first);
            // A picture that was never bound could match on both sides, so the bound index itself
            // must be valid.
            EXPECT_GE(buttons[c].second, 0);
            EXPECT_EQ(commands[c].picture, buttons[c].second);
        }
    }
    EXPECT_EQ(StartPointType(list_), Find("Точка старта"_cp));

    // The neutral side has no headquarters; the start point stands in its place.
    EXPECT_EQ(list_.sides[0].mainBuilding, Find("Точка старта"_cp));
    EXPECT_EQ(list_.types[list_.sides[0].mainBuilding].footprintWidth, 3);
    const int fire = Find("Огонь для деревьев"_cp);
    ASSERT_GE(fire, 0);
    EXPECT_EQ(links_.known.burningTrees, fire);
    const std::vector<uint8_t>& handlers = list_.types[fire].tickHandlers;
    // Burning trees are found by name when linking and must run tick handler 20.
    EXPECT_NE(std::find(handlers.begin(), handlers.end(), 20), handlers.end());

    const int dust = Find("Пыль"_cp), debris = Find("Обломки"_cp);
    int deaths = 0;
    for (int i = 0; i < list_.typeCount; ++i) {
        OBJECT_TYPE& t = list_.types[i];
        // A negative slot means that the type has no death action, so it adds nothing to the
        // count.
        const int death = t.actionSlots[kSlotDeath];
        if (death < 0) continue;
        ASSERT_TRUE(t.actionSets[0]);
        // The slot gives an index into the action set, and each animation of that action is
        // counted and checked.
        for (const ACTION_ANIMATION& a : (*t.actionSets[0])[death].animations) {
            ++deaths;
            EXPECT_EQ(a.animationKind, 3);
            // Here kindValue is the index of the type left behind: dust for units, debris for the
            // rest.
            EXPECT_EQ(a.kindValue, t.kind == 3 ? dust : debris) << kl::Cp1251ToUtf8(t.name.view());
        }
    }
    // Eight units (three of them change targets nobody produces) and five buildings a race, the
    // Karvon flyer, and the two units the spells make (Skelet and Kiki).
    EXPECT_EQ(deaths, 2 * 13 + 1 + 2);
}

// The off-map types carry flag bit 0 (row 1 present), the main objects bit 1 as well (row 2);
// the neutral off-map object is an active building, so its object goes to the unit pool.
// Each race's worker carries the tools gathering needs, one use record for each of its five
// facings: build and repair (slot 3), the three gathering tools (9-11) and delivery (13); no
// tool sits in a slot without a handler (6-8). Its store takes in all three resources.
TEST_F(ObjectTypes, WorkersCarryTheirToolsAndStoresTakeEveryResource) {
    LoadAndLink();
    struct Race {
        const char *store, *worker;
    };
    for (const Race r : {Race{"Цитадель"_cp, "Работник"_cp}, Race{"Святилище"_cp, "Собиратель"_cp}}) {
        SCOPED_TRACE(kl::Cp1251ToUtf8(r.worker));
        const int store = Find(r.store), worker = Find(r.worker);
        ASSERT_GE(store, 0);
        ASSERT_GE(worker, 0);
        // The mask keeps the three lowest bits, and all of them must be set; higher bits may have
        // any value.
        EXPECT_EQ(list_.types[store].specialBits & 7, 7) << "a store of wood, stone and mineral";
        const OBJECT_TYPE& t = list_.types[worker];
        for (int slot : {3, 9, 10, 11, 13}) {
            SCOPED_TRACE("slot " + std::to_string(slot));
            // The slot is checked for null before its counts and weapons are read.
            ASSERT_TRUE(t.effects[slot]);
            EXPECT_EQ(t.effects[slot]->counts[0], 1) << "one action for every facing";
            EXPECT_EQ(t.effects[slot]->firstWeapons.size(), 1u) << "used on ground targets";
        }
        for (int slot : {6, 7, 8}) EXPECT_FALSE(t.effects[slot]) << "slot " << slot;
        // Building and delivering must look different, so the two tools may not share an action.
        EXPECT_NE(t.effects[3]->entries[0].action, t.effects[13]->entries[0].action);
    }
}

TEST_F(ObjectTypes, OffMapTypesCarryTheirFlagBits) {
    LoadAndLink();
    for (const char* hq : std::initializer_list<const char*>{"Штаб Karvon"_cp, "Штаб Rovivadi"_cp}) {
        const int type = Find(hq);
        ASSERT_GE(type, 0) << kl::Cp1251ToUtf8(hq);
        // Both low bits are wanted here, so the masked value is 3. The neutral object below gives
        // 1: bit 0 without bit 1.
        EXPECT_EQ(list_.types[type].flags & 3u, 3u) << kl::Cp1251ToUtf8(hq);
    }
    const int eye = Find("Всевидящее око"_cp);
    ASSERT_GE(eye, 0);
    const OBJECT_TYPE& t = list_.types[eye];
    EXPECT_EQ(t.kind, 4);
    EXPECT_EQ(t.side, 0);
    EXPECT_EQ(t.flags & 3u, 1u);
    // An active building is not passive, which is what sends its object to the unit pool.
    EXPECT_FALSE(IsPassiveObjectType(t, false));
    const std::initializer_list<const char*> buildings = {"Цитадель"_cp, "Казарма"_cp, "Сторожевая башня"_cp,
                                                          "Логово"_cp};
    for (const char* building : buildings)
        EXPECT_EQ(list_.types[Find(building)].constructionFrames, 3) << kl::Cp1251ToUtf8(building);
    // The message is built only when the check fails, and then the list has a front line to show.
    EXPECT_TRUE(error_lines.empty()) << error_lines.front();
}

// The mission's race tables filled from the generated database: each race's buildings, units
// and researches, cheapest first, without the off-map main object; a forbidden building and
// what it becomes are closed to every player, a given research is made for each.
TEST_F(ObjectTypes, RaceTablesListWhatEachRaceCanHave) {
    LoadAndLink();
    struct Table {
        // All six tables share this base, so one loop can fill and check them.
        EditLiveObject* table;
        std::vector<const char*> names;  // in any order; the test checks the order by cost
    };
    Karvon_Builders karvon_builders;
    Karvon_Units karvon_units;
    Karvon_Researches karvon_researches;
    Rovivadi_Builders rovivadi_builders;
    Rovivadi_Units rovivadi_units;
    Rovivadi_Researches rovivadi_researches;
    const Table tables[] = {
        {&karvon_builders, {"Цитадель"_cp, "Жилище"_cp, "Казарма"_cp, "Плавильня"_cp, "Сторожевая башня"_cp}},
        {&karvon_units, {"Работник"_cp, "Мечник"_cp, "Лучник"_cp, "Шаман"_cp, "Повозка"_cp, "Летун"_cp}},
        {&karvon_researches, {"Инженерное дело"_cp, "Тайное знание"_cp}},
        {&rovivadi_builders, {"Святилище"_cp, "Хижина"_cp, "Логово"_cp, "Горнило"_cp, "Дозорный шпиль"_cp}},
        {&rovivadi_units, {"Собиратель"_cp, "Страж"_cp, "Пращник"_cp, "Ведун"_cp, "Волокуша"_cp}},
        {&rovivadi_researches, {"Каменная кладка"_cp, "Звёздное знание"_cp}},
    };
    for (const Table& t : tables) {
        t.table->Fill(list_);
        // The exact count together with the search for each name below proves that nothing else is
        // listed, such as the off-map main object.
        ASSERT_EQ(t.table->count, static_cast<int>(t.names.size()));
        for (const char* name : t.names) {
            const int type = Find(name);
            bool listed = false;
            for (int e = 0; e < t.table->count; ++e) listed = listed || t.table->entries[e].typeIndex == type;
            EXPECT_TRUE(listed) << kl::Cp1251ToUtf8(name);
        }
        // Neighbours are compared in pairs; equal values are allowed, so types of the same cost
        // may stand in either order.
        for (int e = 1; e < t.table->count; ++e)
            EXPECT_LE(ListOrderValue(list_.types[t.table->entries[e - 1].typeIndex]),
                      ListOrderValue(list_.types[t.table->entries[e].typeIndex]));
        for (int e = 0; e < t.table->count; ++e) EXPECT_GE(t.table->entries[e].picture, 0);
    }

    const int barracks = Find("Казарма"_cp), research = Find("Каменная кладка"_cp);
    // The entry is found by its type, because its position depends on the cost order.
    for (int e = 0; e < karvon_builders.count; ++e)
        if (karvon_builders.entries[e].typeIndex == barracks) karvon_builders.entries[e].state = kTableStateForbidden;
    for (int e = 0; e < rovivadi_researches.count; ++e)
        if (rovivadi_researches.entries[e].typeIndex == research) rovivadi_researches.entries[e].state = kTableStateGiven;
    std::vector<int> made;
    // Records each creation instead of making an object. Type and player share one number: type 57
    // for player 3 gives 573, which stays unambiguous because players are below 10.
    kl::GetSimulationHooks().createObject = [&](int, int, int type, int player, int) {
        made.push_back(type * 10 + player);
        return true;
    };
    ApplyObjectTableStates(karvon_builders, list_);
    ApplyObjectTableStates(rovivadi_researches, list_);
    // The hook refers to the local vector, so it is removed before the test ends. No assertion
    // stands between setting and resetting it that could leave early.
    kl::ResetSimulationHooks();
    for (int p = 0; p < 8; ++p) EXPECT_EQ(list_.types[barracks].forbidden[p], 1) << p;
    // The other race's barracks must stay open, which shows that the ban does not spread beyond
    // its own chain.
    EXPECT_EQ(list_.types[Find("Логово"_cp)].forbidden[0], 0);
    // One creation for each of the eight players, expected in player order.
    ASSERT_EQ(made.size(), 8u);
    for (int p = 0; p < 8; ++p) EXPECT_EQ(made[static_cast<size_t>(p)], research * 10 + p);
}

// Each race's caster reads back with an item for every one of the seven costs, for its own
// side only, the magic one naming the race's lore research (linked into its type index); its two
// transformations and its full-magic change name types of their own; the race's carrier takes
// the worker and both soldiers.
TEST_F(ObjectTypes, AbilitySamplesReadBackAsWritten) {
    LoadAndLink();
    struct Race {
        const char *caster, *lore, *fighter, *shooter, *charged, *carrier, *worker, *melee, *ranged;
        int side;
    };
    const Race races[] = {
        {"Шаман"_cp, "Тайное знание"_cp, "Шаман-воин"_cp, "Шаман-стрелок"_cp, "Шаман в силе"_cp, "Повозка"_cp,
         "Работник"_cp, "Мечник"_cp, "Лучник"_cp, 2},
        {"Ведун"_cp, "Звёздное знание"_cp, "Ведун-воин"_cp, "Ведун-стрелок"_cp, "Ведун в силе"_cp, "Волокуша"_cp,
         "Собиратель"_cp, "Страж"_cp, "Пращник"_cp, 1},
    };
    // The command of the item that costs only wood, stone, mineral 1, mineral 2, magic,
    // invisibility and population, in that order.
    const int cost_codes[7] = {42, 43, 44, 47, 50, 45, 48};
    for (const Race& race : races) {
        SCOPED_TRACE(kl::Cp1251ToUtf8(race.caster));
        const int caster = Find(race.caster);
        ASSERT_GE(caster, 0);
        const OBJECT_TYPE& t = list_.types[caster];
        for (int cost = 0; cost < 7; ++cost) {
            const auto item = std::find_if(t.commands.begin(), t.commands.end(), [&](const TYPE_COMMAND& c) {
                return c.commandCode == cost_codes[cost];
            });
            // The iterator is dereferenced right after this, so a missing item has to end the
            // test.
            ASSERT_NE(item, t.commands.end()) << cost_codes[cost];
            for (int k = 0; k < 7; ++k) EXPECT_EQ(item->param[k] != 0, k == cost) << cost_codes[cost] << " cost " << k;
            // The value is a mask with one bit per race: side 1 gives 1 and side 2 gives 2.
            EXPECT_EQ(item->value4, 1 << (race.side - 1));
            EXPECT_EQ(item->value2, 0);
            EXPECT_GE(item->picture, 0);
            // Only the magic item, command 50, names a research; for the others -1 means that
            // nothing is required.
            EXPECT_EQ(item->producedType, cost_codes[cost] == 50 ? Find(race.lore) : -1);
        }
        EXPECT_EQ(list_.types[Find(race.lore)].kind, 1);
        EXPECT_TRUE(list_.types[Find(race.lore)].enablingResearch);
        EXPECT_EQ(t.mutationTarget, Find(race.fighter));
        EXPECT_EQ(t.mutationTarget2, Find(race.shooter));
        const OBJECT_TYPE& charged = list_.types[Find(race.charged)];
        EXPECT_EQ(charged.productionMode, 6);
        // Only the first producerCount entries are in use, and the caster must be among them
        // exactly once.
        EXPECT_EQ(std::count(charged.producers, charged.producers + charged.producerCount, caster), 1);

        const OBJECT_TYPE& carrier = list_.types[Find(race.carrier)];
        EXPECT_EQ(carrier.optB6.base, 8);
        // The whole vector is compared, so the passengers must be these three types in this order
        // with no extras.
        EXPECT_EQ(carrier.unitNames.indexes,
                  (std::vector<int16_t>{static_cast<int16_t>(Find(race.worker)), static_cast<int16_t>(Find(race.melee)),
                                        static_cast<int16_t>(Find(race.ranged))}));
    }
    for (const std::string& line : error_lines) ADD_FAILURE() << "error line: " << kl::Cp1251ToUtf8(line);
}

// Each race's caster casts by itself and has an item and a tool for every spell: the tool sits
// in the slot of the spell's cell effect kind, one use record for all five facings, and launches
// the spell's missile, which strikes that kind; only the vacuum missile (it takes flyers) goes
// for air targets alone. Its magic regenerates; it has no weapon. The soldiers can be raised
// and turned; what the spells make and show (Skelet, Kiki and the five marks) is linked by name.
TEST_F(ObjectTypes, CastersCarryEverySpellAndWhatTheSpellsMakeIsThere) {
    LoadAndLink();
    struct Race {
        const char *caster, *charged, *melee, *ranged;
        int side;
    };
    const Race races[] = {{"Шаман"_cp, "Шаман в силе"_cp, "Мечник"_cp, "Лучник"_cp, 2},
                          {"Ведун"_cp, "Ведун в силе"_cp, "Страж"_cp, "Пращник"_cp, 1}};
    // Command, cell effect kind and area radius; the automatic strike takes 25 % of the target's
    // hit points, resurrection gathers its corpses with the ring alone.
    const struct {
        // A radius of 0 stands for a spell without a ring, and kind doubles as the index of the
        // effect slot on caster and missile.
        int code, kind, radius;
    } spells[] = {{42, 14, 10}, {43, 15, 0}, {44, 16, 0}, {45, 17, 5}, {46, 5, 5},
                  {47, 18, 10}, {48, 19, 0}, {49, 20, 0}, {50, 21, 0}};
    for (const Race& race : races) {
        SCOPED_TRACE(kl::Cp1251ToUtf8(race.caster));
        const int caster = Find(race.caster);
        ASSERT_GE(caster, 0);
        const OBJECT_TYPE& t = list_.types[caster];
        EXPECT_EQ(t.markB28, 1) << "casts by itself";
        EXPECT_EQ(list_.types[Find(race.charged)].markB28, 0);
        // The value is read as signed 16 bits, so a stored 0xFFFF counts as -1 and does not pass
        // for a large rate.
        EXPECT_GT(static_cast<int16_t>(t.optB5.base), 0) << "magic rate";
        // Counting instead of searching also rules out a handler listed twice.
        EXPECT_EQ(std::count(t.tickHandlers.begin(), t.tickHandlers.end(), 14), 1) << "magic regenerates";
        EXPECT_FALSE(t.effects[0]);
        EXPECT_EQ(t.hasAttack, 0);
        // Collects the action of each tool, so that the check after the loop can look for two
        // spells sharing one.
        std::vector<int> actions;
        for (const auto& spell : spells) {
            SCOPED_TRACE("spell " + std::to_string(spell.code));
            EXPECT_EQ(std::count_if(t.commands.begin(), t.commands.end(),
                                    [&](const TYPE_COMMAND& c) { return c.commandCode == spell.code; }),
                      1);
            const EFFECT_RECORD* tool = t.effects[spell.kind].get();
            ASSERT_NE(tool, nullptr);
            ASSERT_EQ(tool->counts[0], 1) << "one use record for every facing";
            const EFFECT_ENTRY& use = tool->entries[0];
            EXPECT_EQ(use.fixedWeapon, 0) << "launches a missile";
            actions.push_back(use.action);
            // Follows the chain from the caster's tool to the missile it launches, and from there
            // to the missile's own effect and impact animation. Each link is checked before the
            // next one is read.
            const OBJECT_TYPE* missile = list_.Type(use.weaponType);
            ASSERT_NE(missile, nullptr);
            EXPECT_EQ(missile->kind, 2);
            EXPECT_EQ(missile->side, race.side);
            ASSERT_TRUE(missile->effects[spell.kind]) << "the missile strikes the spell's kind";
            const int impact = missile->effects[spell.kind]->entries[0].action;
            ASSERT_GE(impact, 0);
            ASSERT_TRUE(missile->actionSets[0]);
            const auto& impacts = (*missile->actionSets[0])[static_cast<size_t>(impact)].animations;
            // Exactly one impact animation is allowed, so reading the first one covers all that
            // the missile strikes.
            ASSERT_EQ(impacts.size(), 1u);
            const STRIKE_WORDS w = ReadStrikes(list_, impacts[0]);
            // Kind 5, resurrection, works through its ring alone, so no strike is expected and the
            // reader returns -1.
            EXPECT_EQ(w.strikeKind, spell.kind == 5 ? -1 : spell.kind);
            if (spell.kind == 18) EXPECT_EQ(w.strikePower, 25);
            EXPECT_EQ(w.ringKind, spell.radius == 0 ? -1 : spell.kind);
            // A spell of radius 10 needs a ring of 11; without a ring the reader's -1 is expected.
            EXPECT_EQ(w.ringRadius, spell.radius == 0 ? -1 : spell.radius + 1) << "a ring of n reaches n - 1 cells";
            const bool vacuum = spell.kind == 16;
            // The first list is for ground targets and the second for air. The vacuum tool leaves
            // the ground list empty, the others fill both.
            EXPECT_EQ(tool->firstWeapons.size(), vacuum ? 0u : 1u);
            EXPECT_EQ(tool->secondWeapons.size(), 1u);
            // The tool's action needs pictures in every action set, or the caster could have
            // nothing to show in one of them.
            for (int set = 0; set < kActionSetCount; ++set) {
                ASSERT_TRUE(t.actionSets[set]);
                EXPECT_FALSE((*t.actionSets[set])[static_cast<size_t>(use.action)].animations.empty()) << set;
            }
        }
        // Sorting brings equal actions together, so adjacent_find reports any action used by two
        // spells.
        std::sort(actions.begin(), actions.end());
        EXPECT_EQ(std::adjacent_find(actions.begin(), actions.end()), actions.end()) << "a tool action each";
        for (const char* soldier : {race.melee, race.ranged}) {
            const OBJECT_TYPE& s = list_.types[Find(soldier)];
            EXPECT_GE(s.actionSlots[kSlotCorpseRaising], 0) << kl::Cp1251ToUtf8(soldier);
            EXPECT_GE(s.actionSlots[kSlotEnemyConversion], 0) << kl::Cp1251ToUtf8(soldier);
        }
        // A negative slot marks the missing animation, in contrast to the soldiers above.
        EXPECT_LT(t.actionSlots[kSlotEnemyConversion], 0) << "the caster itself cannot be turned";
    }

    const WELL_KNOWN_TYPES& known = links_.known;
    // The linked index must equal a fresh search by name. A missing name could satisfy that on
    // both sides, so the index is also required to be at least 0.
    for (auto [name, index] : {std::pair{"Skelet", known.skelet}, {"Kiki", known.kiki}}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(index, Find(name));
        ASSERT_GE(index, 0);
        const OBJECT_TYPE& u = list_.types[index];
        EXPECT_EQ(u.kind, 3);
        EXPECT_EQ(u.side, 0);
        EXPECT_TRUE(u.playable);
        EXPECT_GE(u.actionSlots[kSlotMove], 0);
        EXPECT_GE(u.actionSlots[kSlotDeath], 0);
    }
    const std::pair<const char*, int32_t> marks[] = {{"MagicHealth", known.magicHealth},
                                                     {"EffectTake", known.effectTake},
                                                     {"EffectBerserker", known.effectBerserker},
                                                     {"EffectVacuum", known.effectVacuum},
                                                     {"MagicInvisible", known.magicInvisible}};
    for (auto [name, index] : marks) {
        SCOPED_TRACE(name);
        EXPECT_EQ(index, Find(name));
        ASSERT_GE(index, 0);
        // Marks are of kind 5, unlike the units above, and need only a creation animation.
        EXPECT_EQ(list_.types[index].kind, 5);
        EXPECT_GE(list_.types[index].actionSlots[kSlotCreation], 0) << "plays once";
    }
    for (const std::string& line : error_lines) ADD_FAILURE() << "error line: " << kl::Cp1251ToUtf8(line);
}

// Each race has a converter (it runs the conversion handler, 19) and a dwelling whose population
// grows (handler 11) by one every growth interval up to its housing value.
TEST_F(ObjectTypes, ConvertersAndDwellingsRunTheirHandlers) {
    LoadAndLink();
    struct Race {
        const char *converter, *house;
        int side;
    };
    for (const Race race : {Race{"Плавильня"_cp, "Жилище"_cp, 2}, Race{"Горнило"_cp, "Хижина"_cp, 1}}) {
        SCOPED_TRACE(kl::Cp1251ToUtf8(race.converter));
        const int converter = Find(race.converter), house = Find(race.house);
        ASSERT_GE(converter, 0);
        ASSERT_GE(house, 0);
        const OBJECT_TYPE& c = list_.types[converter];
        EXPECT_EQ(c.kind, 4);
        // The full list is compared: handler 19 must be there and no other handler beside it.
        EXPECT_EQ(c.tickHandlers, (std::vector<uint8_t>{19}));
        EXPECT_TRUE(Contains(links_.roles.List(race.side, kRoleSpecial3), converter));
        // The converter serves as the opposite case: a building that is no dwelling has a growth
        // interval of 0.
        EXPECT_EQ(DwellingGrowthInterval(c), 0);
        const OBJECT_TYPE& h = list_.types[house];
        EXPECT_NE(std::find(h.tickHandlers.begin(), h.tickHandlers.end(), 11), h.tickHandlers.end());
        // Both values must be positive: the housing value limits the population and the interval
        // sets how often it grows.
        EXPECT_GT(DwellingHousingValue(h), 0);
        EXPECT_GT(DwellingGrowthInterval(h), 0);
    }
}

// Runs the generator itself and needs neither sprites nor loaded types, so it does without the
// fixture.
TEST(ObjectTypeGeneration, WritesTheSameBytesEveryRun) {
    kl::TestFolder first("objects_a");
    // Separate folders keep the second run from finding or overwriting the files of the first.
    kl::TestFolder second("objects_b");
    ASSERT_TRUE(GenerateObjectTypes({first.Path(), KL_SOURCE_DIR}));
    ASSERT_TRUE(GenerateObjectTypes({second.Path(), KL_SOURCE_DIR}));
    for (const char* name : kQueFiles) {
        std::vector<uint8_t> a, b;
        ASSERT_TRUE(kl::ReadWholeFile(std::filesystem::path(first.Path()) / "Object" / name, a)) << name;
        ASSERT_TRUE(kl::ReadWholeFile(std::filesystem::path(second.Path()) / "Object" / name, b)) << name;
        // Two empty files would compare as equal, so the first is checked for content.
        EXPECT_FALSE(a.empty());
        EXPECT_EQ(a, b) << name;
    }
}

}  // namespace
