// The settings file "game.cfg", in code page 1251 with CR LF line ends: every key with a value
// for ordinary play through the menus. The text is read back with the game's own reader
// before it is written, so a key that another line would shadow fails the build. A player's
// file is kept (GenerateGameConfig).
#include <cstdio>
#include <optional>
#include <string>
#include <vector>

#include "data/game_config.h"
#include "engine/base/cp1251.h"
#include "tools/gen_data/generator.h"

namespace {

struct CONFIG_LINE {
    const char* comment;  // a group's comment line before the key; none for the rest
    const char* key;
    const char* value;
};

// UTF-8; every key of the game, in the order in which the game reads them.
const CONFIG_LINE kLines[] = {
    {"Берега: земля, которая рисуется в переходных клетках каждой земли", "Берег для земли", "Земля"},
    {nullptr, "Берег для песка", "Песок"},
    {nullptr, "Берег для травы", "Трава"},
    {nullptr, "Берег для гравия", "Гравий"},
    {nullptr, "Берег для кглины", "КГлина"},

    {"Игра. Анимация воды: пауза в тактах, размер кадра в точках", "Игровые команды", "Да"},
    {nullptr, "Открыть карту", "Нет"},
    {nullptr, "Пауза при анимации воды", "2"},
    {nullptr, "Длина анимации воды", "96"},
    {nullptr, "Высота анимации воды", "96"},
    {nullptr, "Убрать агрессивность", "Нет"},

    {"Тени и невидимость: яркость или непрозрачность в процентах, от 1 до 100", "Процент открытой тени", "60"},
    {nullptr, "Процент закрытой тени", "5"},
    {nullptr, "Процент градации тени 1", "11"},
    {nullptr, "Процент градации тени 2", "17"},
    {nullptr, "Процент градации тени 3", "23"},
    {nullptr, "Процент градации тени 4", "29"},
    {nullptr, "Процент градации тени 5", "36"},
    {nullptr, "Процент градации тени 6", "42"},
    {nullptr, "Процент градации тени 7", "48"},
    {nullptr, "Процент градации тени 8", "54"},
    {nullptr, "Процент невидимости 1", "80"},
    {nullptr, "Процент невидимости 2", "65"},
    {nullptr, "Процент невидимости 3", "50"},
    {nullptr, "Процент невидимости 4", "35"},
    {nullptr, "Процент невидимости 5", "20"},

    {"Помощь игроку и проверка", "Менять день и ночь", "Нет"},
    {nullptr, "Отключить game.log", "Нет"},
    {nullptr, "Цвет цифр на кнопках свойств", "16776960"},
    {nullptr, "Выключить оплату", "Нет"},
    {nullptr, "Мгновенное производство", "Нет"},

    {"Прямой запуск и журналы (журнал команд: создать, исполнить или исполнить+запись)", "Файл", ""},
    {nullptr, "Компания", ""},
    {nullptr, "Миссия", ""},
    {nullptr, "Журнал команд", ""},
    {nullptr, "Журнал ввода", "Нет"},
    {nullptr, "Загрузить Save", ""},
    {nullptr, "Меню установлено", "Да"},
    {nullptr, "Полноэкранный режим", "Нет"},

    {"Стоимость объектов и время производства в секундах; коэффициенты в десятых", "Автоматическая стоимость объектов", "Нет"},
    {nullptr, "Стоимость максимальной жизни юнита", "600"},
    {nullptr, "Стоимость максимальной жизни здания", "1000"},
    {nullptr, "Коеффициент одного перевозимого пассажира", "1"},
    {nullptr, "Коеффициент на наличие одного магического заклинания", "2"},
    {nullptr, "Коеффициент хранилища", "5"},
    {nullptr, "Коеффициент возможности невидимости", "5"},
    {nullptr, "Коеффициент летания", "3"},
    {nullptr, "Время производства самого дорогого юнита", "30"},
    {nullptr, "Время производства самого дорогого здания", "60"},
    {nullptr, "Время производства любого улучшающего исследования", "40"},
    {nullptr, "Время производства любого разрешающего исследования", "30"},

    {"Сеть, потоки и экран; латентность в тактах", "Контроль сетевых ошибок по точкам останова", "Нет"},
    {nullptr, "Открыть все миссии в кампаниях", "Нет"},
    {nullptr, "Отдельный графический поток", "Нет"},
    {nullptr, "Разделить потоки", "Нет"},
    {nullptr, "Латентность сети", "5"},
    {nullptr, "Минимальное количество кадров в сетевом такте", "1"},
    {nullptr, "Минимальное количество кадров в одиночном такте", "1"},
    {nullptr, "Показать FPS", "Нет"},
    {nullptr, "Использовать заставку", "Нет"},
};

// What a player's "game.cfg" holds for each key of kLines (CP1251, as read by the game); none
// for a key it lacks.
using KeptValues = std::vector<std::optional<std::string>>;

std::string BuildConfigFile(const KeptValues& kept) {
    std::string out;
    const auto line = [&](const std::string& utf8) { out += kl::Utf8ToCp1251(utf8) + "\r\n"; };
    line("; Настройки игры. Сделано gen_data; ключ ищется по всему тексту, \";\" начинает комментарий.");
    line("; Переключатели: 1, Да или Yes - включено, всё прочее - выключено.");
    for (size_t i = 0; i < std::size(kLines); ++i) {
        const CONFIG_LINE& l = kLines[i];
        if (l.comment) {
            line("");
            line(std::string("; ") + l.comment);
        }
        const std::string value = i < kept.size() && kept[i] ? *kept[i] : kl::Utf8ToCp1251(l.value);
        out += kl::Utf8ToCp1251(std::string(l.key) + " = ") + value + "\r\n";
    }
    return out;
}

// Every key of the game is there once, and the game's reader finds each one's own value (the
// written one: the generated or the kept value). The generated defaults also produce.
bool CheckConfigFile(const std::string& file, const KeptValues& kept) {
    bool ok = true;
    const auto keys = GetGameConfigKeys();
    if (std::size(kLines) != keys.size()) {
        std::fprintf(stderr, "gen_data: game.cfg has %zu keys, the game reads %zu\n", std::size(kLines), keys.size());
        ok = false;
    }
    CONFIG_STORE store;
    InitConfigStore(store);
    AddConfigText(store, std::vector<uint8_t>(file.begin(), file.end()));
    for (size_t i = 0; i < std::size(kLines) && i < keys.size(); ++i) {
        const std::string key = kl::Utf8ToCp1251(kLines[i].key);
        const std::string wanted = i < kept.size() && kept[i] ? *kept[i] : kl::Utf8ToCp1251(kLines[i].value);
        const String read = ParseConfigValue(GetConfigValue(store, key));
        if (key != keys[i].key || read.view() != wanted) {
            std::fprintf(stderr, "gen_data: game.cfg key \"%s\" is not read back as written\n", kLines[i].key);
            ok = false;
        }
    }
    if (!kept.empty()) return ok;
    ReadGameConfigFrom(store);
    const GAME_CONFIG_VALUES& c = GAME_CONFIG;
    if (c.dearestUnitTime <= 0 || c.dearestBuildingTime <= 0 || (c.improvingResearchTime & 0xFF) == 0 ||
        (c.enablingResearchTime & 0xFF) == 0) {
        std::fprintf(stderr, "gen_data: game.cfg gives a production time of 0\n");
        ok = false;
    }
    GAME_CONFIG = GAME_CONFIG_VALUES{};
    return ok;
}

// The values of the keys a player's file has, found as the game finds them; counts the keys
// of this build it lacks.
KeptValues ReadKeptValues(const std::vector<uint8_t>& bytes, size_t& missing) {
    CONFIG_STORE store;
    InitConfigStore(store);
    AddConfigText(store, bytes);
    KeptValues kept(std::size(kLines));
    missing = 0;
    for (size_t i = 0; i < std::size(kLines); ++i) {
        const std::string key = kl::Utf8ToCp1251(kLines[i].key);
        if (FindConfigKey(store, key) < 0) {
            ++missing;
            continue;
        }
        kept[i] = std::string(ParseConfigValue(GetConfigValue(store, key)).view());
    }
    return kept;
}

}  // namespace

// The player's "game.cfg" is kept as it is while it has every key this build reads. One that
// lacks a key (written by a build before the key existed) is written anew with the values it
// had and the generated ones for the keys it lacked.
bool GenerateGameConfig(const GEN_CONTEXT& ctx) {
    std::vector<uint8_t> there;
    if (ReadPlayerFile(ctx, "game.cfg", there)) {
        size_t missing = 0;
        const KeptValues kept = ReadKeptValues(there, missing);
        if (missing == 0) {
            NoteKeptFile("game.cfg");
            return true;
        }
        const std::string file = BuildConfigFile(kept);
        if (!CheckConfigFile(file, kept)) {
            std::printf("gen_data: game.cfg lacks %zu of this build's keys and its values do not read back; kept as it is\n",
                        missing);
            return true;
        }
        std::printf("gen_data: game.cfg lacked %zu of this build's keys; written anew with the values it had\n", missing);
        return WriteGeneratedFile(ctx, "game.cfg", file);
    }
    const std::string file = BuildConfigFile({});
    if (!CheckConfigFile(file, {})) return false;
    return WriteGeneratedFile(ctx, "game.cfg", file);
}
