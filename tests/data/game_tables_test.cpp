/*
 * Checks the game's global tables against separate copies of their expected contents: animations
 * for actions, command records, sound samples, interface sprites and bar colours. The tables are
 * filled by Init functions, which take the language, sound or sprite manager they depend on, and
 * may be called again to fill a table anew. Since the tables are shared by the tests, a test that
 * depends on a particular filling calls the Init function first. The order of requests matters in
 * two places: sample numbers here follow the loading order, and the sprite cache replays its
 * answers in the order they were first asked for.
 */
#include "data/game_tables.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/text/language_texts.h"
#include "tests/engine/sprite/sprite_archive_fixture.h"

namespace {

// ActionAnimationMap as the game's tables print it.
const int32_t kPrintedActionAnimationMap[kActionNameCount] = {
    0,  1,  4,  3,  84, 84, 84, 84, 84, 26, 6,  84, 84, 84, 84, 84, 84, 84, 84, 84, 84,
    5,  18, 19, 22, 23, 2,  14, 15, 16, 17, 24, 84, 84, 84, 84, 84, 84, 84, 84, 25, 84,
    12, 20, 21, 84, 47, 84, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41,
    42, 43, 44, 45, 46, 13, 7,  8,  9,  10, 11, 48, 49, 50, 51, 52, 53, 54, 55, 56, 57,
};

// Entry 4 shows how the two tables differ: the map holds 84 and the variable -1. Entry 9 has an
// animation, so both hold 26.
TEST(GameTables, ActionAnimationMapAsPrinted) {
    InitActionAnimationMap();
    for (int k = 0; k < kActionNameCount; ++k) {
        EXPECT_EQ(ActionAnimationMap[k], kPrintedActionAnimationMap[k]) << k;
        // The simulation's own variables say -1 where the map says 84.
        EXPECT_EQ(ActionAnimationVariables[k], kPrintedActionAnimationMap[k] == 84 ? -1 : kPrintedActionAnimationMap[k]) << k;
    }
    // The search returns a position in the name list, or -1. The whole name has to match, and a
    // command label such as the repair one is not an animation name.
    EXPECT_EQ(FindAnimationName("Ожидание"_cp.view()), 1);
    EXPECT_EQ(FindAnimationName("Ночь(маг)"_cp.view()), 57);
    EXPECT_EQ(FindAnimationName("Ожидани"_cp.view()), -1);  // same start, shorter
    EXPECT_EQ(FindAnimationName("Ремонт"_cp.view()), -1);
}

TEST(GameTables, NameListsHaveTheirSizesAndNoDuplicates) {
    // A set drops repeated names, so a set as large as the list proves that no name occurs twice.
    std::set<std::string> actions, animations;
    for (const String& name : ActionNames) {
        EXPECT_FALSE(name.view().empty());
        actions.insert(std::string(name.view()));
    }
    EXPECT_EQ(actions.size(), static_cast<size_t>(kActionNameCount));
    for (int i = 0; i < kAnimationNameCount; ++i) {
        // The places from kNamedAnimationCount on are empty. They are kept out of the set, where
        // they would fall together into one entry.
        EXPECT_EQ(AnimationNames[i].view().empty(), i >= kNamedAnimationCount) << i;
        if (i < kNamedAnimationCount) animations.insert(std::string(AnimationNames[i].view()));
    }
    EXPECT_EQ(animations.size(), static_cast<size_t>(kNamedAnimationCount));
    // Sizes alone would not show names that have changed places, so one entry of each list is
    // pinned to its index.
    EXPECT_EQ(std::string(ActionNames[29].view()), "Взлёт"_cp.text);
    EXPECT_EQ(std::string(AnimationNames[24].view()), "Link");
}

// One expected row of the command table, with its fields in the order in which the rows below give
// them. The number of actions is not listed, as it follows from the size of the vector.
struct PrintedCommand {
    int code;
    const char* label;  // null: no label
    uint8_t immediate;
    // 0x7FFFFF sets the low 23 bits, and the rows that have it have predicate -1. Rows with a
    // narrower mask that is not zero name a predicate from 0 to 13.
    uint32_t mask;
    int32_t key;
    int32_t value;
    int32_t cursor;
    // -1 is not the starting value: a record that no row describes has 0 here, so the two cases
    // can be told apart.
    int32_t predicate;
    std::vector<int32_t> actions;
    uint8_t flag;
    uint8_t background;
};

// CommandInfoTable as the game's tables print it; the codes missing here keep the starting
// record.
const std::vector<PrintedCommand>& PrintedCommands() {
    // The codes rise but have gaps, so a row must be found by its code and not by its place in the
    // vector. The vector is built at the first call and shared after that.
    static const std::vector<PrintedCommand> rows = {
        {0, "Отмена"_cp, 1, 0, 0, 100, 0, -1, {0}, 0, 0},
        {1, nullptr, 0, 0, 0, 4, 10, -1, {1}, 0, 0},
        {2, "Перемещение"_cp, 0, 0x7FFFFF, 0x32, 1, 17, -1, {2}, 0, 0},
        {3, nullptr, 0, 0, 0, 0, 0, -1, {3}, 0, 1},
        {4, "Уничтожение"_cp, 0, 0x7FFFFF, 0x1E, 10, 13, -1, {4}, 0, 0},
        {5, nullptr, 0, 0x7FFFFF, 0x1E, 1, 13, -1, {5}, 0, 0},
        {6, "Передача магии"_cp, 0, 0x800, 0x14, 4, 31, 4, {6, 2}, 0, 0},
        {7, "Ремонт"_cp, 0, 0x200, 0x13, 4, 11, 0, {7, 2}, 0, 0},
        {8, "Добывание"_cp, 0, 0x1E, 0x22, 5, 30, 2, {16, 17, 8, 14}, 0, 1},
        {9, nullptr, 0, 0, 0, 4, 17, -1, {2, 9}, 0, 0},
        {11, nullptr, 0, 0, 0, 4, 0, -1, {11}, 0, 0},
        {12, "Лечение"_cp, 0, 0x400, 0, 4, 36, 1, {12, 2}, 0, 0},
        {13, "Видоизменение"_cp, 1, 0, 0x13, 0, 0, -1, {13}, 0, 0},
        {18, "Курсирование"_cp, 0, 0x7FFFFF, 0x19, 0, 16, -1, {18}, 1, 0},
        {19, nullptr, 0, 0x7FFFFF, 0, 0, 0, -1, {19, 20}, 1, 1},
        {21, "Держать позицию"_cp, 0, 0, 0x23, 0, 0, -1, {21}, 0, 0},
        {22, "Видоизменение"_cp, 0, 0x7FFFFF, 0x13, 0, 0, -1, {22}, 0, 0},
        {23, "Видоизменение"_cp, 0, 0x7FFFFF, 0x21, 0, 0, -1, {23}, 0, 0},
        {25, "Размаскироваться"_cp, 1, 0, 0x2E, 0, 0, -1, {25}, 0, 0},
        {26, "Замаскироваться"_cp, 1, 0, 0x2E, 0, 0, -1, {26}, 0, 0},
        {28, nullptr, 0, 0x1000, 0, 4, 14, 3, {2, 37, 28}, 0, 0},
        {29, "Высадка"_cp, 0, 0, 0x16, 4, 14, -1, {29}, 0, 0},
        {30, nullptr, 0, 0, 0, 4, 14, -1, {2, 37, 30}, 0, 0},
        {31, "Высадить"_cp, 0, 0x7FFFFF, 0x16, 4, 37, -1, {2, 31}, 0, 0},
        {32, "Высадить Дот"_cp, 0, 0, 0x18, 4, 14, -1, {32}, 0, 0},
        {33, nullptr, 1, 0, 0, 4, 14, -1, {33}, 0, 0},
        {34, nullptr, 1, 0, 0, 4, 14, -1, {34}, 0, 0},
        {35, nullptr, 1, 0, 0, 4, 14, -1, {35}, 0, 0},
        {36, nullptr, 1, 0, 0, 4, 14, -1, {36}, 0, 0},
        {38, "Точка сбора"_cp, 1, 0x7FFFFF, 0, 0, 29, -1, {}, 0, 0},
        {39, "Стоп"_cp, 0, 0, 0x1F, 0, 0, -1, {3}, 0, 0},
        {40, nullptr, 0, 0x7FFFFF, 0, 4, 0, -1, {2, 37, 31}, 0, 0},
        {41, "Видоизменение2"_cp, 1, 0, 0x21, 0, 0, -1, {41}, 0, 0},
        {42, "Магия - Отнимание магии"_cp, 0, 0x2000, 0x14, 10, 31, 5, {42}, 0, 0},
        {43, "Магия - Сумасшедствие"_cp, 0, 0x4000, 0x30, 10, 31, 6, {43}, 0, 0},
        {44, "Магия - Вакуумная воронка"_cp, 0, 0x8000, 0x2F, 10, 31, 7, {44}, 0, 0},
        {45, "Магия - Невидимость"_cp, 0, 0x7FFFFF, 0x17, 10, 31, -1, {45}, 0, 0},
        {46, "Магия - Воскрешение"_cp, 0, 0x7FFFFF, 0x13, 10, 35, -1, {46}, 0, 0},
        {47, "Магия - Автоудар"_cp, 0, 0x40000, 0x11, 10, 31, 10, {47}, 0, 0},
        {48, "Магия -  Минирование"_cp, 0, 0x80000, 0x32, 10, 31, 11, {48}, 0, 0},
        {49, "Магия - Превращение"_cp, 0, 0x100000, 0x2E, 10, 31, 12, {49}, 0, 0},
        {50, "Магия - Ночь"_cp, 0, 0x200000, 0x31, 10, 31, 13, {50}, 0, 0},
    };
    return rows;
}

TEST(GameTables, CommandInfoTableAsPrinted) {
    // Without a language the labels are still set, but no record gets a translated name.
    InitCommandInfoTable(nullptr);
    // Marks the codes that have a row, so that the second loop can check the rest against the
    // starting record.
    std::vector<bool> described(kCommandCodeCount, false);
    for (const PrintedCommand& p : PrintedCommands()) {
        described[p.code] = true;
        const COMMAND_INFO& info = CommandInfoTable[p.code];
        SCOPED_TRACE(p.code);
        EXPECT_EQ(info.flag, p.flag);
        EXPECT_EQ(info.immediate, p.immediate);
        EXPECT_EQ(info.target_mask, p.mask);
        EXPECT_EQ(info.hot_key, p.key);
        EXPECT_EQ(info.value, p.value);
        EXPECT_EQ(info.cursor, p.cursor);
        EXPECT_EQ(info.cursor_predicate, p.predicate);
        EXPECT_EQ(info.actions, p.actions);
        EXPECT_EQ(info.ActionCount(), static_cast<int32_t>(p.actions.size()));
        EXPECT_EQ(info.background, p.background);
        if (p.label) {
            ASSERT_NE(info.label, nullptr);
            EXPECT_STREQ(info.label, p.label);
        } else {
            EXPECT_EQ(info.label, nullptr);
        }
        EXPECT_FALSE(info.name.has_value());  // no language
    }
    // The starting record differs from most rows in its flag, which is 1, and its predicate, which
    // is 0. Adding a command to the table therefore means adding a row above too.
    for (int code = 0; code < kCommandCodeCount; ++code) {
        if (described[code]) continue;
        const COMMAND_INFO& info = CommandInfoTable[code];
        SCOPED_TRACE(code);
        EXPECT_EQ(info.flag, 1);
        EXPECT_EQ(info.immediate, 0);
        EXPECT_EQ(info.target_mask, 0u);
        EXPECT_EQ(info.hot_key, 0);
        EXPECT_EQ(info.value, 0);
        EXPECT_EQ(info.cursor, 0);
        EXPECT_EQ(info.cursor_predicate, 0);
        EXPECT_TRUE(info.actions.empty());
        EXPECT_EQ(info.label, nullptr);
        EXPECT_EQ(info.background, 0);
        EXPECT_EQ(info.spell, nullptr);
    }
    // There are 51 codes and 42 rows, which leaves nine. The count catches a row lost from the
    // list, whose code would otherwise just be checked as a starting record.
    int undescribed = 0;
    for (bool d : described) undescribed += d ? 0 : 1;
    EXPECT_EQ(undescribed, 9);  // 10, 14-17, 20, 24, 27, 37
}

// Builds a language file with the single language RUSSIAN, labelled ru. Lines in the body have to
// start with that label to belong to it, and section names are the texts to be translated.
LNG_FILES OneLanguage(const std::string& body) {
    LNG_FILES files;
    const std::string text = "LANG_DEFAULT=RUSSIAN\r\n[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=ru\r\n" + body;
    files.AddFile({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    return files;
}

TEST(GameTables, CommandNamesComeFromTheLoadedLanguageOnly) {
    LANGUAGE_TEXTS texts;
    // The sections are found by the command's label, letter for letter. The mining label has two
    // spaces after its dash, and the section name has to have both.
    texts.Load(OneLanguage(std::string("[") + "Стоп"_cp.text + "]\r\nru: S-stop\r\n[" +
                           "Магия -  Минирование"_cp.text + "]\r\nru: M-mines\r\n"),
               String("RUSSIAN"));
    ASSERT_TRUE(texts.IsLoaded());
    InitCommandInfoTable(&texts);
    // Just the two labels with a section get a name. The others stay empty instead of falling back
    // on their label, so a user of the table has to handle a missing name.
    for (int code = 0; code < kCommandCodeCount; ++code) {
        const std::optional<String>& name = CommandInfoTable[code].name;
        if (code == 39) {
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(std::string(name->view()), "S-stop");
        } else if (code == 48) {
            ASSERT_TRUE(name.has_value());
            EXPECT_EQ(std::string(name->view()), "M-mines");
        } else {
            EXPECT_FALSE(name.has_value()) << code;  // no default text either
        }
    }
    // Texts that were created but not loaded must act like a null pointer and clear the names set
    // just before.
    LANGUAGE_TEXTS unloaded;
    InitCommandInfoTable(&unloaded);
    for (const COMMAND_INFO& info : CommandInfoTable) EXPECT_FALSE(info.name.has_value());
    EXPECT_EQ(CommandInfoTable[39].hot_key, 0x1F);  // the rest of the table is there
}

TEST(GameTables, SpellCommandsPointToTheSpellObjectsInCodeOrder) {
    // The spell objects are global, so the pointers are kept here and put back at the end for the
    // tests that follow.
    Magic* const saved[kSpellCount] = {MagicObjects[0], MagicObjects[1], MagicObjects[2], MagicObjects[3], MagicObjects[4],
                                       MagicObjects[5], MagicObjects[6], MagicObjects[7], MagicObjects[8]};
    // Gives each of the nine spells an address of its own, aligned to 8 bytes. The test just
    // compares the addresses, so no Magic has to be built.
    alignas(8) static char spells[kSpellCount][8];
    for (int i = 0; i < kSpellCount; ++i) MagicObjects[i] = reinterpret_cast<Magic*>(spells[i]);
    InitCommandInfoTable(nullptr);
    // Code 42 takes spell 0 and code 50 spell 8; codes below 42 have none. The order of the spell
    // objects must therefore match the order of the codes.
    for (int code = 0; code < kCommandCodeCount; ++code)
        EXPECT_EQ(CommandInfoTable[code].spell, code >= 42 ? MagicObjects[code - 42] : nullptr) << code;
    for (int i = 0; i < kSpellCount; ++i) MagicObjects[i] = saved[i];
}

// Sound manager that loads nothing but notes the file names asked for. The numbers it hands out
// tell the place of each request, so the test can see which request filled which field.
class RecordingSounds : public SoundManager {
public:
    explicit RecordingSounds(bool on) : on_(on) {}
    bool IsSoundOn() const override { return on_; }
    int LoadSample(std::string_view file_name) override {
        asked.emplace_back(file_name);
        // The name is already in the list when its size is taken, so the first sample gets 100 and
        // the last of the 21 gets 120.
        return 100 + static_cast<int>(asked.size()) - 1;
    }
    std::vector<std::string> asked;

private:
    bool on_;
};

TEST(GameTables, SamplesLoadInOrderWhileSoundIsOn) {
    RecordingSounds on(true);
    InitGameSounds(on);
    // The nine files of side 0 come first, then the nine of side 1, then the three shared ones.
    // Mineral2.wav has no B although it belongs to side 0.
    const std::vector<std::string> order = {
        "TreeB.wav",   "RockB.wav",     "Mineral1B.wav",      "Mineral2.wav",       "MagicB.wav",      "InvisibleB.wav",
        "InhabitantB.wav", "BuildingPlaceB.wav", "BuildingBeginB.wav", "TreeK.wav", "RockK.wav", "Mineral1K.wav",
        "Mineral2K.wav", "MagicK.wav",  "InvisibleK.wav",     "InhabitantK.wav",    "BuildingPlaceK.wav", "BuildingBeginK.wav",
        "CommandDead.wav", "Chat.wav",  "Recruit.wav"};
    EXPECT_EQ(on.asked, order);
    EXPECT_EQ(GameSounds.side[0][kSoundWoodShort], 100);
    EXPECT_EQ(GameSounds.side[0][kSoundBuildingPlace], 107);
    // Side 1 starts at 109, and its building place sample is eight requests into the group, so 109
    // + 7 gives 116.
    EXPECT_EQ(GameSounds.side[1][kSoundBuildingPlace], 116);
    EXPECT_EQ(GameSounds.command_dead, 118);
    EXPECT_EQ(GameSounds.recruit, 120);

    // Filling the tables again with sound off must ask for no file and replace the numbers of the
    // first filling with -1.
    RecordingSounds off(false);
    InitGameSounds(off);
    EXPECT_TRUE(off.asked.empty());
    for (const auto& side : GameSounds.side)
        for (int32_t sample : side) EXPECT_EQ(sample, -1);
    EXPECT_EQ(GameSounds.chat, -1);
    InitGameSounds(GetSoundManager());  // the silent default: sound off
    EXPECT_EQ(GameSounds.chat, -1);
}

// The sprite names the tables look up, in the order they ask for them.
const std::vector<std::string>& InterfaceSpriteNames() {
    // There are 45 names: 5 commands, 3 felled trees, 7 resources, 13 properties with one sprite
    // for each side, and 4 buttons.
    static const std::vector<std::string> names = {
        "Перемещение_Действие"_cp.text, "Курсирование_Действие"_cp.text, "Стоп_Действие"_cp.text,
        "Атака_Действие"_cp.text, "Держать_Позицию_Действие"_cp.text,
        "Дерево добытое1"_cp.text, "Дерево добытое2"_cp.text, "Дерево добытое3"_cp.text,
        "Ресурс_Дерево"_cp.text, "Ресурс_Камень"_cp.text, "Ресурс_Минерал1"_cp.text, "Ресурс_Минерал2"_cp.text,
        "Ресурс_Магия"_cp.text, "Ресурс_Невидимость"_cp.text, "Ресурс_Население"_cp.text,
        "Свойство_Жизнь_Абориген"_cp.text, "Свойство_Жизнь_Карвон"_cp.text,
        "Свойство_Защита_Абориген"_cp.text, "Свойство_Защита_Карвон"_cp.text,
        "Свойство_ЗащитаМаг_Абориген"_cp.text, "Свойство_ЗащитаМаг_Карвон"_cp.text,
        "Свойство_Сила_Абориген"_cp.text, "Свойство_Сила_Карвон"_cp.text,
        "Свойство_СилаМаг_Абориген"_cp.text, "Свойство_СилаМаг_Карвон"_cp.text,
        "Свойство_Невидимость_Абориген"_cp.text, "Свойство_Невидимость_Карвон"_cp.text,
        "Свойство_Лечение_Абориген"_cp.text, "Свойство_Лечение_Карвон"_cp.text,
        "Свойство_Транспорт_Абориген"_cp.text, "Свойство_Транспорт_Карвон"_cp.text,
        "Свойство_Магия_Абориген"_cp.text, "Свойство_Магия_Карвон"_cp.text,
        "Свойство_Определитель_Абориген"_cp.text, "Свойство_Определитель_Карвон"_cp.text,
        "Свойство_Радиус_Абориген"_cp.text, "Свойство_Радиус_Карвон"_cp.text,
        "Свойство_Вместимость_Абориген"_cp.text, "Свойство_Вместимость_Карвон"_cp.text,
        "Свойство_Население_Абориген"_cp.text, "Свойство_Население_Карвон"_cp.text,
        "Кнопка_Пусто"_cp.text, "Кнопка_Пусто_Радар"_cp.text, "Кнопка_Политика"_cp.text, "Кнопка_Чат"_cp.text,
    };
    return names;
}

// The fields of InterfaceSprites in the order of InterfaceSpriteNames.
std::vector<int32_t> InterfaceSpriteFields() {
    // Flattens the structure into one list that can be compared with the names by index. A new
    // field has to be added in the same place in both lists, or the pairs after it shift.
    const INTERFACE_SPRITES& s = InterfaceSprites;
    std::vector<int32_t> v = {s.move_command, s.patrol_command, s.stop_command, s.attack_command, s.hold_position_command};
    v.insert(v.end(), std::begin(s.felled_trees), std::end(s.felled_trees));
    v.insert(v.end(), std::begin(s.resources), std::end(s.resources));
    // The two sides of a property stand next to each other, as they do among the names.
    for (const auto& property : s.properties) v.insert(v.end(), {property[0], property[1]});
    v.insert(v.end(), {s.empty_button, s.empty_radar_button, s.policy_button, s.chat_button});
    return v;
}

TEST(GameTables, InterfaceSpritesAreLookedUpInTheirOrder) {
    kl::TestFolder folder("game-tables");
    const std::string archives = folder.Path() + "Object/";
    std::filesystem::create_directories(archives);
    // Stored back to front, with other sprites between, and without the chat button.
    std::vector<std::string> stored = {"other"};
    const std::vector<std::string>& names = InterfaceSpriteNames();
    // The loop begins at the last name but one, so the chat button is left out. With 44 names and
    // an extra sprite after each, plus the one in front, 89 sprites are stored.
    for (size_t i = names.size() - 1; i-- > 0;) stored.insert(stored.end(), {names[i], "x" + std::to_string(i)});
    ASSERT_TRUE(kl::test::NamedSprites(stored).WriteFile(archives + "ui.gia"));
    kl::test::ErrorLines errors;
    {
        // The inner block ends the first manager before the second one starts on the same folders.
        auto first = kl::test::StartManager(archives, folder.Path());
        InitInterfaceSprites(first.get());
        const std::vector<int32_t> numbers = InterfaceSpriteFields();
        ASSERT_EQ(numbers.size(), names.size());
        for (size_t i = 0; i < names.size(); ++i) EXPECT_EQ(numbers[i], first->GetSpriteIndex(names[i].c_str(), true)) << i;
        // The first felled tree is name 5. Stored back to front it has 38 pairs and the leading
        // sprite before it, so its index is 77, which is 89 - 12.
        EXPECT_EQ(InterfaceSprites.felled_trees[0], static_cast<int32_t>(stored.size()) - 12);
        EXPECT_EQ(InterfaceSprites.chat_button, -1);
    }
    // The next start replays the answers only when they are asked in the same order.
    auto second = kl::test::StartManager(archives, folder.Path());
    ASSERT_TRUE(second->IsCacheValid());
    // The names are asked for again in the listed order, the missing chat button among them. A
    // search count that does not move proves that every answer came from the cache, and so that
    // InitInterfaceSprites asks in this order.
    const int searched = second->GetSearchCount();
    for (const std::string& name : names) second->GetSpriteIndex(name.c_str());
    EXPECT_EQ(second->GetSearchCount(), searched);
    EXPECT_EQ(errors.Count(), 0u);

    // With no sprite manager the numbers found above must be wiped, not left standing.
    InitInterfaceSprites(nullptr);
    for (int32_t n : InterfaceSpriteFields()) EXPECT_EQ(n, -1);
}

TEST(GameTables, InitWithoutSpritesSoundOrLanguageFillsTheRest) {
    // The call takes no arguments and has to work before any sprites, sounds or language are
    // there. One or two entries of each table are enough to show that its filling was reached.
    InitGameTables();
    EXPECT_EQ(InterfaceSprites.move_command, -1);
    // The last property and the second side, so the whole property table was covered.
    EXPECT_EQ(InterfaceSprites.properties[12][1], -1);
    EXPECT_EQ(InterfaceSprites.chat_button, -1);
    EXPECT_EQ(GameSounds.side[1][kSoundBuildingBegin], -1);
    EXPECT_EQ(std::string(EmptyLinkRecord.name.view()), "Пустая связь"_cp.text);
    EXPECT_EQ(std::string(EmptyBindingRecord.name.view()), "Пустая привязка"_cp.text);
    EXPECT_EQ(ActionAnimationMap[83], 57);
    EXPECT_EQ(CommandInfoTable[8].background, 1);
    EXPECT_EQ(PathCostHandlers[8], FlyingStepCost);
    EXPECT_EQ(ActionCheckHandlers[3], AlwaysDoneCheck);
    EXPECT_EQ(ObjectBarColours[0], 0x7FFF);  // the sprite engine's 15 bits
}

TEST(GameTables, DefaultCommandIsIdleWithoutTarget) {
    EXPECT_EQ(DefaultCommand.code, 3);
    // 0xFFFF, -1 and 255 fill the fields that the command does not use. A zero there could be read
    // as a real type, cell or item.
    EXPECT_EQ(DefaultCommand.type_index, 0xFFFF);
    EXPECT_EQ(DefaultCommand.x, -1);
    EXPECT_EQ(DefaultCommand.y, -1);
    EXPECT_EQ(DefaultCommand.target, nullptr);
    EXPECT_EQ(DefaultCommand.origin, 0);
    EXPECT_EQ(DefaultCommand.abilityItem, 255);
}

TEST(GameTables, BarColoursFollowTheDepth) {
    InitObjectBarColours(16);
    // With 16 bits a colour is 5 bits red, 6 green and 5 blue: 0x3600 is red 6, green 48, blue 0.
    const uint16_t deep[] = {0xFFFF, 0x3600, 0x071C, 0xD000, 0xA180, 0x0410};
    for (int i = 0; i < kObjectBarColourCount; ++i) EXPECT_EQ(ObjectBarColours[i], deep[i]);
    // The shallow depth comes last, so the shared table is left with the same 15-bit colours that
    // InitGameTables gives.
    InitObjectBarColours(15);
    // With 15 bits green loses its lowest bit and red moves down by one: red 6, green 24, blue 0
    // makes 0x1B00.
    const uint16_t shallow[] = {0x7FFF, 0x1B00, 0x039C, 0x6800, 0x50C0, 0x0210};
    for (int i = 0; i < kObjectBarColourCount; ++i) EXPECT_EQ(ObjectBarColours[i], shallow[i]);
}

}  // namespace
