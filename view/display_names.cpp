/*
 * Turns fixed campaign keys into the names shown, by a linear search of two small tables, and
 * splits a type's magic defence into a base and an owner's bonus. A key without a row comes back
 * unchanged, so callers may pass any name. The character lookup depends on the current language,
 * the team lookup does not.
 */
#include "view/display_names.h"

#include <string_view>

#include "data/object_type.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"
#include "sim/game_object.h"

namespace {

struct CHARACTER_NAME {
    const char* key;
    const char* russian;
    const char* other;
};

// In order; the first row with the same bytes wins.
const CHARACTER_NAME kCharacterNames[] = {
    {"Amorf", "Аморф"_cp, "Amorf"},
    {"Zion", "Зион"_cp, "Zion"},
    {"Koltar", "Колтар"_cp, "Koltar"},
    {"Skraver", "Скрайвер"_cp, "Skraver"},
    {"Hammer", "Хаммер"_cp, "Hammer"},
    {"Wern", "Верн"_cp, "Wern"},
    {"Selun", "Селун"_cp, "Selun"},
    {"Vizar", "Визар"_cp, "Vizar"},
    {"Wizar", "Визар"_cp, "Vizar"},
    {"Hroll", "Хролл"_cp, "Hroll"},
    {"Sher", "Шер"_cp, "Sher"},
    {"Hostage1", "Заложник"_cp, "Hostage"},
    {"Hostage2", "Заложник"_cp, "Hostage"},
    {"Hostage3", "Заложник"_cp, "Hostage"},
    {"Hostage4", "Заложник"_cp, "Hostage"},
    {"Solder1", "Охранник"_cp, "Escort"},
    {"Solder2", "Охранник"_cp, "Escort"},
};

struct TEAM_NAME {
    const char* key;
    const char* shown;
};

const TEAM_NAME kTeamNames[] = {
    {"Sher", "Шер"_cp},
    {"Pirates", "Пираты"_cp},
    {"Hostages", "Заложники"_cp},
    {"Lema", "Лема"_cp},
    {"Cosmopol", "Космопол"_cp},
    {"Rhombus", "Ромбус"_cp},
    {"Square", "Скуар"_cp},
    {"Square2", "Скуар"_cp},
    {"Square3", "Скуар"_cp},
    {"Gold Vitum", "Золотой витум"_cp},
    {"Wizar", "Визар"_cp},
};

}  // namespace

String GetCharacterDisplayName(const String& key, LANGUAGE_TEXTS& texts) {
    const bool russian = std::string_view(texts.GetLanguageName()) == "RUSSIAN";
    // Whole keys are compared, case included: "Hostage1" finds its row, while "hostage1" or
    // "Hostage5" is returned as it came.
    for (const CHARACTER_NAME& row : kCharacterNames)
        if (key.view() == row.key) return String(russian ? row.russian : row.other);
    return key;
}

String GetCharacterDisplayName(const String& key) { return GetCharacterDisplayName(key, *GetLanguageTexts()); }

String GetTeamDisplayName(const String& key) {
    for (const TEAM_NAME& row : kTeamNames)
        if (key.view() == row.key) return String(row.shown);
    return key;
}

void GetMagicDefence(const GAME_OBJECT& object, int32_t& base, int32_t& bonus) {
    // Both results are zeroed before the type check, so the early return still leaves the caller
    // defined values.
    base = 0;
    bonus = 0;
    if (object.type == nullptr) return;
    base = object.type->optA9.base;
    // The neutral side has no copy of its own: it reads no bonus.
    bonus = object.owner < kPlayerCopies ? object.type->optA9.player[object.owner] : 0;
}
