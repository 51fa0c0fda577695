/*
 * Holds the fixed name and command lists and turns them into the global tables that the rest of
 * the program reads by index. The action and animation names are filled during static
 * initialisation; InitGameTables later derives everything else from them and from the language
 * texts, sprite manager, sound manager and spell objects. Names serve as keys throughout: actions
 * meet animations, and sprites and sounds get their numbers, by matching text. The position of an
 * entry is its meaning, so inserting or reordering rows shifts what every stored index refers to.
 */
#include "data/game_tables.h"

#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/text/language_texts.h"

namespace {

// The numbers in the comments give the index of the entry that follows. The array has a fixed
// size, so one text too many does not compile, but one too few compiles and leaves a null pointer
// at the end. An action finds its animation only if both lists spell the name identically, down to
// spaces and brackets; changing a text in one list alone breaks the link.
const char* const kActionNameTexts[kActionNameCount] = {
    "Нет действия"_cp, "Ожидание"_cp, "Поворот"_cp, "Движение"_cp, "Ремонт"_cp,
    "Добыча дерева"_cp, "Добыча камня"_cp, "Добыча минерала1"_cp, "Добыча минерала2"_cp,
    "Создание"_cp, "Смерть"_cp, "Подготовка (G)"_cp, "Удар (G)"_cp, "Перезарядка (G)"_cp,
    "Пауза (G)"_cp, "Возврат (G)"_cp, "Подготовка (F)"_cp, "Удар (F)"_cp, "Перезарядка (F)"_cp,
    "Пауза (F)"_cp, "Возврат (F)"_cp, "Поворот (часть 2)"_cp, "Высадка"_cp, "Высадка (дот)"_cp,
    "Полёт снаряда"_cp, "Огонь разрушения"_cp, "Задержка"_cp, "Приземление"_cp,
    // 28
    "Падение"_cp, "Взлёт"_cp, "Подъём"_cp, "Link"_cp, "Подготовка дерева"_cp,
    "Подготовка камня"_cp, "Подготовка минерала1"_cp, "Подготовка минерала2"_cp,
    "Выход из дерева"_cp, "Выход из камня"_cp, "Выход из минерала1"_cp, "Выход из минерала2"_cp,
    "Полная магия"_cp, "Передача магии"_cp, "Мутирование"_cp, "Режим видимости"_cp,
    "Режим невидимости"_cp, "Лечение"_cp, "Воскрешение(труп)"_cp, "Воскрешение"_cp,
    "Ожидание(дерево)"_cp, "Ожидание(камень)"_cp, "Ожидание(минерал1)"_cp,
    "Ожидание(минерал2)"_cp, "Перемещение(дерево)"_cp, "Перемещение(камень)"_cp,
    "Перемещение(минерал1)"_cp, "Перемещение(минерал2)"_cp,
    // 56
    "Задержка(дерево)"_cp, "Задержка(камень)"_cp, "Задержка(минерал1)"_cp,
    "Задержка(минерал2)"_cp, "Поворот(дерево)"_cp, "Поворот(камень)"_cp, "Поворот(минерал1)"_cp,
    "Поворот(минерал2)"_cp, "Поворот2(дерево)"_cp, "Поворот2(камень)"_cp,
    "Поворот2(минерал1)"_cp, "Поворот2(минерал2)"_cp, "Мутирование2"_cp, "Воздействие"_cp,
    "Подготовка"_cp, "Перезарядка"_cp, "Пауза"_cp, "Возврат"_cp, "Превращение(враг)"_cp,
    "Отнимание(маг)"_cp, "Сумасшедствие(маг)"_cp, "Вакуум(маг)"_cp, "Невидимость(маг)"_cp,
    "Воскрешение(маг)"_cp, "Удар(маг)"_cp, "Минирование(маг)"_cp, "Превращение(маг)"_cp,
    "Ночь(маг)"_cp,
};

// The order differs from that of the actions, which is why a map between the two is needed: the
// turn "Поворот" is action 2 but animation 4, and "Создание" is action 9 but animation 26. New
// names belong at the end, where slots are still free, together with a higher
// kNamedAnimationCount.
const char* const kAnimationNameTexts[kNamedAnimationCount] = {
    "Нет действия"_cp, "Ожидание"_cp, "Задержка"_cp, "Движение"_cp, "Поворот"_cp,
    "Поворот (часть 2)"_cp, "Смерть"_cp, "Воздействие"_cp, "Подготовка"_cp, "Перезарядка"_cp,
    "Пауза"_cp, "Возврат"_cp, "Мутирование"_cp, "Мутирование2"_cp, "Приземление"_cp,
    "Падение"_cp, "Взлёт"_cp, "Подъём"_cp, "Высадка"_cp, "Высадка (дот)"_cp,
    "Режим видимости"_cp, "Режим невидимости"_cp, "Полёт снаряда"_cp, "Огонь разрушения"_cp,
    "Link"_cp, "Полная магия"_cp, "Создание"_cp,
    // 27
    "Ожидание(дерево)"_cp, "Ожидание(камень)"_cp, "Ожидание(минерал1)"_cp,
    "Ожидание(минерал2)"_cp, "Перемещение(дерево)"_cp, "Перемещение(камень)"_cp,
    "Перемещение(минерал1)"_cp, "Перемещение(минерал2)"_cp, "Задержка(дерево)"_cp,
    "Задержка(камень)"_cp, "Задержка(минерал1)"_cp, "Задержка(минерал2)"_cp,
    "Поворот(дерево)"_cp, "Поворот(камень)"_cp, "Поворот(минерал1)"_cp, "Поворот(минерал2)"_cp,
    "Поворот2(дерево)"_cp, "Поворот2(камень)"_cp, "Поворот2(минерал1)"_cp,
    "Поворот2(минерал2)"_cp,
    // 47
    "Воскрешение(труп)"_cp, "Превращение(враг)"_cp, "Отнимание(маг)"_cp,
    "Сумасшедствие(маг)"_cp, "Вакуум(маг)"_cp, "Невидимость(маг)"_cp, "Воскрешение(маг)"_cp,
    "Удар(маг)"_cp, "Минирование(маг)"_cp, "Превращение(маг)"_cp, "Ночь(маг)"_cp,
};

// Returns a value only so that the call can initialise a static variable and thereby run before
// main. The caller must pass a count that fits both arrays.
bool InitNames(String* names, const char* const* texts, int count) {
    for (int i = 0; i < count; ++i) names[i] = texts[i];
    return true;
}

}  // namespace

String ActionNames[kActionNameCount];
String AnimationNames[kAnimationNameCount];  // 58-83 stay empty
// The static initialisers of the two lists (after the lists themselves: same file).
static const bool kActionNamesBuilt = InitNames(ActionNames, kActionNameTexts, kActionNameCount);
// Only the named count is passed, not the size of the list: the text array ends there, and reading
// on would run past it.
static const bool kAnimationNamesBuilt = InitNames(AnimationNames, kAnimationNameTexts, kNamedAnimationCount);

int32_t ActionAnimationMap[kActionNameCount] = {};
int32_t ActionAnimationVariables[kActionNameCount] = {};
COMMAND_INFO CommandInfoTable[kCommandCodeCount];
Magic* MagicObjects[kSpellCount] = {};
INTERFACE_SPRITES InterfaceSprites;
GAME_SOUNDS GameSounds;
DEFAULT_LINK_RECORD EmptyLinkRecord;
DEFAULT_LINK_RECORD EmptyBindingRecord;
uint16_t ObjectBarColours[kObjectBarColourCount] = {};

namespace {

// One described command in short form; InitCommandInfoTable spreads it over a COMMAND_INFO and
// adds what follows from the code itself. The label is the key for the language texts, not the
// text shown, and is null for commands without a name.
struct CommandRow {
    int code;
    const char* label;
    uint8_t immediate;
    uint32_t mask;
    int32_t key;
    int32_t value;
    int32_t cursor;
    int32_t predicate;
    std::vector<int32_t> actions;
};

// Key numbers of the command buttons.
constexpr int32_t kKeyW = 0x11, kKeyR = 0x13, kKeyT = 0x14, kKeyU = 0x16, kKeyI = 0x17,
                  kKeyO = 0x18, kKeyP = 0x19, kKeyA = 0x1E, kKeyS = 0x1F, kKeyF = 0x21,
                  kKeyG = 0x22, kKeyH = 0x23, kKeyC = 0x2E, kKeyV = 0x2F, kKeyB = 0x30,
                  kKeyN = 0x31, kKeyM = 0x32;

// Codes 10, 14-17, 20, 24, 27 and 37 are not described and keep the starting record.
std::span<const CommandRow> CommandRows() {
    // Built on the first call; being static, the rows outlive the span handed out. Each code must
    // be from 0 to 50, because it indexes CommandInfoTable without a check. A mask has one bit per
    // kind of target, so 0x1E in row 8 accepts four kinds (bits 1 to 4) and 0x200 in row 7 just
    // one. Rows whose mask is neither 0 nor kAnyTarget also name a cursor predicate; the others
    // have -1. Several rows share a hot key, so a key alone does not identify a command.
    static const CommandRow rows[] = {
        {0, LngLabel("Отмена"_cp), 1, 0, 0, 100, 0, -1, {0}},
        {1, nullptr, 0, 0, 0, 4, 10, -1, {1}},
        {2, LngLabel("Перемещение"_cp), 0, kAnyTarget, kKeyM, 1, 17, -1, {2}},
        {3, nullptr, 0, 0, 0, 0, 0, -1, {3}},
        {4, LngLabel("Уничтожение"_cp), 0, kAnyTarget, kKeyA, 10, 13, -1, {4}},
        {5, nullptr, 0, kAnyTarget, kKeyA, 1, 13, -1, {5}},
        {6, LngLabel("Передача магии"_cp), 0, 0x800, kKeyT, 4, 31, 4, {6, 2}},
        {7, LngLabel("Ремонт"_cp), 0, 0x200, kKeyR, 4, 11, 0, {7, 2}},
        {8, LngLabel("Добывание"_cp), 0, 0x1E, kKeyG, 5, 30, 2, {16, 17, 8, 14}},
        {9, nullptr, 0, 0, 0, 4, 17, -1, {2, 9}},
        {11, nullptr, 0, 0, 0, 4, 0, -1, {11}},
        {12, LngLabel("Лечение"_cp), 0, 0x400, 0, 4, 36, 1, {12, 2}},
        {13, LngLabel("Видоизменение"_cp), 1, 0, kKeyR, 0, 0, -1, {13}},
        {18, LngLabel("Курсирование"_cp), 0, kAnyTarget, kKeyP, 0, 16, -1, {18}},
        {19, nullptr, 0, kAnyTarget, 0, 0, 0, -1, {19, 20}},
        {21, LngLabel("Держать позицию"_cp), 0, 0, kKeyH, 0, 0, -1, {21}},
        {22, LngLabel("Видоизменение"_cp), 0, kAnyTarget, kKeyR, 0, 0, -1, {22}},
        {23, LngLabel("Видоизменение"_cp), 0, kAnyTarget, kKeyF, 0, 0, -1, {23}},
        {25, LngLabel("Размаскироваться"_cp), 1, 0, kKeyC, 0, 0, -1, {25}},
        {26, LngLabel("Замаскироваться"_cp), 1, 0, kKeyC, 0, 0, -1, {26}},
        {28, nullptr, 0, 0x1000, 0, 4, 14, 3, {2, 37, 28}},
        {29, LngLabel("Высадка"_cp), 0, 0, kKeyU, 4, 14, -1, {29}},
        {30, nullptr, 0, 0, 0, 4, 14, -1, {2, 37, 30}},
        {31, LngLabel("Высадить"_cp), 0, kAnyTarget, kKeyU, 4, 37, -1, {2, 31}},
        {32, LngLabel("Высадить Дот"_cp), 0, 0, kKeyO, 4, 14, -1, {32}},
        {33, nullptr, 1, 0, 0, 4, 14, -1, {33}},
        {34, nullptr, 1, 0, 0, 4, 14, -1, {34}},
        {35, nullptr, 1, 0, 0, 4, 14, -1, {35}},
        {36, nullptr, 1, 0, 0, 4, 14, -1, {36}},
        {38, LngLabel("Точка сбора"_cp), 1, kAnyTarget, 0, 0, 29, -1, {}},
        {39, LngLabel("Стоп"_cp), 0, 0, kKeyS, 0, 0, -1, {3}},
        {40, nullptr, 0, kAnyTarget, 0, 4, 0, -1, {2, 37, 31}},
        {41, LngLabel("Видоизменение2"_cp), 1, 0, kKeyF, 0, 0, -1, {41}},
        {42, LngLabel("Магия - Отнимание магии"_cp), 0, 0x2000, kKeyT, 10, 31, 5, {42}},
        {43, LngLabel("Магия - Сумасшедствие"_cp), 0, 0x4000, kKeyB, 10, 31, 6, {43}},
        {44, LngLabel("Магия - Вакуумная воронка"_cp), 0, 0x8000, kKeyV, 10, 31, 7, {44}},
        {45, LngLabel("Магия - Невидимость"_cp), 0, kAnyTarget, kKeyI, 10, 31, -1, {45}},
        {46, LngLabel("Магия - Воскрешение"_cp), 0, kAnyTarget, kKeyR, 10, 35, -1, {46}},
        {47, LngLabel("Магия - Автоудар"_cp), 0, 0x40000, kKeyW, 10, 31, 10, {47}},
        {48, LngLabel("Магия -  Минирование"_cp), 0, 0x80000, kKeyM, 10, 31, 11, {48}},
        {49, LngLabel("Магия - Превращение"_cp), 0, 0x100000, kKeyC, 10, 31, 12, {49}},
        {50, LngLabel("Магия - Ночь"_cp), 0, 0x200000, kKeyN, 10, 31, 13, {50}},
    };
    return rows;
}

// Without a manager the answer is -1, the same as the starting value of the sprite fields, so the
// table can be filled without sprites.
int32_t SpriteNumber(SpriteManager* sprites, const char* name) {
    return sprites ? sprites->GetSpriteIndex(name) : -1;
}

}  // namespace

int FindAnimationName(std::string_view name) {
    // Searches all 84 slots, the unnamed ones included, and compares bytes, so case and spacing
    // count.
    for (int i = 0; i < kAnimationNameCount; ++i)
        if (AnimationNames[i].view() == name) return i;
    return -1;
}

void InitActionAnimationMap() {
    // Both maps come from one look-up and differ only in how they say "none". Action 2, "Поворот",
    // gives 4 in both; action 4, "Ремонт", has no animation of that name and gives 84 in the first
    // and -1 in the second. Code reading one map must not test for the other's marker.
    for (int k = 0; k < kActionNameCount; ++k) {
        const int found = FindAnimationName(ActionNames[k].view());
        ActionAnimationMap[k] = found < 0 ? kNoAnimation : found;
        ActionAnimationVariables[k] = found;
    }
}

void InitCommandInfoTable(const LANGUAGE_TEXTS* texts) {
    // Resetting all records first gives the codes without a row their defaults, flag 1 among them,
    // and clears names and spells left from an earlier run.
    for (COMMAND_INFO& info : CommandInfoTable) info = COMMAND_INFO{};
    for (const CommandRow& row : CommandRows()) {
        COMMAND_INFO& info = CommandInfoTable[row.code];
        // Described commands lose the default flag of 1 unless they are 18 or 19.
        info.flag = row.code == 18 || row.code == 19 ? 1 : 0;
        info.immediate = row.immediate;
        info.target_mask = row.mask;
        info.hot_key = row.key;
        info.value = row.value;
        info.cursor = row.cursor;
        info.cursor_predicate = row.predicate;
        info.actions = row.actions;
        // The label is kept even if no text is found for it; only the name then stays unset.
        info.label = row.label;
        info.background = row.code == 3 || row.code == 8 || row.code == 19 ? 1 : 0;
        // Code 42 takes spell 0 and code 50 spell 8. The pointer is copied now, so a spell object
        // put into MagicObjects later does not reach the table until this runs again.
        if (row.code >= kFirstSpellCommand) info.spell = MagicObjects[row.code - kFirstSpellCommand];
        // Without the language's texts the interface shows no text for the command.
        if (row.label && texts)
            if (const char* text = texts->FindText(row.label)) info.name = String(text);
    }
}

void InitInterfaceSprites(SpriteManager* sprites) {
    INTERFACE_SPRITES& s = InterfaceSprites;
    // The order of the look-ups is the order of the sprite manager's answer file: keep it.
    s.move_command = SpriteNumber(sprites, "Перемещение_Действие"_cp);
    s.patrol_command = SpriteNumber(sprites, "Курсирование_Действие"_cp);
    s.stop_command = SpriteNumber(sprites, "Стоп_Действие"_cp);
    s.attack_command = SpriteNumber(sprites, "Атака_Действие"_cp);
    s.hold_position_command = SpriteNumber(sprites, "Держать_Позицию_Действие"_cp);
    // The names are gathered in arrays first and looked up in the loops, so the array order is
    // also the look-up order.
    const char* const felled[] = {"Дерево добытое1"_cp, "Дерево добытое2"_cp, "Дерево добытое3"_cp};
    for (int i = 0; i < 3; ++i) s.felled_trees[i] = SpriteNumber(sprites, felled[i]);
    const char* const resources[] = {"Ресурс_Дерево"_cp,      "Ресурс_Камень"_cp,
                                     "Ресурс_Минерал1"_cp,    "Ресурс_Минерал2"_cp,
                                     "Ресурс_Магия"_cp,       "Ресурс_Невидимость"_cp,
                                     "Ресурс_Население"_cp};
    for (int i = 0; i < 7; ++i) s.resources[i] = SpriteNumber(sprites, resources[i]);
    // The row is the property and the column the side, matching the indices of
    // INTERFACE_SPRITES::properties.
    const char* const properties[kPropertyIconCount][2] = {
        {"Свойство_Жизнь_Абориген"_cp, "Свойство_Жизнь_Карвон"_cp},
        {"Свойство_Защита_Абориген"_cp, "Свойство_Защита_Карвон"_cp},
        {"Свойство_ЗащитаМаг_Абориген"_cp, "Свойство_ЗащитаМаг_Карвон"_cp},
        {"Свойство_Сила_Абориген"_cp, "Свойство_Сила_Карвон"_cp},
        {"Свойство_СилаМаг_Абориген"_cp, "Свойство_СилаМаг_Карвон"_cp},
        {"Свойство_Невидимость_Абориген"_cp, "Свойство_Невидимость_Карвон"_cp},
        {"Свойство_Лечение_Абориген"_cp, "Свойство_Лечение_Карвон"_cp},
        {"Свойство_Транспорт_Абориген"_cp, "Свойство_Транспорт_Карвон"_cp},
        {"Свойство_Магия_Абориген"_cp, "Свойство_Магия_Карвон"_cp},
        {"Свойство_Определитель_Абориген"_cp, "Свойство_Определитель_Карвон"_cp},
        {"Свойство_Радиус_Абориген"_cp, "Свойство_Радиус_Карвон"_cp},
        {"Свойство_Вместимость_Абориген"_cp, "Свойство_Вместимость_Карвон"_cp},
        {"Свойство_Население_Абориген"_cp, "Свойство_Население_Карвон"_cp},
    };
    // The side is the inner loop, so both icons of a property are looked up before the next
    // property. Swapping the loops would fill the same fields but change the order of the
    // look-ups.
    for (int i = 0; i < kPropertyIconCount; ++i)
        for (int side = 0; side < 2; ++side) s.properties[i][side] = SpriteNumber(sprites, properties[i][side]);
    s.empty_button = SpriteNumber(sprites, "Кнопка_Пусто"_cp);
    s.empty_radar_button = SpriteNumber(sprites, "Кнопка_Пусто_Радар"_cp);
    s.policy_button = SpriteNumber(sprites, "Кнопка_Политика"_cp);
    s.chat_button = SpriteNumber(sprites, "Кнопка_Чат"_cp);
}

// The columns follow the SideSound enum and the rows the side index, so side 1 with
// kSoundStoneShort gets "RockK.wav". A new voice needs its enum value and its file name at the
// same position in both rows.
void InitGameSounds(SoundManager& sounds) {
    // "Mineral2.wav" has no side letter: that is the file's name.
    static const char* const kSideFiles[2][kSideSoundCount] = {
        {"TreeB.wav", "RockB.wav", "Mineral1B.wav", "Mineral2.wav", "MagicB.wav", "InvisibleB.wav",
         "InhabitantB.wav", "BuildingPlaceB.wav", "BuildingBeginB.wav"},
        {"TreeK.wav", "RockK.wav", "Mineral1K.wav", "Mineral2K.wav", "MagicK.wav", "InvisibleK.wav",
         "InhabitantK.wav", "BuildingPlaceK.wav", "BuildingBeginK.wav"},
    };
    for (int side = 0; side < 2; ++side)
        for (int i = 0; i < kSideSoundCount; ++i) GameSounds.side[side][i] = LoadSampleIfSoundOn(sounds, kSideFiles[side][i]);
    GameSounds.command_dead = LoadSampleIfSoundOn(sounds, "CommandDead.wav");
    GameSounds.chat = LoadSampleIfSoundOn(sounds, "Chat.wav");
    GameSounds.recruit = LoadSampleIfSoundOn(sounds, "Recruit.wav");
}

// Each row holds one colour twice: first with 5, 6 and 5 bits for red, green and blue, then with 5
// bits for each. In the second row 0x3600 has green 48 of 63, and 0x1B00 has green 24 of 31, with
// red and blue unchanged. Any depth other than 16 takes the second form.
void InitObjectBarColours(int depth) {
    static const uint16_t kColours[kObjectBarColourCount][2] = {
        {0xFFFF, 0x7FFF}, {0x3600, 0x1B00}, {0x071C, 0x039C},
        {0xD000, 0x6800}, {0xA180, 0x50C0}, {0x0410, 0x0210},
    };
    for (int i = 0; i < kObjectBarColourCount; ++i) ObjectBarColours[i] = kColours[i][depth == 16 ? 0 : 1];
}

// Requires the static name lists, which are ready once main runs, and MagicObjects already filled,
// since the command table copies its pointers. The results are snapshots: after a change of
// language, screen depth or sprite manager the tables keep their old values until this or the
// matching part runs again.
void InitGameTables() {
    InitActionAnimationMap();
    InitCommandInfoTable(GetLanguageTexts());
    LayOutGameHandlers(GameHandlerSet);
    EmptyLinkRecord = DEFAULT_LINK_RECORD{String("Пустая связь"_cp)};
    EmptyBindingRecord = DEFAULT_LINK_RECORD{String("Пустая привязка"_cp)};
    // With no sprite manager the depth counts as 15, which selects the second colour column.
    InitObjectBarColours(CurrentSpriteManager ? CurrentSpriteManager->depth : 15);
    InitInterfaceSprites(CurrentSpriteManager);
    InitGameSounds(GetSoundManager());
}
