/*
 * Checks the pass that turns freshly read object types into a linked database. A test adds types
 * with names still as text, calls Link once, then looks at the order, the resolved indexes and the
 * derived lists. Linking regroups the types, so an index or reference taken before it may mean
 * another type afterwards, and the tests find their types again with Named and Index. Messages go
 * through a global sink into g_lines, where their number and text are compared. Tests with several
 * cases start each one with an empty list and empty links.
 */
#include "data/object_type_link.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"

namespace {

// Global because Collect is a free function without state of its own; SetUp empties it for each
// test.
std::vector<std::string> g_lines;
// Copies the text, so the line need not outlive the call.
void Collect(const char* line) { g_lines.emplace_back(line); }

struct TypeSpec {
    const char* name;
    int side;
    int kind;
};

class LinkTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_lines.clear();
        kl::SetErrorLineSink(Collect);
    }
    // Takes Collect out again, so messages after the test no longer land in g_lines.
    void TearDown() override { kl::SetErrorLineSink(nullptr); }

    // No room is reserved, so the reference holds only until the next addition, which may move the
    // types.
    OBJECT_TYPE& Add(const char* name, int side, int kind) {
        list_.types.emplace_back();
        OBJECT_TYPE& t = list_.types.back();
        t.name = String(name);
        t.side = static_cast<uint8_t>(side);
        t.kind = static_cast<uint8_t>(kind);
        list_.typeCount = static_cast<int32_t>(list_.types.size());
        return t;
    }
    void AddAll(std::initializer_list<TypeSpec> specs) {
        // Reserving first saves moving the types while the batch is added.
        list_.types.reserve(list_.types.size() + specs.size());
        for (const TypeSpec& s : specs) Add(s.name, s.side, s.kind);
    }
    static void GiveAttack(OBJECT_TYPE& t, int entries = 1) {
        t.effects[0] = std::make_unique<EFFECT_RECORD>();
        // Record 0 is the attack. Its count says how many entries are in use, and a count of 0
        // makes an attack that cannot be used.
        t.effects[0]->counts[0] = entries;
    }
    // The name must be in the list, because the index is used as a subscript without a check.
    OBJECT_TYPE& Named(const char* name) { return list_.types[static_cast<size_t>(Index(name))]; }
    int Index(const char* name) const { return FindObjectType(list_, name); }
    std::vector<std::string> Order() const {
        std::vector<std::string> out;
        for (const OBJECT_TYPE& t : list_.types) out.emplace_back(t.name.view());
        return out;
    }
    void Link() { LinkObjectTypes(list_, links_, sounds_); }

    OBJECT_TYPE_LIST list_;
    OBJECT_TYPE_LINKS links_;
    SoundManager sounds_;  // silent
};

TEST_F(LinkTest, RegroupsSidesThenKindsByExchange) {
    // Side 0 holds two buildings before a unit: the unit's exchange puts the second building
    // ahead of the first.
    AddAll({{"a2", 2, 3}, {"b0", 0, 4}, {"c1", 1, 3}, {"d0", 0, 4}, {"e0", 0, 3}});
    // Read before regrouping, the spawn record names its owner by the file place.
    GiveAttack(list_.types[2], 2);
    // Owner 2 is c1 in file order. Two entries were given above so that entry 1 is in use.
    list_.spawnRecords.push_back({.owner = 2, .spawnName = String("a2"), .effectKind = 0, .entry = 1});
    Link();
    EXPECT_TRUE(g_lines.empty());
    // The weapon type is the index after regrouping, 4, and not the place 0 that a2 had in the
    // file.
    EXPECT_EQ(Named("c1").effects[0]->entries[1].weaponType, Index("a2"));
    EXPECT_EQ(Order(), (std::vector<std::string>{"e0", "d0", "b0", "c1", "a2"}));
    ASSERT_EQ(list_.sideCount, 3);
    // Counts the kind numbers from 0 up to 4, not the two kinds that occur here.
    EXPECT_EQ(list_.kindCount, 5);
    const int firsts[] = {0, 3, 4}, counts[] = {3, 1, 1};
    for (int s = 0; s < 3; ++s) {
        EXPECT_EQ(list_.sides[s].first, firsts[s]) << s;
        EXPECT_EQ(list_.sides[s].count, counts[s]) << s;
    }
    EXPECT_EQ(list_.sides[0].kinds[3].first, 0);
    EXPECT_EQ(list_.sides[0].kinds[3].count, 1);
    EXPECT_EQ(list_.sides[0].kinds[4].first, 1);
    EXPECT_EQ(list_.sides[0].kinds[4].count, 2);
    // A kind that the side lacks has -1 as its first index.
    EXPECT_EQ(list_.sides[0].kinds[1].first, -1);
    EXPECT_EQ(list_.sides[0].unitsFrom, 0);
    // The end is exclusive, and the run covers units and buildings together: places 0 to 2.
    EXPECT_EQ(list_.sides[0].unitsTo, 3);
    EXPECT_EQ(links_.races[0].firstUnit, 0);
    EXPECT_EQ(links_.races[0].firstBuilding, 1);
    EXPECT_EQ(links_.races[1].firstBuilding, -1);
}

TEST_F(LinkTest, SideWithoutUnitsHasAnEmptyUnitRun) {
    AddAll({{"research", 1, 1}, {"missile", 1, 2}, {"unit", 0, 3}});
    Link();
    const SIDE_TYPE_RANGE& s = list_.sides[1];
    EXPECT_EQ(s.first, 1);
    // An empty run is 0 to 0, not a pair of equal places somewhere inside the side.
    EXPECT_EQ(s.unitsFrom, 0);
    EXPECT_EQ(s.unitsTo, 0);
    // These places count from the side's first type: the missile has index 2 in the list and place
    // 1 within side 1.
    EXPECT_EQ(s.missilesFrom, 1);
    EXPECT_EQ(s.missilesTo, 2);
    EXPECT_EQ(links_.races[1].firstUnit, -1);
}

TEST_F(LinkTest, StandardCommandsSurroundTheFileCommands) {
    OBJECT_TYPE& t = Add("warrior", 0, 3);
    // The move slot and the attack are what earn the type its standard commands.
    t.actionSlots[kSlotMove] = 1;
    GiveAttack(t);
    for (int code : {39, 7, 8}) {
        TYPE_COMMAND c;
        c.commandCode = static_cast<uint8_t>(code);
        // A mark that tells the commands of the file from the standard ones.
        c.value6 = 77;
        t.commands.push_back(c);
    }
    Link();
    std::vector<int> codes, values;
    for (const TYPE_COMMAND& c : list_.types[0].commands) {
        codes.push_back(c.commandCode);
        values.push_back(c.value6);
    }
    // The file's 7 and 8 stay together in the middle with their 77. Code 39 is also a standard
    // command: the one from the file is dropped, and the standard one, with value 1, stands behind
    // 18.
    EXPECT_EQ(codes, (std::vector<int>{4, 2, 7, 8, 18, 39, 21}));
    EXPECT_EQ(values, (std::vector<int>{4, 0, 77, 77, 3, 1, 2}));
}

TEST_F(LinkTest, AttackWithoutEntriesAndNoMoveGetsNoButtons) {
    OBJECT_TYPE& t = Add("tower", 0, 4);
    // The record exists but has no entries, so its presence alone must not bring the attack
    // commands.
    GiveAttack(t, 0);
    Link();
    EXPECT_TRUE(list_.types[0].commands.empty());
}

TEST_F(LinkTest, MissingNamesLeaveMinusOneWithALineEach) {
    AddAll({{"keep", 0, 4}, {"peon", 0, 3}});
    OBJECT_TYPE& peon = list_.types[1];
    // Each text field feeds its own index: textA24 the producer, textB8 the required type and
    // textC8 the C8 link.
    peon.textA24 = String("keep");
    peon.textB8 = String("nowhere");
    peon.textC8 = String("keep");
    peon.unitNames.Add(String("peon"));
    peon.unitNames.Add(String("ghost"));
    TYPE_COMMAND c;
    c.commandCode = 7;
    c.text = String("phantom");
    peon.commands.push_back(c);
    // The value 99 shows which pool words the linking writes.
    list_.picturePool.assign(4, 99);
    // Unlike the other names, a missing spawn leaves 0 in its pool word and not -1. Owner 1 is the
    // peon by its place in the file.
    list_.spawnRecords.push_back({.owner = 1, .spawnName = String("lost"), .poolWord = 2});
    list_.spawnRecords.push_back({.owner = 1, .spawnName = String("keep"), .poolWord = 3});
    Link();
    const OBJECT_TYPE& p = Named("peon");
    EXPECT_EQ(p.requiredType, -1);
    EXPECT_EQ(p.producerType, Index("keep"));
    EXPECT_EQ(p.linkC8Type, Index("keep"));
    // An unknown name keeps its place as -1, so the later positions do not shift.
    EXPECT_EQ(p.unitNames.indexes, (std::vector<int16_t>{static_cast<int16_t>(Index("peon")), -1}));
    EXPECT_TRUE(p.unitNames.names.empty());
    EXPECT_EQ(p.commands[0].producedType, -1);
    EXPECT_TRUE(p.commands[0].text.IsEmpty());
    EXPECT_EQ(list_.picturePool, (std::vector<int16_t>{99, 99, 0, static_cast<int16_t>(Index("keep"))}));
    // The order is part of the check: required type, name list, command, and the spawn records at
    // the end.
    EXPECT_EQ(g_lines, (std::vector<std::string>{
                           "Unknown object type \"nowhere\" named by peon",
                           "Unknown object type \"ghost\" named by peon",
                           "Unknown object type \"phantom\" named by peon",
                           std::string("Отсутствует зарождаемый объект:"_cp) + "lost",
                       }));
    // The records are used up by linking, as their owners are file places that no longer hold.
    EXPECT_TRUE(list_.spawnRecords.empty());
    // Produced by the keep: listed there, and the producer noted on the produced type.
    const OBJECT_TYPE& keep = Named("keep");
    // The peon names the keep in two fields, but textA24 alone makes it a product, so it is listed
    // once.
    ASSERT_EQ(keep.producedList.size(), 1u);
    EXPECT_EQ(keep.producedList[0].first, Index("peon"));
    EXPECT_EQ(p.producerCount, 1);
    EXPECT_EQ(p.producers[0], Index("keep"));
    EXPECT_EQ(p.productionMode, 1);
    EXPECT_EQ(p.hasC8Link, 1);
    EXPECT_TRUE(p.playable);
    EXPECT_FALSE(keep.playable);  // nothing produces it
}

TEST_F(LinkTest, FireListHoldsEachIndexOnce) {
    AddAll({{"fire", 0, 2}, {"hut", 0, 4}, {"barn", 0, 4}});
    // Both buildings name the same fire type, which must not appear twice in the side's list.
    Named("hut").textC7 = String("fire");
    Named("barn").textC7 = String("fire");
    Link();
    EXPECT_EQ(links_.fireLists[0], (std::vector<int16_t>{static_cast<int16_t>(Index("fire"))}));
}

TEST_F(LinkTest, SpawnRecordOfAnEffectEntryArmsItWithTheSpawnedType) {
    AddAll({{"arrow", 0, 2}, {"archer", 0, 3}});
    OBJECT_TYPE& archer = list_.types[1];
    GiveAttack(archer, 2);
    list_.types[0].projectileTargets = 3;
    // Arms entry 1 alone. Entry 0 has no record and falls back to the owner itself as a fixed
    // weapon.
    list_.spawnRecords.push_back({.owner = 1, .spawnName = String("arrow"), .effectKind = 0, .entry = 1});
    Link();
    const EFFECT_RECORD& e = *Named("archer").effects[0];
    EXPECT_EQ(e.owner, Index("archer"));
    EXPECT_EQ(e.entries[0].weaponType, Index("archer"));  // fixed weapon
    EXPECT_EQ(e.entries[1].weaponType, Index("arrow"));
    EXPECT_EQ(e.entries[1].fixedWeapon, 0);
    // The first list takes both entries, the second just one of them.
    EXPECT_EQ(e.firstWeapons.size(), 2u);
    EXPECT_EQ(e.secondWeapons.size(), 1u);
}

// A type produced by a building of its side, so that it stays playable and takes part.
OBJECT_TYPE& AddProduced(std::vector<OBJECT_TYPE>& types, const std::string& name, int side) {
    // Works on the bare vector, so the caller has to bring typeCount up to date before linking.
    types.emplace_back();
    OBJECT_TYPE& t = types.back();
    t.name = String(name);
    t.side = static_cast<uint8_t>(side);
    t.kind = 3;
    // The caller must also add the building of this name, or the producer stays unknown.
    t.textA24 = String("factory" + std::to_string(side));
    return t;
}

TEST_F(LinkTest, RoleListsAreCutAtThirtyWithALineEach) {
    Add("factory0", 0, 4);
    for (int i = 0; i < 32; ++i) AddProduced(list_.types, "special" + std::to_string(i), 0).specialBits = 1;
    list_.typeCount = static_cast<int32_t>(list_.types.size());
    Link();
    // Of 32 types with special bit 0, 30 fit, and each of the other two gets a line.
    EXPECT_EQ(links_.roles.List(0, kRoleSpecial0)->size(), 30u);
    EXPECT_EQ(g_lines.size(), 2u);
    // Being cut from the list costs a type neither its handler nor its AI subclass.
    EXPECT_EQ(Named("special31").tickHandlers, (std::vector<uint8_t>{0}));
    EXPECT_EQ(Named("special31").aiSubclass, 8);
}

TEST_F(LinkTest, AttackSlotsSpreadTheAttackers) {
    const struct {
        int attackers;
        // The attackers are spread evenly over 20 slots: for three, 0, 20 / 3 rounded to 7 and 40
        // / 3 rounded to 13. With 22 all slots are full, and one line covers both types left over.
        std::vector<int> filled;  // slots that hold a type
        size_t lines;
    } cases[] = {
        {1, {0}, 0},
        {3, {0, 7, 13}, 0},
        {22, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 17, 18, 19}, 1},
    };
    for (const auto& c : cases) {
        list_ = {};
        links_ = {};
        g_lines.clear();
        // Kind 1 comes before the units, so a0 stands at place 1 and a slot value of 0 could not
        // pass for it.
        Add("filler", 0, 1);
        Add("factory0", 0, 4);
        // The reference is used at once, before the next addition can move the types.
        for (int i = 0; i < c.attackers; ++i) GiveAttack(AddProduced(list_.types, "a" + std::to_string(i), 0));
        list_.typeCount = static_cast<int32_t>(list_.types.size());
        Link();
        const SIDE_TYPE_RANGE& s = list_.sides[0];
        std::vector<int> filled;
        // The value 255 marks an empty slot; any other value is a place counted from the side's
        // first type.
        for (int slot = 0; slot < kAttackSlotCount; ++slot)
            if (s.attackSlots[slot] != 255) filled.push_back(slot);
        EXPECT_EQ(filled, c.filled) << c.attackers;
        EXPECT_EQ(s.attackSlots[0], Index("a0") - s.first) << c.attackers;
        EXPECT_EQ(g_lines.size(), c.lines) << c.attackers;
        EXPECT_EQ(Named("a0").tickHandlers, (std::vector<uint8_t>{16})) << c.attackers;
        EXPECT_TRUE(Named("a0").hasAttack);
    }
}

TEST_F(LinkTest, FullMagicProducersAreCutAtEight) {
    Add("target", 0, 3);
    for (int i = 0; i < 9; ++i) {
        OBJECT_TYPE& caster = Add(("caster" + std::to_string(i)).c_str(), 0, 3);
        // The slot must name the same action that receives the animation below, or the spawn would
        // count as a transformation.
        caster.actionSlots[kSlotFullMagic] = 5;
        caster.actionSets[0] = std::make_unique<ACTION_SET>();
        ACTION_ANIMATION a;
        a.animationKind = 3;
        a.kindText = String("target");
        (*caster.actionSets[0])[5].animations.push_back(a);
    }
    Link();
    const OBJECT_TYPE& target = Named("target");
    // Eight producers are kept, and the ninth caster gives the single line.
    EXPECT_EQ(target.producerCount, 8);
    EXPECT_EQ(target.productionMode, 6);
    EXPECT_EQ(g_lines.size(), 1u);
    EXPECT_EQ(Named("caster0").actionSets[0]->at(5).animations[0].kindValue, Index("target"));
    EXPECT_EQ(Named("caster0").becomesType, -1);  // a special slot is not a transformation
}

// Side 4 has a healer as well but no choice lists, so the total over all lists is 1.
TEST_F(LinkTest, ChoiceListsExistForSidesZeroToThree) {
    for (int side : {0, 4}) {
        Add(("factory" + std::to_string(side)).c_str(), side, 4);
        OBJECT_TYPE& healer = AddProduced(list_.types, "healer" + std::to_string(side), side);
        healer.effects[4] = std::make_unique<EFFECT_RECORD>();
        list_.typeCount = static_cast<int32_t>(list_.types.size());
    }
    Link();
    EXPECT_EQ(links_.choices[ChoiceListIndex(0, 0, 0)].count, 1);
    EXPECT_EQ(links_.choices[ChoiceListIndex(0, 0, 0)].types[0], Index("healer0"));
    int total = 0;
    for (const PRODUCTION_CHOICE_LIST& c : links_.choices) total += c.count;
    EXPECT_EQ(total, 1);
    // The healer of side 4 still gets its handler, which does not depend on the choice lists.
    EXPECT_EQ(Named("healer4").tickHandlers, (std::vector<uint8_t>{9}));
    // One value for the whole database; with healers on both sides it ends as the building of side
    // 4.
    EXPECT_EQ(links_.healerBuilding, Index("factory4"));
}

TEST_F(LinkTest, EmptyDatabaseLinks) {
    Link();
    EXPECT_EQ(list_.sideCount, 0);
    EXPECT_TRUE(list_.sides.empty());
}

}  // namespace

namespace {

// One animation of the spawn kind in the given action list of the first set.
void AddSpawnAnimation(OBJECT_TYPE& t, int action, const char* target) {
    // An existing set is kept, so several actions of one type can be given spawns.
    if (!t.actionSets[0]) t.actionSets[0] = std::make_unique<ACTION_SET>();
    ACTION_ANIMATION a;
    a.animationKind = 3;
    a.kindText = String(target);
    (*t.actionSets[0])[static_cast<size_t>(action)].animations.push_back(a);
}

TEST_F(LinkTest, TickHandlersFollowTheTypeProperties) {
    const struct {
        const char* label;
        // The lambdas capture nothing and so convert to plain function pointers; each one changes
        // a new unit.
        void (*setup)(OBJECT_TYPE&);
        // Listed by handler number, whatever the order of the properties: record 3 gives 8 and
        // record 2 gives 10.
        std::vector<uint8_t> handlers;
        // The value -1 means that none of the type's properties gives it a class.
        int aiClass;
    } cases[] = {
        {"special bits 1 and 2", [](OBJECT_TYPE& t) { t.specialBits = 6; }, {1, 2}, 0},
        {"flags2 bit 17", [](OBJECT_TYPE& t) { t.flags2 = 1u << 17; }, {19}, 3},
        {"stone and mineral 2", [](OBJECT_TYPE& t) {
             // The effect records are empty; their presence is enough for these handlers.
             t.effects[10] = std::make_unique<EFFECT_RECORD>();
             t.effects[12] = std::make_unique<EFFECT_RECORD>();
         }, {5, 7}, -1},
        {"repair and magic transfer", [](OBJECT_TYPE& t) {
             t.effects[3] = std::make_unique<EFFECT_RECORD>();
             t.effects[2] = std::make_unique<EFFECT_RECORD>();
         }, {8, 10}, -1},
        {"D4, B5, B6, C25", [](OBJECT_TYPE& t) {
             t.optD4 = 1;
             t.optB5.base = 1;
             t.optB6.base = 1;
             t.optC25 = 1;
         }, {12, 14, 15, 18}, -1},
        {"bomber", [](OBJECT_TYPE& t) {
             t.moveClass = 8;
             t.markB29 = 1;
         }, {21}, -1},
        {"air weapon", [](OBJECT_TYPE& t) {
             // The move class changes the attack handler: attackers with the default class get 16,
             // this one 17.
             t.moveClass = 10;
             GiveAttack(t);
         }, {17}, -1},
        {"not active", [](OBJECT_TYPE& t) {
             // The same property gives handler 12 to an active type, so the empty list comes from
             // the active flag.
             t.active = 0;
             t.optD4 = 1;
         }, {}, -1},
    };
    for (const auto& c : cases) {
        // Linking reorders the types and uses up their names, so a list cannot serve for two
        // cases.
        list_ = {};
        links_ = {};
        // The unit names this building as its producer, which makes it playable and lets it take
        // part.
        Add("factory0", 0, 4);
        c.setup(AddProduced(list_.types, "unit", 0));
        list_.typeCount = 2;
        Link();
        EXPECT_EQ(Named("unit").tickHandlers, c.handlers) << c.label;
        EXPECT_EQ(Named("unit").aiClass, c.aiClass) << c.label;
    }
}

// The table has no handler from 22 on: such an index gets one line for its type and is
// dropped, so no pass ever calls an empty entry; the type's other handlers stay.
TEST_F(LinkTest, HandlerIndexesWithoutAnEntryAreReportedOnceAndDropped) {
    Add("factory0", 0, 4);
    OBJECT_TYPE& unit = AddProduced(list_.types, "unit", 0);
    // Three bad indexes in one type must give one line, and that line names the first of them.
    unit.tickHandlers = {22, 255, 23};
    unit.optD4 = 1;
    OBJECT_TYPE& plain = Add("plain", 0, 4);
    // The highest index that has an entry, so it has to survive.
    plain.tickHandlers = {21};
    list_.typeCount = 3;
    Link();
    EXPECT_EQ(Named("unit").tickHandlers, (std::vector<uint8_t>{12}));
    EXPECT_EQ(Named("plain").tickHandlers, (std::vector<uint8_t>{21}));
    ASSERT_EQ(g_lines.size(), 1u);
    EXPECT_NE(g_lines[0].find("unit"), std::string::npos) << g_lines[0];
    EXPECT_NE(g_lines[0].find("22"), std::string::npos) << g_lines[0];
}

TEST_F(LinkTest, SpawnAnimationOutsideTheSpecialSlotsMakesATransformation) {
    AddAll({{"sapling", 0, 3}, {"tree", 0, 3}, {"dead", 0, 3}});
    OBJECT_TYPE& sapling = list_.types[0];
    sapling.actionSlots[kSlotDeath] = 4;
    // The name is unknown: the animation loses its kind, and the search goes on to the later
    // actions.
    AddSpawnAnimation(sapling, 1, "nothing");
    AddSpawnAnimation(sapling, 4, "dead");  // the death slot: not a transformation
    AddSpawnAnimation(sapling, 6, "tree");
    AddSpawnAnimation(sapling, 7, "dead");  // after the first found: left alone
    // An inactive type keeps the mark for its spawn animation but gets no transformation.
    list_.types[2].active = 0;
    AddSpawnAnimation(list_.types[2], 0, "tree");
    Link();
    const OBJECT_TYPE& s = Named("sapling");
    EXPECT_EQ(s.becomesType, Index("tree"));
    // Nothing produces the sapling, and being able to change into a tree does not make it
    // playable.
    EXPECT_FALSE(s.playable);
    EXPECT_TRUE(s.hasSpawnAnimation);
    const ACTION_SET& set = *s.actionSets[0];
    EXPECT_EQ(set[1].animations[0].animationKind, 0);
    EXPECT_EQ(set[4].animations[0].animationKind, 3);
    EXPECT_EQ(set[4].animations[0].kindValue, Index("dead"));  // resolved as a special slot
    EXPECT_EQ(set[6].animations[0].kindValue, Index("tree"));
    // Later spawns are neutralised: the text is cleared, and the value stays 0 instead of the
    // index of dead.
    EXPECT_EQ(set[7].animations[0].kindValue, 0);
    EXPECT_TRUE(set[7].animations[0].kindText.IsEmpty());
    const OBJECT_TYPE& dead = Named("dead");
    EXPECT_TRUE(dead.hasSpawnAnimation);
    EXPECT_EQ(dead.becomesType, -1);
    EXPECT_FALSE(dead.playable);
}

TEST_F(LinkTest, MutationRecordsTheCasterAsProducerOfTheChainEnd) {
    AddAll({{"egg", 0, 3}, {"larva", 0, 3}, {"beast", 0, 3}, {"mage", 0, 3}});
    // Together the two animations make a chain, egg to larva to beast, which the mutation has to
    // follow to its end.
    AddSpawnAnimation(list_.types[0], 2, "larva");
    AddSpawnAnimation(list_.types[1], 2, "beast");
    OBJECT_TYPE& mage = list_.types[3];
    mage.actionSlots[kSlotMutation] = 9;
    AddSpawnAnimation(mage, 9, "egg");
    Link();
    const OBJECT_TYPE& beast = Named("beast");
    EXPECT_EQ(Named("egg").becomesType, Index("larva"));
    // The caster names the egg, but its target becomes the beast.
    EXPECT_EQ(Named("mage").mutationTarget, Index("beast"));
    EXPECT_EQ(beast.productionMode, 13);
    EXPECT_EQ(beast.producedBy, Index("mage"));
    // The beast keeps both ends of the story: the caster that produces it and the egg the chain
    // starts from.
    EXPECT_EQ(beast.producedIndex, Index("egg"));
    EXPECT_EQ(beast.producerCount, 1);
    EXPECT_TRUE(beast.playable);
}

TEST_F(LinkTest, ProducedChainTakesTheAiClassOfItsEnd) {
    AddAll({{"factory0", 0, 4}, {"cocoon", 0, 3}, {"moth", 0, 3}});
    OBJECT_TYPE& cocoon = list_.types[1];
    cocoon.textA24 = String("factory0");
    // The moth has no create score of its own and takes this one from the start of the chain.
    cocoon.createScore = 7;
    // Must be gone after linking, since the AI marks come from the moth, which has none.
    cocoon.aiMarks[1] = 1;
    AddSpawnAnimation(cocoon, 3, "moth");
    OBJECT_TYPE& moth = list_.types[2];
    // The class runs the other way, from the moth back to the cocoon: special bit 0 also gives
    // subclass 8.
    moth.specialBits = 1;  // AI class 0
    moth.destroyScore = 3;
    Link();
    const OBJECT_TYPE& c = Named("cocoon");
    const OBJECT_TYPE& m = Named("moth");
    EXPECT_EQ(m.producedIndex, Index("cocoon"));
    EXPECT_EQ(c.aiClass, 0);
    EXPECT_EQ(c.aiSubclass, 8);
    EXPECT_EQ(c.aiMarks[1], 0);
    EXPECT_EQ(m.createScore, 7);
    // The moth's own destroy score is not replaced along with the create score.
    EXPECT_EQ(m.destroyScore, 3);
}

TEST_F(LinkTest, TransformationLoopDoesNotHang) {
    AddAll({{"day", 0, 3}, {"night", 0, 3}});
    AddSpawnAnimation(list_.types[0], 1, "night");
    AddSpawnAnimation(list_.types[1], 1, "day");
    // Makes day a produced type, so the pass has a reason to follow its chain. The chain has no
    // end, and a walk without a limit would never return from Link.
    list_.types[0].textA24 = String("night");
    Link();
    EXPECT_EQ(Named("day").becomesType, Index("night"));
    EXPECT_EQ(Named("night").becomesType, Index("day"));
}

TEST_F(LinkTest, NameListsCountTheirIndexesAfterLinking) {
    OBJECT_TYPE& t = Add("carrier", 1, 3);
    t.unitNames.Add(String("carrier"));
    t.unitNames.Add(String("ghost"));
    Link();
    const NAME_LIST& names = Named("carrier").unitNames;
    EXPECT_TRUE(names.names.empty());
    // The names are gone after linking, so the count must come from the indexes, unknown names
    // included.
    EXPECT_EQ(names.Count(), 2);
    EXPECT_EQ(names.indexes[0], Index("carrier"));
    EXPECT_EQ(names.indexes[1], -1);

    NAME_LIST full;
    for (int i = 0; i < kMaxNameListCount; ++i) ASSERT_TRUE(full.Add(String("n")));
    // A full list refuses the name and keeps its length.
    EXPECT_FALSE(full.Add(String("one too many")));
    EXPECT_EQ(full.Count(), kMaxNameListCount);
}

TEST_F(LinkTest, RaceTablePicksTheStoreAndTheWorker) {
    AddAll({{"hut", 1, 4}, {"soldier", 1, 3}, {"store", 1, 4}, {"worker", 1, 3}, {"hq", 1, 4}, {"start", 0, 4}});
    // Special bit 0 marks the store, which the race table must give as the building rather than
    // the hut.
    Named("store").specialBits = 1;
    // Store and worker name each other as producer, so each of them is produced by something on
    // its side.
    Named("store").textA24 = String("worker");
    Named("worker").textA24 = String("store");
    // The soldier comes earlier in the file, so it is this record that makes the worker the race's
    // unit.
    Named("worker").effects[9] = std::make_unique<EFFECT_RECORD>();  // gathers wood
    for (const char* special : {"hq", "start"}) {
        // Role bit 1 on an inactive building makes hq the main object of side 1 and the building
        // of side 0 the start point.
        Named(special).sideRoles = 1;
        Named(special).active = 0;
    }
    Link();
    ASSERT_EQ(links_.races.size(), 2u);
    EXPECT_EQ(links_.races[1].mainObject, Index("hq"));
    EXPECT_EQ(links_.races[1].firstBuilding, Index("store"));
    EXPECT_EQ(links_.races[1].firstUnit, Index("worker"));
    EXPECT_EQ(StartPointType(list_), Index("start"));
    EXPECT_EQ(links_.races[0].firstBuilding, -1);  // the start point is not active
}

TEST(ObjectTypeValues, ListOrderAndSelectable) {
    struct Case {
        uint16_t wood, stone, mineral1, mineral2;
        uint8_t active, sideRoles;
        // The sum is held in 16 bits, so 60000 + 60000 must stop at 65535; wrapped it would be
        // 54464 and sort too early.
        uint16_t order;
        bool selectable;
    };
    // The first row adds 100 + 50 + 2 x 25 = 200. A type is selectable when it is active and role
    // bit 1 is clear, so role value 2 passes and 1 does not.
    const Case cases[] = {
        {100, 50, 0, 25, 1, 0, 200, true},   // the second mineral counts twice
        {0, 0, 0, 0, 1, 2, 0, true},         // free: not listed; second-building bit only
        {60000, 60000, 0, 0, 0, 0, 0xFFFF, false},  // held at 65535, not wrapped
        {10, 0, 0, 0, 1, 1, 10, false},      // the side's special building
    };
    for (const Case& c : cases) {
        OBJECT_TYPE t;
        t.costWood = c.wood;
        t.costStone = c.stone;
        t.costMineral1 = c.mineral1;
        t.costMineral2 = c.mineral2;
        t.active = c.active;
        t.sideRoles = c.sideRoles;
        EXPECT_EQ(ListOrderValue(t), c.order);
        EXPECT_EQ(IsSelectableType(t), c.selectable);
    }
}

}  // namespace
