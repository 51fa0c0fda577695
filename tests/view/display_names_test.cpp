/*
 * Checks how internal keys become shown names and how an object's magic defence is read. Character
 * names depend on the language table passed in, so one test builds a Russian and an English table
 * from the same small text, adds an empty one, and asks each about the same keys. Team names take
 * no table and follow a list of their own. Shown names are compared as raw bytes, with the
 * Cyrillic ones written in code page 1251.
 */
#include "view/display_names.h"

#include <gtest/gtest.h>

#include <string>

#include "data/object_type.h"
#include "engine/base/cp1251.h"
#include "engine/text/language_texts.h"
#include "sim/game_object.h"

namespace {

// A table of both languages, loaded for the one asked.
LANGUAGE_TEXTS& Languages(LANGUAGE_TEXTS& texts, const char* name) {
    // The text holds both languages, so the name given to Load decides which one is current.
    // RUSSIAN is also the default, so the English table shows that the request outranks
    // LANG_DEFAULT.
    const std::string text =
        "LANG_DEFAULT=RUSSIAN\r\n[LANGUAGE]\r\nNAME=RUSSIAN\r\nLABEL=ru\r\n[LANGUAGE]\r\nNAME=ENGLISH\r\nLABEL=en\r\n";
    LNG_FILES files;
    files.AddFile({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
    texts.Load(files, String(name));
    return texts;
}

std::string Shown(const String& s) { return std::string(s.view()); }

}  // namespace

TEST(DisplayNames, CharacterNamesFollowTheLanguage) {
    LANGUAGE_TEXTS russian_table;
    LANGUAGE_TEXTS english_table;
    LANGUAGE_TEXTS none;  // no table: the language name is empty
    LANGUAGE_TEXTS& ru = Languages(russian_table, "RUSSIAN");
    LANGUAGE_TEXTS& en = Languages(english_table, "ENGLISH");
    ASSERT_STREQ(ru.GetLanguageName(), "RUSSIAN");
    ASSERT_STREQ(en.GetLanguageName(), "ENGLISH");
    struct Case {
        const char* key;
        const char* russian;
        const char* other;
    };
    const Case cases[] = {
        {"Amorf", "Аморф"_cp, "Amorf"},
        {"Skraver", "Скрайвер"_cp, "Skraver"},
        {"Vizar", "Визар"_cp, "Vizar"},
        {"Wizar", "Визар"_cp, "Vizar"},  // two spellings, one name
        {"Sher", "Шер"_cp, "Sher"},
        {"Hostage1", "Заложник"_cp, "Hostage"},
        {"Hostage4", "Заложник"_cp, "Hostage"},
        {"Hostage5", "Hostage5", "Hostage5"},  // beyond the table
        {"Solder2", "Охранник"_cp, "Escort"},
        {"Solder3", "Solder3", "Solder3"},
        {"amorf", "amorf", "amorf"},  // case counts
        {"Amorf ", "Amorf ", "Amorf "},  // whole texts only
        {"", "", ""},
    };
    for (const Case& c : cases) {
        // A key outside the table comes back unchanged. The empty table answers like the English
        // one, so the Cyrillic names need a table whose language is Russian.
        EXPECT_EQ(Shown(GetCharacterDisplayName(String(c.key), ru)), c.russian) << c.key;
        EXPECT_EQ(Shown(GetCharacterDisplayName(String(c.key), en)), c.other) << c.key;
        EXPECT_EQ(Shown(GetCharacterDisplayName(String(c.key), none)), c.other) << c.key;
    }
}

TEST(DisplayNames, TeamNamesIgnoreTheLanguage) {
    const std::pair<const char*, const char*> cases[] = {
        {"Sher", "Шер"_cp},
        {"Pirates", "Пираты"_cp},
        {"Hostages", "Заложники"_cp},
        {"Square", "Скуар"_cp},
        {"Square3", "Скуар"_cp},
        {"Square4", "Square4"},
        {"Gold Vitum", "Золотой витум"_cp},
        {"Wizar", "Визар"_cp},
        {"Vizar", "Vizar"},  // a character's spelling, not a team's
        {"pirates", "pirates"},
    };
    for (const auto& [key, shown] : cases) EXPECT_EQ(Shown(GetTeamDisplayName(String(key))), shown) << key;
}

TEST(DisplayNames, MagicDefenceIsTheTypeByteAndTheOwnersBonus) {
    OBJECT_TYPE type;
    type.optA9.base = 200;
    // The bonuses run from 250 to 255 and differ between neighbouring players: owner 3 gets 250 +
    // 3 % 6 = 253. Values above 127 would turn negative if they were read as signed bytes.
    for (int p = 0; p < kPlayerCopies; ++p) type.optA9.player[p] = static_cast<uint8_t>(250 + p % 6);
    GAME_OBJECT object;
    object.type = &type;
    // Starting at -1, a value no case expects, shows that the call writes both results.
    int32_t base = -1;
    int32_t bonus = -1;
    object.owner = 3;
    GetMagicDefence(object, base, bonus);
    EXPECT_EQ(base, 200);   // unsigned bytes
    EXPECT_EQ(bonus, 253);
    object.owner = 8;  // the neutral side has no bonus of its own
    GetMagicDefence(object, base, bonus);
    EXPECT_EQ(base, 200);
    EXPECT_EQ(bonus, 0);
    object.type = nullptr;
    GetMagicDefence(object, base, bonus);
    EXPECT_EQ(base, 0);
    EXPECT_EQ(bonus, 0);
}
