#pragma once
// The settings file "game.cfg" and the settings read from it.
//
// The file is CP1251 text in the program folder. A key is found as a substring anywhere in
// the text (the first occurrence counts), ";" starts a comment up to the next carriage
// return, and the value is the rest of the line after the key without leading and trailing
// blanks. Only a carriage return ends a line: a line feed is an ordinary character. A key
// that is absent, or whose value is empty, leaves its setting at the default.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text/string.h"

// A file held by the store: its whole contents and the read position.
struct CONFIG_FILE_ENTRY {
    std::vector<uint8_t> text;
    size_t position = 0;
};

// A small reader of key-and-value text. Searches and reads work on the first file loaded;
// with none loaded every key is absent.
struct CONFIG_STORE {
    static constexpr int32_t kMaxFiles = 25;
    static constexpr int32_t kValueSize = 256;  // a value keeps at most 255 bytes
    // Larger files count as unreadable; a settings file is a few kilobytes.
    static constexpr size_t kMaxFileSize = size_t(16) << 20;

    char value[kValueSize] = {};  // the last value read, NUL-terminated
    int32_t valueLength = 0;
    int32_t fileCount = 0;
    CONFIG_FILE_ENTRY files[kMaxFiles];
};

void InitConfigStore(CONFIG_STORE& store);
void FreeConfigStore(CONFIG_STORE& store);
// Reads the whole file (an OS path) as the next file entry. A file that cannot be opened or
// read, is too large, or finds the store full adds nothing and reports nothing: false.
bool LoadConfigFile(CONFIG_STORE& store, const std::filesystem::path& path);
// The same for text already in memory.
bool AddConfigText(CONFIG_STORE& store, std::vector<uint8_t> text);

// The character at the read position of the first file, advancing it; false at the end.
// A comment reads as the carriage return that ends it (false when the text ends first).
bool ReadConfigChar(CONFIG_STORE& store, char& c);
// Searches from the start for the key and answers the position just behind it, or -1.
int64_t FindConfigKey(CONFIG_STORE& store, std::string_view key);
// Reads the value behind a found key into the value buffer (its first 255 bytes when it is
// longer); false when it is empty.
bool ReadConfigLine(CONFIG_STORE& store);
// The key's value; empty when the key is absent or has none.
String GetConfigValue(CONFIG_STORE& store, std::string_view key);

// Removes a leading "=" and the blanks and tabs after it; any other text stays as it is.
String ParseConfigValue(const String& text);
// True for "1", "ДА", "YES", "Да" and "да" once the Latin letters are made capitals.
bool ParseConfigBool(const String& text);
// The leading decimal number (blanks, an optional sign, digits), 0 when there is none;
// numbers beyond the 32-bit range are held at its ends.
int32_t ParseConfigInt(const String& text);
// The index 0 to 5 of a terrain name ("Земля", "Песок", "Трава", "Гравий", "КГлина",
// "Вода"), matched exactly; -1 for anything else.
int32_t FindTerrainByName(const String& text);
// The name of terrain 0 to 5; empty for any other index.
std::string_view GetTerrainName(int32_t index);

// The command-history modes of "Журнал команд".
enum COMMAND_LOG_MODE : int32_t {
    COMMAND_LOG_NONE = 0,
    COMMAND_LOG_RECORD = 1,
    COMMAND_LOG_REPLAY = 2,
    COMMAND_LOG_REPLAY_AND_RECORD = 3,
};

// Every setting with its default. The game reads GAME_CONFIG directly.
struct GAME_CONFIG_VALUES {
    static constexpr int32_t kShoreCount = 5;
    static constexpr int32_t kShadeGradations = 8;
    static constexpr int32_t kInvisibilityLevels = 5;

    // "Берег для земли", "... песка", "... травы", "... гравия", "... кглины": the terrain
    // drawn in the shore cells of terrains 0 to 4.
    int32_t shoreTerrain[kShoreCount] = {0, 1, 2, 3, 4};

    bool gameCommands = true;          // "Игровые команды"
    bool openMap = false;              // "Открыть карту"
    int32_t waterAnimationPause = 0;   // "Пауза при анимации воды", ticks
    // "Длина анимации воды" W and "Высота анимации воды" H with the sizes derived from them;
    // set them through SetWaterAnimationWidth and SetWaterAnimationHeight.
    int32_t waterAnimationWidth = 100;
    int32_t waterWrapWidth = 96;    // the largest multiple of 32 not above W
    int32_t waterWorkWidth = 256;   // wrap width + 160
    int32_t waterAnimationHeight = 100;
    int32_t waterWrapHeight = 96;   // the largest multiple of 16 not above H
    int32_t waterWorkHeight = 128;  // wrap height + 32
    bool removeAggression = false;  // "Убрать агрессивность"

    int32_t openShadePercent = 100;    // "Процент открытой тени"
    int32_t closedShadePercent = 100;  // "Процент закрытой тени"
    int32_t shadeGradationPercent[kShadeGradations] = {100, 100, 100, 100, 100, 100, 100, 100};  // "Процент градации тени 1".."8"
    int32_t invisibilityPercent[kInvisibilityLevels] = {100, 100, 100, 100, 100};  // "Процент невидимости 1".."5"

    bool dayAndNight = false;                 // "Менять день и ночь"
    bool disableErrorLog = false;             // "Отключить game.log"
    int32_t propertyDigitColour = 0xFFFF00;   // "Цвет цифр на кнопках свойств"
    bool freePayment = false;                 // "Выключить оплату"
    bool instantProduction = false;           // "Мгновенное производство"

    String mapFile;                                // "Файл"
    String campaignName;                           // "Компания"
    String missionName;                            // "Миссия"
    int32_t commandLogMode = COMMAND_LOG_NONE;     // "Журнал команд"
    bool inputLog = false;                         // "Журнал ввода"
    String loadSave;                               // "Загрузить Save"
    bool menusInstalled = false;                   // "Меню установлено"
    bool fullScreen = false;                       // "Полноэкранный режим"

    bool automaticCosts = false;           // "Автоматическая стоимость объектов"
    int32_t unitMaxLifeCost = 0;           // "Стоимость максимальной жизни юнита"
    int32_t buildingMaxLifeCost = 0;       // "Стоимость максимальной жизни здания"
    double passengerFactor = 0.0;          // "Коеффициент одного перевозимого пассажира", tenths
    double spellFactor = 0.0;              // "Коеффициент на наличие одного магического заклинания"
    double storeFactor = 0.0;              // "Коеффициент хранилища"
    double invisibilityFactor = 0.0;       // "Коеффициент возможности невидимости"
    double flyingFactor = 0.0;             // "Коеффициент летания"
    int32_t dearestUnitTime = 0;           // "Время производства самого дорогого юнита"
    int32_t dearestBuildingTime = 0;       // "Время производства самого дорогого здания"
    int32_t improvingResearchTime = 0;     // "Время производства любого улучшающего исследования" (low byte used)
    int32_t enablingResearchTime = 0;      // "Время производства любого разрешающего исследования" (low byte used)

    bool networkCheckBits = false;         // "Контроль сетевых ошибок по точкам останова"
    bool openAllMissions = false;          // "Открыть все миссии в кампаниях"
    bool separateGraphicsThread = false;   // "Отдельный графический поток"
    bool splitThreads = false;             // "Разделить потоки", read only with the former on
    int32_t networkLatency = 5;            // "Латентность сети", ticks per turn
    int32_t minNetworkTurnFrames = 1;      // "Минимальное количество кадров в сетевом такте"
    int32_t minLocalTurnFrames = 1;        // "Минимальное количество кадров в одиночном такте"
    bool showFps = false;                  // "Показать FPS"
    bool useSplash = false;                // "Использовать заставку"

    void SetWaterAnimationWidth(int32_t width);
    void SetWaterAnimationHeight(int32_t height);
};

extern GAME_CONFIG_VALUES GAME_CONFIG;

// How a key's value is turned into its setting.
enum class ConfigKind : uint8_t {
    kTerrain,     // a terrain name; anything else leaves the setting
    kBool,        // true or false
    kSetOnly,     // only a true value is stored
    kInt,
    kTenths,      // an integer divided by 10
    kText,
    kCommandLog,  // "создать"/"create", "исполнить"/"execute", "исполнить+запись"/"execute+save"
    kWaterWidth,  // an integer, with the derived widths
    kWaterHeight,
};

// Where a setting's value came from in the last reading.
enum class ConfigSource : uint8_t {
    kDefault,  // the key was absent or its value empty
    kFile,     // stored from the file
    kIgnored,  // the file's value matched nothing (or was false for a set-only switch)
};

// One key of "game.cfg"; exactly one of the pointers, chosen by the kind, is set.
struct GAME_CONFIG_KEY {
    std::string_view key;  // CP1251
    ConfigKind kind;
    bool* flag = nullptr;
    int32_t* number = nullptr;
    double* real = nullptr;
    String* text = nullptr;
    const bool* readOnlyWhen = nullptr;  // the key is read only when this setting is on
};

// The keys in the order in which they are read.
std::span<const GAME_CONFIG_KEY> GetGameConfigKeys();
// The source of each key's setting in the last reading, by its index in GetGameConfigKeys.
ConfigSource GetGameConfigSource(size_t key_index);

// Resets GAME_CONFIG to the defaults and reads every key from the store.
void ReadGameConfigFrom(CONFIG_STORE& store);
// Reads "game.cfg" from the program folder (a CP1251 text as the platform gives it, with or
// without its closing separator) through the platform, which also finds the name when its
// case differs; a missing file leaves every default.
void ReadGameConfig(const char* program_folder);
// The same for an explicit file (an OS path); false when it could not be read.
bool ReadGameConfigFile(const std::filesystem::path& path);
