// The settings file "game.cfg", in code page 1251 with CR LF line ends: every key with a value
// for ordinary play through the menus. The text is read back with the game's own reader
// before it is written, so a key that another line would shadow fails the build.
#include <cstdio>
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

std::string BuildConfigFile() {
    std::string out;
    const auto line = [&](const std::string& utf8) { out += kl::Utf8ToCp1251(utf8) + "\r\n"; };
    line("; Настройки игры. Сделано gen_data; ключ ищется по всему тексту, \";\" начинает комментарий.");
    line("; Переключатели: 1, Да или Yes - включено, всё прочее - выключено.");
    for (const CONFIG_LINE& l : kLines) {
        if (l.comment) {
            line("");
            line(std::string("; ") + l.comment);
        }
        line(std::string(l.key) + " = " + l.value);
    }
    return out;
}

// Every key of the game is there once, and the game's reader finds each one's own value.
bool CheckConfigFile(const std::string& file) {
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
        const std::string wanted = kl::Utf8ToCp1251(kLines[i].value);
        const String read = ParseConfigValue(GetConfigValue(store, key));
        if (key != keys[i].key || read.view() != wanted) {
            std::fprintf(stderr, "gen_data: game.cfg key \"%s\" is not read back as written\n", kLines[i].key);
            ok = false;
        }
    }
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

}  // namespace

bool GenerateGameConfig(const GEN_CONTEXT& ctx) {
    const std::string file = BuildConfigFile();
    if (!CheckConfigFile(file)) return false;
    return WriteGeneratedFile(ctx, "game.cfg", file);
}
