/*
 * Turns the text of a configuration file into the global GAME_CONFIG. The settings first go back
 * to their defaults; then, for each row of the key table, the store's first text is searched for
 * the key, the rest of that line is taken, a leading "=" is dropped and the value is converted by
 * the row's kind. The search leaves the read position just behind the key and the line reader goes
 * on from there, so they must run in that order. Beside the values, an array records where each
 * row's value came from.
 */
#include "data/game_config.h"

#include <algorithm>
#include <array>
#include <climits>
#include <cstring>
#include <string>
#include <utility>

#include "engine/base/cp1251.h"
#include "engine/base/file_io.h"
#include "engine/platform/platform.h"

GAME_CONFIG_VALUES GAME_CONFIG;

namespace {

// The position in this list is the terrain number kept in the settings, so reordering the names
// changes what a stored number means.
constexpr std::string_view kTerrainNames[] = {
    "Земля"_cp.view(), "Песок"_cp.view(), "Трава"_cp.view(),
    "Гравий"_cp.view(), "КГлина"_cp.view(), "Вода"_cp.view(),
};

// Compared after a to z have been raised, so "yes" matches as "YES". Cyrillic letters are not
// raised, which is why their spellings are listed one by one.
constexpr std::string_view kTrueForms[] = {"1", "ДА"_cp.view(), "YES", "Да"_cp.view(), "да"_cp.view()};

struct CommandLogWord {
    std::string_view word;
    int32_t mode;
};

// Compared in this order, case and all.
constexpr CommandLogWord kCommandLogWords[] = {
    {"создать"_cp.view(), COMMAND_LOG_RECORD},
    {"create", COMMAND_LOG_RECORD},
    {"исполнить"_cp.view(), COMMAND_LOG_REPLAY},
    {"execute", COMMAND_LOG_REPLAY},
    {"исполнить+запись"_cp.view(), COMMAND_LOG_REPLAY_AND_RECORD},
    {"execute+save", COMMAND_LOG_REPLAY_AND_RECORD},
};

// The Key overloads fill one target pointer per row. Kind and target must agree, because
// StoreValue follows the pointer that belongs to the kind without checking it.
constexpr GAME_CONFIG_KEY Key(std::string_view key, ConfigKind kind, int32_t& number) {
    return {.key = key, .kind = kind, .number = &number};
}
// only_when names a switch that has to be on for the row to be read at all.
constexpr GAME_CONFIG_KEY Key(std::string_view key, ConfigKind kind, bool& flag, const bool* only_when = nullptr) {
    return {.key = key, .kind = kind, .flag = &flag, .readOnlyWhen = only_when};
}
constexpr GAME_CONFIG_KEY Key(std::string_view key, double& real) {
    return {.key = key, .kind = ConfigKind::kTenths, .real = &real};
}
constexpr GAME_CONFIG_KEY Key(std::string_view key, String& text) {
    return {.key = key, .kind = ConfigKind::kText, .text = &text};
}

using K = ConfigKind;
constexpr GAME_CONFIG_VALUES& C = GAME_CONFIG;

// Rows are read from top to bottom, and a row with a condition must stand below the row that sets
// its switch. A key matches where its bytes first occur, not just at the start of a line, so a new
// key should not be part of another key's text.
constexpr GAME_CONFIG_KEY kKeys[] = {
    Key("Берег для земли"_cp.view(), K::kTerrain, C.shoreTerrain[0]),
    Key("Берег для песка"_cp.view(), K::kTerrain, C.shoreTerrain[1]),
    Key("Берег для травы"_cp.view(), K::kTerrain, C.shoreTerrain[2]),
    Key("Берег для гравия"_cp.view(), K::kTerrain, C.shoreTerrain[3]),
    Key("Берег для кглины"_cp.view(), K::kTerrain, C.shoreTerrain[4]),

    Key("Игровые команды"_cp.view(), K::kBool, C.gameCommands),
    Key("Открыть карту"_cp.view(), K::kBool, C.openMap),
    Key("Пауза при анимации воды"_cp.view(), K::kInt, C.waterAnimationPause),
    Key("Длина анимации воды"_cp.view(), K::kWaterWidth, C.waterAnimationWidth),
    Key("Высота анимации воды"_cp.view(), K::kWaterHeight, C.waterAnimationHeight),
    Key("Убрать агрессивность"_cp.view(), K::kSetOnly, C.removeAggression),

    Key("Процент открытой тени"_cp.view(), K::kInt, C.openShadePercent),
    Key("Процент закрытой тени"_cp.view(), K::kInt, C.closedShadePercent),
    Key("Процент градации тени 1"_cp.view(), K::kInt, C.shadeGradationPercent[0]),
    Key("Процент градации тени 2"_cp.view(), K::kInt, C.shadeGradationPercent[1]),
    Key("Процент градации тени 3"_cp.view(), K::kInt, C.shadeGradationPercent[2]),
    Key("Процент градации тени 4"_cp.view(), K::kInt, C.shadeGradationPercent[3]),
    Key("Процент градации тени 5"_cp.view(), K::kInt, C.shadeGradationPercent[4]),
    Key("Процент градации тени 6"_cp.view(), K::kInt, C.shadeGradationPercent[5]),
    Key("Процент градации тени 7"_cp.view(), K::kInt, C.shadeGradationPercent[6]),
    Key("Процент градации тени 8"_cp.view(), K::kInt, C.shadeGradationPercent[7]),
    Key("Процент невидимости 1"_cp.view(), K::kInt, C.invisibilityPercent[0]),
    Key("Процент невидимости 2"_cp.view(), K::kInt, C.invisibilityPercent[1]),
    Key("Процент невидимости 3"_cp.view(), K::kInt, C.invisibilityPercent[2]),
    Key("Процент невидимости 4"_cp.view(), K::kInt, C.invisibilityPercent[3]),
    Key("Процент невидимости 5"_cp.view(), K::kInt, C.invisibilityPercent[4]),

    Key("Менять день и ночь"_cp.view(), K::kSetOnly, C.dayAndNight),
    Key("Отключить game.log"_cp.view(), K::kSetOnly, C.disableErrorLog),
    Key("Цвет цифр на кнопках свойств"_cp.view(), K::kInt, C.propertyDigitColour),
    Key("Выключить оплату"_cp.view(), K::kSetOnly, C.freePayment),
    Key("Мгновенное производство"_cp.view(), K::kSetOnly, C.instantProduction),

    Key("Файл"_cp.view(), C.mapFile),
    Key("Компания"_cp.view(), C.campaignName),
    Key("Миссия"_cp.view(), C.missionName),
    Key("Журнал команд"_cp.view(), K::kCommandLog, C.commandLogMode),
    Key("Журнал ввода"_cp.view(), K::kSetOnly, C.inputLog),
    Key("Загрузить Save"_cp.view(), C.loadSave),
    Key("Меню установлено"_cp.view(), K::kSetOnly, C.menusInstalled),
    Key("Полноэкранный режим"_cp.view(), K::kSetOnly, C.fullScreen),

    Key("Автоматическая стоимость объектов"_cp.view(), K::kSetOnly, C.automaticCosts),
    Key("Стоимость максимальной жизни юнита"_cp.view(), K::kInt, C.unitMaxLifeCost),
    Key("Стоимость максимальной жизни здания"_cp.view(), K::kInt, C.buildingMaxLifeCost),
    Key("Коеффициент одного перевозимого пассажира"_cp.view(), C.passengerFactor),
    Key("Коеффициент на наличие одного магического заклинания"_cp.view(), C.spellFactor),
    Key("Коеффициент хранилища"_cp.view(), C.storeFactor),
    Key("Коеффициент возможности невидимости"_cp.view(), C.invisibilityFactor),
    Key("Коеффициент летания"_cp.view(), C.flyingFactor),
    Key("Время производства самого дорогого юнита"_cp.view(), K::kInt, C.dearestUnitTime),
    Key("Время производства самого дорогого здания"_cp.view(), K::kInt, C.dearestBuildingTime),
    Key("Время производства любого улучшающего исследования"_cp.view(), K::kInt, C.improvingResearchTime),
    Key("Время производства любого разрешающего исследования"_cp.view(), K::kInt, C.enablingResearchTime),

    Key("Контроль сетевых ошибок по точкам останова"_cp.view(), K::kSetOnly, C.networkCheckBits),
    Key("Открыть все миссии в кампаниях"_cp.view(), K::kSetOnly, C.openAllMissions),
    Key("Отдельный графический поток"_cp.view(), K::kSetOnly, C.separateGraphicsThread),
    Key("Разделить потоки"_cp.view(), K::kSetOnly, C.splitThreads, &C.separateGraphicsThread),
    Key("Латентность сети"_cp.view(), K::kInt, C.networkLatency),
    Key("Минимальное количество кадров в сетевом такте"_cp.view(), K::kInt, C.minNetworkTurnFrames),
    Key("Минимальное количество кадров в одиночном такте"_cp.view(), K::kInt, C.minLocalTurnFrames),
    Key("Показать FPS"_cp.view(), K::kSetOnly, C.showFps),
    Key("Использовать заставку"_cp.view(), K::kSetOnly, C.useSplash),
};

constexpr size_t kKeyCount = std::size(kKeys);
// Runs parallel to kKeys: the same index names the row and its source.
std::array<ConfigSource, kKeyCount> KeySources{};

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// ReadConfigChar on one file; kept here so the key search runs without a call a character.
inline bool NextChar(CONFIG_FILE_ENTRY& file, char& c) {
    const size_t size = file.text.size();
    if (file.position >= size) return false;
    c = static_cast<char>(file.text[file.position++]);
    if (c != ';') return true;
    // A comment is replaced by the carriage return that ends it: "a;b\rc" is read as "a", "\r",
    // "c". Without a carriage return it runs to the end of the text.
    const uint8_t* start = file.text.data();
    const void* end = std::memchr(start + file.position, '\r', size - file.position);
    if (end == nullptr) {
        file.position = size;
        return false;
    }
    file.position = static_cast<size_t>(static_cast<const uint8_t*>(end) - start) + 1;
    c = '\r';
    return true;
}

// The largest multiple of step not above v, plus extra, held inside the 32-bit range.
int32_t DerivedSize(int32_t v, int32_t step, int32_t extra) {
    // Computed in 64 bits so that adding extra cannot overflow before the clamp. For 100 in steps
    // of 32 plus 160, the result is 96 + 160 = 256.
    const int64_t size = int64_t{v} / step * step + extra;
    return static_cast<int32_t>(std::clamp<int64_t>(size, INT32_MIN, INT32_MAX));
}

// Stores a non-empty value; false when it matched nothing or a set-only switch got false.
bool StoreValue(const GAME_CONFIG_KEY& key, const String& value) {
    switch (key.kind) {
        case ConfigKind::kTerrain: {
            // An unknown name leaves the default terrain in place.
            const int32_t terrain = FindTerrainByName(value);
            if (terrain < 0) return false;
            *key.number = terrain;
            return true;
        }
        // Unlike a set-only switch, this kind can be turned off: text that is no true form stores
        // false and still counts as taken from the file.
        case ConfigKind::kBool:
            *key.flag = ParseConfigBool(value);
            return true;
        case ConfigKind::kSetOnly:
            if (!ParseConfigBool(value)) return false;
            *key.flag = true;
            return true;
        // Text without leading digits is stored as 0, not refused.
        case ConfigKind::kInt:
            *key.number = ParseConfigInt(value);
            return true;
        // The file gives whole tenths: "25" is stored as 2.5.
        case ConfigKind::kTenths:
            *key.real = ParseConfigInt(value) / 10.0;
            return true;
        case ConfigKind::kText:
            *key.text = value;
            return true;
        case ConfigKind::kCommandLog:
            for (const CommandLogWord& word : kCommandLogWords) {
                if (value.view() == word.word) {
                    *key.number = word.mode;
                    return true;
                }
            }
            return false;
        // Goes through the setter because the wrap and work widths are derived from this one and
        // must change with it.
        case ConfigKind::kWaterWidth:
            GAME_CONFIG.SetWaterAnimationWidth(ParseConfigInt(value));
            return true;
        case ConfigKind::kWaterHeight:
            GAME_CONFIG.SetWaterAnimationHeight(ParseConfigInt(value));
            return true;
    }
    return false;
}

}  // namespace

void InitConfigStore(CONFIG_STORE& store) {
    FreeConfigStore(store);
    std::memset(store.value, 0, sizeof store.value);
    store.valueLength = 0;
}

// The value buffer is left as it is; InitConfigStore is what clears it.
void FreeConfigStore(CONFIG_STORE& store) {
    for (CONFIG_FILE_ENTRY& file : store.files) file = CONFIG_FILE_ENTRY{};
    store.fileCount = 0;
}

bool LoadConfigFile(CONFIG_STORE& store, const std::filesystem::path& path) {
    // Tested before the file is read, so a full store costs no disk access.
    if (store.fileCount >= CONFIG_STORE::kMaxFiles) return false;
    std::vector<uint8_t> text;
    if (!kl::ReadWholeFile(path, text, CONFIG_STORE::kMaxFileSize)) return false;
    return AddConfigText(store, std::move(text));
}

// The store takes over the bytes. The reading functions work on the first text added.
bool AddConfigText(CONFIG_STORE& store, std::vector<uint8_t> text) {
    if (store.fileCount >= CONFIG_STORE::kMaxFiles) return false;
    CONFIG_FILE_ENTRY& file = store.files[store.fileCount++];
    file.text = std::move(text);
    file.position = 0;
    return true;
}

bool ReadConfigChar(CONFIG_STORE& store, char& c) {
    return store.fileCount > 0 && NextChar(store.files[0], c);
}

// Answers the position just behind the key, where ReadConfigLine continues, or -1 when the key is
// not found. Each search starts at the beginning, so the order of the keys in the file does not
// matter.
int64_t FindConfigKey(CONFIG_STORE& store, std::string_view key) {
    if (store.fileCount == 0 || key.empty()) return -1;
    CONFIG_FILE_ENTRY& file = store.files[0];
    file.position = 0;
    if (file.text.empty()) return -1;
    // The first occurrence in the text as the comments leave it. Matching with the key's
    // prefix table finds the same place as restarting behind each broken partial match, in
    // one pass over the text.
    std::vector<size_t> fallback(key.size(), 0);
    // fallback[i] is the length of the longest shorter prefix of the key that also ends at i: for
    // "abab" the table is 0, 0, 1, 2. After a mismatch the search resumes from that length without
    // rereading text.
    for (size_t i = 1, k = 0; i < key.size(); ++i) {
        while (k > 0 && key[i] != key[k]) k = fallback[k - 1];
        if (key[i] == key[k]) ++k;
        fallback[i] = k;
    }
    const uint8_t* text = file.text.data();
    const size_t size = file.text.size();
    const uint8_t first = static_cast<uint8_t>(key[0]);
    // Answers the end of the text when no ";" is left, so the result also serves as the limit of
    // the skip below.
    const auto comment_from = [&](size_t from) {
        const void* semicolon = std::memchr(text + from, ';', size - from);
        return semicolon ? static_cast<size_t>(static_cast<const uint8_t*>(semicolon) - text) : size;
    };
    size_t next_comment = comment_from(0);  // the first ";" at or after the read position
    size_t matched = 0;
    char c;
    for (;;) {
        // Skipping is possible only without a partial match; inside one, the characters must be
        // compared one by one.
        if (matched == 0) {
            // Nothing but the key's first byte or a comment can start a match: skip to it.
            if (next_comment < file.position) next_comment = comment_from(file.position);
            // The skip stops at the next ";" because the key's first byte beyond it may belong to
            // the comment. NextChar then steps over the comment.
            const void* candidate = std::memchr(text + file.position, first, next_comment - file.position);
            file.position = candidate ? static_cast<size_t>(static_cast<const uint8_t*>(candidate) - text) : next_comment;
        }
        if (!NextChar(file, c)) return -1;
        while (matched > 0 && c != key[matched]) matched = fallback[matched - 1];
        // A full match returns at once, so matched stays below the key's length and key[matched]
        // is a valid index on the next turn.
        if (c == key[matched] && ++matched == key.size()) return static_cast<int64_t>(file.position);
    }
}

// Takes the rest of the line into the store's value without blanks at either end: " = 12 \r"
// behind a key becomes "= 12". False means that nothing was left on the line.
bool ReadConfigLine(CONFIG_STORE& store) {
    store.value[0] = '\0';
    store.valueLength = 0;
    if (store.fileCount == 0) return false;
    CONFIG_FILE_ENTRY& file = store.files[0];
    char c;
    // A carriage return is not a blank, so this loop stops at the end of the line and an empty
    // value does not pick up the next line's text.
    do {
        if (!NextChar(file, c)) return false;
    } while (IsBlank(c));
    --file.position;  // read the first character again (a comment's carriage return ends the value at once)
    // One byte is kept for the NUL, so a longer value is cut. The unread rest does no harm to the
    // next search, which starts from position 0.
    int32_t n = 0;
    while (n < CONFIG_STORE::kValueSize - 1 && NextChar(file, c) && c != '\r') store.value[n++] = c;
    while (n > 0 && IsBlank(store.value[n - 1])) --n;
    store.value[n] = '\0';
    store.valueLength = n;
    return n > 0;
}

// A missing key and an empty line both answer an empty text; the caller cannot tell them apart.
String GetConfigValue(CONFIG_STORE& store, std::string_view key) {
    if (FindConfigKey(store, key) < 0 || !ReadConfigLine(store)) return String();
    return String(store.value, store.valueLength);
}

// Text without a leading "=" passes unchanged, so a key followed by " 5" and one followed by " =
// 5" give the same value. A lone "=" becomes an empty text.
String ParseConfigValue(const String& text) {
    std::string_view v = text.view();
    if (v.empty() || v[0] != '=') return text;
    v.remove_prefix(1);
    while (!v.empty() && IsBlank(v.front())) v.remove_prefix(1);
    return String(v);
}

// The whole text must equal one of the true forms: "1" is true, "10" and "on" are false.
bool ParseConfigBool(const String& text) {
    std::string upper(text.view());
    for (char& c : upper)
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    return std::find(std::begin(kTrueForms), std::end(kTrueForms), upper) != std::end(kTrueForms);
}

// Skips white space, takes one sign and reads digits up to the first other character: "-12abc"
// gives -12 and "abc" gives 0.
int32_t ParseConfigInt(const String& text) {
    const std::string_view v = text.view();
    size_t i = 0;
    while (i < v.size() && (v[i] == ' ' || (v[i] >= '\t' && v[i] <= '\r'))) ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    // Held at 2147483648 while digits follow, so a long number cannot overflow 64 bits. That limit
    // is one above INT32_MAX so that -2147483648 can still be reached; without the minus sign the
    // final clamp makes it 2147483647.
    int64_t magnitude = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i)
        magnitude = std::min<int64_t>(magnitude * 10 + (v[i] - '0'), int64_t{INT32_MAX} + 1);
    const int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// The bytes must match exactly, case included. StoreValue takes the -1 as a refusal.
int32_t FindTerrainByName(const String& text) {
    for (int32_t i = 0; i < static_cast<int32_t>(std::size(kTerrainNames)); ++i)
        if (text.view() == kTerrainNames[i]) return i;
    return -1;
}

std::string_view GetTerrainName(int32_t index) {
    if (index < 0 || index >= static_cast<int32_t>(std::size(kTerrainNames))) return {};
    return kTerrainNames[index];
}

// Sets the three widths together so that they stay in step: 300 gives a wrap width of 288 and a
// work width of 448.
void GAME_CONFIG_VALUES::SetWaterAnimationWidth(int32_t width) {
    waterAnimationWidth = width;
    waterWrapWidth = DerivedSize(width, 32, 0);
    waterWorkWidth = DerivedSize(width, 32, 160);
}

// The same for the heights in steps of 16: 100 gives a wrap height of 96 and a work height of 128.
void GAME_CONFIG_VALUES::SetWaterAnimationHeight(int32_t height) {
    waterAnimationHeight = height;
    waterWrapHeight = DerivedSize(height, 16, 0);
    waterWorkHeight = DerivedSize(height, 16, 32);
}

std::span<const GAME_CONFIG_KEY> GetGameConfigKeys() { return kKeys; }

// An index past the table answers kDefault instead of reading outside the array.
ConfigSource GetGameConfigSource(size_t key_index) {
    return key_index < kKeyCount ? KeySources[key_index] : ConfigSource::kDefault;
}

void ReadGameConfigFrom(CONFIG_STORE& store) {
    // Without this reset, a key since removed from the file would keep its value from an earlier
    // read. The assignment is made in place because the key table holds the addresses of these
    // members.
    GAME_CONFIG = GAME_CONFIG_VALUES{};
    KeySources.fill(ConfigSource::kDefault);
    for (size_t i = 0; i < kKeyCount; ++i) {
        const GAME_CONFIG_KEY& key = kKeys[i];
        // The switch was reset above and may have been set by an earlier row of this same pass. A
        // skipped row keeps its default, and its source stays kDefault.
        if (key.readOnlyWhen != nullptr && !*key.readOnlyWhen) continue;
        const String value = ParseConfigValue(GetConfigValue(store, key.key));
        if (value.IsEmpty()) continue;
        // kIgnored marks a key that was present with a value that could not be used, such as an
        // unknown terrain name.
        KeySources[i] = StoreValue(key, value) ? ConfigSource::kFile : ConfigSource::kIgnored;
    }
}

bool ReadGameConfigFile(const std::filesystem::path& path) {
    CONFIG_STORE store;
    InitConfigStore(store);
    const bool loaded = LoadConfigFile(store, path);
    // Runs even after a failed load: the store is then empty and the settings all return to their
    // defaults, while the answer is false.
    ReadGameConfigFrom(store);
    FreeConfigStore(store);
    return loaded;
}

// Differs from ReadGameConfigFile in taking the file by name through ReadNamedFile and in giving
// no answer: when it cannot be read, the defaults apply.
void ReadGameConfig(const char* program_folder) {
    const std::string name = NameInFolder(program_folder, "game.cfg");
    CONFIG_STORE store;
    InitConfigStore(store);
    std::vector<uint8_t> text;
    if (ReadNamedFile(name.c_str(), text, CONFIG_STORE::kMaxFileSize)) AddConfigText(store, std::move(text));
    ReadGameConfigFrom(store);
    FreeConfigStore(store);
}
