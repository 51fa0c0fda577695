/*
 * Builds the object type database from ".que" files: the type records of a file come first, then
 * the action records that extend types by name. A load counts the types of the files, sizes the
 * type vector once, then reads the files in sorted order, so a type's index follows from file
 * order. Type records are applied row by row; action records add animations, slots, effects and
 * command buttons, and write their sequences into one shared pool of 16-bit words. Sounds and
 * spawned names are noted with their pool positions, to be filled in later. Per-file state holds
 * what must wait for the file's end: effect phases and corrected sprite numbers to write back.
 */
#include "data/object_type_reader.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <system_error>

#include "data/ellipse_cache.h"
#include "data/file_name.h"
#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_derived.h"
#include "data/que_records.h"
#include "data/rate_patterns.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/base/file_io.h"
#include "engine/platform/platform.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/text/language_texts.h"

namespace {

void Report(const String& line) { kl::ReportErrorLine(line.c_str()); }

// FindObjectType through the reader's index, brought up to the types read so far.
int FindReadType(OBJECT_TYPE_LIST& list, std::string_view name) {
    // An index ahead of the type count belongs to a list that was started again, so it is rebuilt
    // from the first type.
    if (list.readerIndexed > list.typeCount) {
        list.readerNames.clear();
        list.readerIndexed = 0;
    }
    // Only types added since the last call are indexed. try_emplace keeps an existing key, so of
    // two types with one name the lower index is found.
    for (; list.readerIndexed < list.typeCount; ++list.readerIndexed) {
        const String& n = list.types[static_cast<size_t>(list.readerIndexed)].name;
        list.readerNames.try_emplace(n.view(), list.readerIndexed);
    }
    const auto found = list.readerNames.find(name);
    return found == list.readerNames.end() ? -1 : found->second;
}

// Names read from .que files are picture paths written by tools on either system, so "/"
// separates like "\": a sprite name itself never holds either.
int FindPicture(const String& path) {
    // -1 means no picture. Without a sprite manager each look-up ends here, so callers that use
    // the sprite itself do so only after a result of 0 or more.
    if (!CurrentSpriteManager) return -1;
    const String name = GetFileName(path);
    if (name.IsEmpty()) return -1;
    return CurrentSpriteManager->GetSpriteIndex(name.c_str());
}

// Gives no value when no texts are loaded, the label is empty or the label is unknown, which keeps
// "no text" apart from a text that is empty.
std::optional<String> LabelText(const String& label) {
    const LANGUAGE_TEXTS* texts = GetLanguageTexts();
    if (!texts || label.IsEmpty()) return std::nullopt;
    const char* text = texts->FindText(label.view());
    if (!text) return std::nullopt;
    return String(text);
}

// Keeps the low byte: 256 becomes 0 and -1 becomes 255. Limits a field needs must be applied
// before this call.
uint8_t Low8(int32_t v) { return static_cast<uint8_t>(v); }
// File values are any 32-bit number: sums wrap instead of overflowing.
int32_t WrapAdd(int32_t v, int32_t add) { return static_cast<int32_t>(static_cast<uint32_t>(v) + static_cast<uint32_t>(add)); }
uint16_t Low16(int32_t v) { return static_cast<uint16_t>(v); }

// Narrows the value to the field's own type and writes the base only; the per-player values are
// not touched here.
template <class T>
void SetBase(PER_PLAYER<T>& field, int32_t value) {
    field.base = static_cast<T>(value);
}

// --- Type records ---------------------------------------------------------------------------

void AddGroupMember(OBJECT_TYPE& t, int level, const TYPE_SUB_RECORD& s) {
    // A type holds one member per name, with a pair of numbers for each level. A name met again at
    // another level fills that level of the same member; at the same level it overwrites the pair.
    for (TYPE_GROUP_MEMBER& m : t.groupMembers)
        if (m.name == s.name) {
            m.levels[level][0] = s.values[2];
            m.levels[level][1] = s.values[3];
            return;
        }
    TYPE_GROUP_MEMBER m;
    m.name = s.name;
    m.levels[level][0] = s.values[2];
    m.levels[level][1] = s.values[3];
    t.groupMembers.push_back(std::move(m));
}

// Merges by name as AddGroupMember does, but a level takes two bytes and the four values 2 to 5 of
// the sub-record.
void AddGroupEffect(OBJECT_TYPE& t, int level, const TYPE_SUB_RECORD& s) {
    auto fill = [&](TYPE_GROUP_EFFECT& e) {
        TYPE_GROUP_EFFECT::LEVEL& l = e.levels[level];
        l.byte1 = s.levelByte1;
        l.byte2 = s.levelByte2;
        for (int i = 0; i < 4; ++i) l.values[i] = s.values[2 + i];
    };
    for (TYPE_GROUP_EFFECT& e : t.groupEffects)
        if (e.name == s.name) return fill(e);
    TYPE_GROUP_EFFECT e;
    e.name = s.name;
    fill(e);
    t.groupEffects.push_back(std::move(e));
}

// Writes one file row into the type. The caller passes the rows present in ascending order, and
// several cases count on that to override what a lower row stored. The frame flag is only ever
// raised here, so the caller must clear it first.
void ApplyRow(OBJECT_TYPE& t, const QUE_TYPE_RECORD& r, int row, const QUE_LOAD_OPTIONS& o,
              bool& frame_missing) {
    const int32_t v = r.values[row];
    const String& text = r.texts[row];
    switch (row) {
        // The result skips 6 and 7: file values 1, 2, 3, 4 give 4, 5, 8, 9, and zero or less gives
        // 0.
        case 1: t.moveClass = Low8(v > 2 ? WrapAdd(v, 5) : (v >= 1 ? v + 3 : 0)); break;
        // Depends on the kind, which is therefore set before the rows are applied.
        case 2: t.radius.base = static_cast<int8_t>((t.kind == 2 && (v == 1 || v == 2)) ? 0 : v); break;
        case 3: SetBase(t.maxLife, v); break;
        case 4: SetBase(t.attackPower, v); break;
        // The cap comes before the narrowing, so 300 gives 100 and not its low byte 44.
        case 5: t.protection.base = v > 100 ? 100 : Low8(v); break;
        case 6: SetBase(t.optA5, v); break;
        case 7: SetBase(t.speed, v); break;
        case 8: SetBase(t.maxInvisibility, v); break;
        case 9: t.optA29 = static_cast<int16_t>(v); break;
        case 10: t.optA30 = static_cast<int16_t>(v); break;
        case 11: SetBase(t.maxMagic, v); break;
        case 12: t.optA9.base = v > 100 ? 100 : Low8(v); break;
        case 13: SetBase(t.optA10, v); break;
        case 14: SetBase(t.optA11, v); break;
        case 15: t.optA12 = Low8(v); break;
        case 16: t.optA13 = Low8(v); break;
        case 17: t.optA14 = static_cast<int16_t>(v); break;
        case 18: t.optA15 = static_cast<int16_t>(v); break;
        case 19: t.createScore = static_cast<int16_t>(v); break;
        case 20: t.destroyScore = static_cast<int16_t>(v); break;
        case 21: t.selectPicture = static_cast<int16_t>(FindPicture(text)); break;
        case 22: t.productionPicture = static_cast<int16_t>(FindPicture(text)); break;
        case 23: t.optA20 = Low8(v); break;
        case 24: t.optA21 = Low8(v); break;
        case 25:
            // Half the file's value is stored, so 500 fits the byte as 250. With instant
            // production the row is skipped and the initial value stays.
            if (!o.instantProduction) t.productionTime = Low8(v / 2);
            break;
        case 26: t.optA23 = Low8(v); break;
        case 27: t.textA24 = text; break;
        case 28: {
            const int found = FindPicture(text);
            if (found >= 0) {
                t.firstProductionFrame = static_cast<uint16_t>(found);
                const Sprite* s = CurrentSpriteManager->GetSprite(found);
                // Width comes from the sprite's rows and height from its columns. The stamping of
                // construction sprites in ApplyTypeRecord uses the same pairing, so change both
                // together.
                t.footprintWidth = Low8(s->footprint_rows);
                t.footprintHeight = Low8(s->footprint_columns);
            } else {
                // Frame 10 is the fallback picture. The raised flag makes the caller report the
                // missing name and keeps it from stamping a footprint on frames that do not belong
                // to this type.
                t.firstProductionFrame = 10;
                frame_missing = true;
            }
            break;
        }
        case 29: t.labelA26 = LabelText(text); break;
        case 30: t.labelA27 = LabelText(text); break;
        case 31: t.optB0 = static_cast<uint32_t>(v); break;
        case 32: t.costWood = Low16(v); break;
        case 33: t.costStone = Low16(v); break;
        case 34: t.costMineral1 = Low16(v); break;
        case 35: t.costMineral2 = Low16(v); break;
        case 36: SetBase(t.optB5, v); break;
        case 37: t.optB6.base = Low8(v); break;
        case 38: t.constructionFrames = Low8(v); break;
        case 39: t.textB8 = text; break;
        case 40:
            // A number above 17 is replaced by 0 and also cancels the text of row 27. This works
            // because row 27 has been applied by now.
            if (v > 17) {
                t.optB9 = 0;
                t.textA24 = String();
            } else {
                t.optB9 = Low8(v);
            }
            break;
        case 41: t.aiPriority = Low8(v); break;
        case 42: t.labelB11 = LabelText(text); break;
        case 43: t.ellipseSize = Low8(v); break;
        case 44: t.optB13 = Low8(v); break;
        case 45:
            // Kept as names, because a unit may be defined in a file that has not been read yet.
            for (const String& n : r.unitNames) t.unitNames.Add(n);
            break;
        // Zero is stored as 32767, the largest value the field can hold.
        case 46: t.optB19 = static_cast<int16_t>(v == 0 ? 32767 : v); break;
        case 47: t.textB20 = text; break;
        case 48: t.textB21 = text; break;
        case 49: t.optB22 = static_cast<int16_t>(v); break;
        // The third flag word reaches the type only through this row, so bits derived from it must
        // be worked out after the rows.
        case 50: t.flags3 = r.flags[2]; break;
        case 51:
            for (int list = 0; list < kSoundListCount; ++list)
                for (const String& n : r.soundNames[list]) t.soundLists[list].Add(n);
            break;
        case 52: SetBase(t.optC6, v); break;
        case 53: t.textC7 = text; break;
        case 54: t.textC8 = text; break;
        case 55: t.optC9 = static_cast<int16_t>(v); break;
        case 56: t.optC13 = Low8(v); break;
        // Sets both halves; row 59, when present, then replaces the second one. Rows 60 and 61,
        // and rows 62 and 63, work as the same kind of pair.
        case 57: t.optC14a = t.optC14b = Low8(v); break;
        case 58: {
            const int found = FindPicture(text);
            // An unknown picture becomes sprite 0 here, not the -1 other picture rows store.
            t.optC15Picture = static_cast<int16_t>(found >= 0 ? found : 0);
            break;
        }
        case 59: t.optC14b = static_cast<uint16_t>(static_cast<int16_t>(v)); break;
        case 60: t.optC17a = t.optC17b = static_cast<int16_t>(v); break;
        case 61: t.optC17b = static_cast<int16_t>(v); break;
        case 62: t.optC19a = t.optC19b = static_cast<int16_t>(v); break;
        case 63: t.optC19b = static_cast<int16_t>(v); break;
        case 64: t.optC21 = static_cast<int16_t>(v); break;
        case 65: t.optC22 = Low8(v); break;
        case 66:
            for (int level = 0; level < kGroupLevels; ++level)
                for (const TYPE_SUB_RECORD& s : r.groups[0][level]) AddGroupMember(t, level, s);
            break;
        case 67:
            for (int level = 0; level < kGroupLevels; ++level)
                for (const TYPE_SUB_RECORD& s : r.groups[1][level]) AddGroupEffect(t, level, s);
            // A lone effect is dropped, so after this row the list is either empty or holds at
            // least two.
            if (t.groupEffects.size() == 1) t.groupEffects.clear();
            break;
        case 68: t.optC25 = Low8(v); break;
        case 69: t.optC26 = Low8(v); break;
        // Stored one higher than in the file, so -1 becomes 0.
        case 70: t.projectileTargets = Low8(WrapAdd(v, 1)); break;
        case 71:
            t.optC27.base = Low8(v);
            // Unlike the rows that set only a base, this one passes the value on through Fill at
            // once.
            t.optC27.Fill(t.optC27.base);
            break;
        case 72: t.flags4 = r.flags[3]; break;
        // The test is on the low byte, so 0 and 256 both become 255.
        case 73: t.optD3 = Low8(v) == 0 ? 255 : Low8(v); break;
        case 74: t.optD4 = static_cast<int16_t>(v); break;
        case 75: break;  // read and ignored
        case 76: t.optC29 = Low8(v); break;
        case 77: t.optD2 = static_cast<int16_t>(v); break;
        case 78: t.optD0 = static_cast<int16_t>(v); break;
        case 79: t.optD1 = static_cast<int16_t>(v); break;
        case 80: t.optD5 = static_cast<int16_t>(v); break;
        default: break;
    }
}

bool Bit(uint32_t word, int bit) { return (word >> bit) & 1u; }

// Fills one freshly initialised type in three stages: identity and flags, then the rows present,
// then values that depend on several rows or on a row being absent. The type must not be counted
// in the list yet, or the duplicate check would find the type itself.
void ApplyTypeRecord(OBJECT_TYPE_LIST& list, OBJECT_TYPE& t, const QUE_TYPE_RECORD& r,
                     const QUE_LOAD_OPTIONS& o) {
    t.name = r.name;
    t.flags = r.flags[0];
    t.flags2 = r.flags[1];
    t.side = Low8(r.side);
    t.kind = Low8(r.kind);
    // A duplicate is reported but kept as a type of its own. Action records look types up by name
    // and so go to the first one.
    if (FindReadType(list, t.name.view()) >= 0) Report(String("Дублирование объекта - "_cp) + t.name);
    if (t.side == 1) {
        t.rovivadiBuilding = t.kind == 4;
        t.rovivadiUnit = t.kind == 3;
    }
    bool frame_missing = false;
    for (int row = 1; row <= kQueRowCount; ++row) {
        // Row 51 has no presence mark of its own: the sound lists are there when row 50 is present
        // and one of the low five bits of its flag word is set.
        if (row == 51 ? (r.flags[2] & 0x1Fu) != 0 && r.Has(50) : r.Has(row))
            ApplyRow(t, r, row, o, frame_missing);
    }
    // Values the rows leave for after the record.
    if (t.maxLife.base == 0) t.maxLife.base = 1;
    // An unarmed building gets protection 50 only when row 5 is absent; a 0 written in the file
    // stays 0.
    if (!r.Has(5) && t.kind == 4 && t.attackPower.base == 0) t.protection.base = 50;
    // Must be set before the file's action records are applied: an animation without a rate of its
    // own copies this pattern.
    t.ratePattern = GetRatePattern(t.speed.base);
    t.hasMagic = t.maxMagic.base != 0;
    // Scores left at zero follow from the cost, with mineral 2 counted twice. Wood 100, stone 50,
    // mineral 1 20 and mineral 2 10 sum to 190, giving 380 for creating and 570 for destroying. A
    // zero written in the file counts as not given.
    const int sum = 2 * t.costMineral2 + t.costMineral1 + t.costStone + t.costWood;
    if (t.createScore == 0) t.createScore = static_cast<int16_t>(sum * 2);
    if (t.destroyScore == 0) t.destroyScore = static_cast<int16_t>(sum * 3);
    // Without row 52 the base is passed on through Fill, and it is zeroed first for kind 1. With
    // the row only the base is set.
    if (!r.Has(52) && t.kind == 1) t.optC6.base = 0;
    if (!r.Has(52)) t.optC6.Fill(t.optC6.base);
    if (r.Has(43)) {
        // The ellipse is half as large in its first measure as in its second: size 20 asks for
        // (10, 20). Size 0 takes index 0 with no look-up, and index 0 skips the status bar
        // geometry.
        const int e = r.values[43];
        t.ellipseIndex = e != 0 ? GetEllipseIndex(e / 2, e) : 0;
        if (t.ellipseIndex != 0) ComputeStatusBarGeometry(t);
    }

    const uint32_t f2 = t.flags2, f3 = t.flags3;
    // Packs bits 14 to 16 of the second flag word into bits 0 to 2: 0x18000, with bits 15 and 16
    // set, gives 6.
    t.specialBits = Bit(f2, 14) | Bit(f2, 15) << 1 | Bit(f2, 16) << 2;
    // Bits 23 to 25 of the second word become bits 0 to 2, and bit 12 of the third word becomes
    // bit 3.
    t.specialBits2 = Bit(f2, 23) | Bit(f2, 24) << 1 | Bit(f2, 25) << 2 | Bit(f3, 12) << 3;
    // The file's bit counts only in play: the editor and the setting that removes aggression both
    // force it off.
    t.aggressive = Bit(f2, 27) && !o.editor && !o.removeAggression;
    t.markC5 = Bit(f3, 5);
    t.markA31 = Bit(t.flags, 31);
    t.markB28 = Bit(f2, 28);
    t.markB29 = Bit(f2, 29);
    t.markC30 = Bit(f3, 30);
    // Kinds 2 and 5 are neither active nor playable, whatever their flags say. For other kinds bit
    // 30 of the second word switches the type off.
    if (t.kind == 2 || t.kind == 5) {
        t.active = 0;
        t.playable = 0;
    } else {
        t.active = !Bit(f2, 30);
    }
    // A side's special building. This has to follow both the rows and the active test above, since
    // it replaces the values of rows 64 and 65 and clears the active mark again.
    if (Bit(f3, 10)) {
        t.sideRoles |= 1;
        t.optC22 = 3;
        t.optC21 = t.optB22;
        t.active = 0;
        t.playable = 0;
    }
    if (Bit(f3, 11)) t.sideRoles |= 2;

    // A building's construction sprites; a missing first frame stamps nothing.
    if (t.kind == 4 && t.constructionFrames > 0 && !frame_missing && r.Has(28) && CurrentSpriteManager) {
        // Construction frames run backwards from the first production frame: frame 500 with a
        // count of 4 stamps 500, 499, 498 and 497. The walk ends early at a number that has no
        // sprite.
        for (int i = 0; i < t.constructionFrames; ++i) {
            Sprite* s = CurrentSpriteManager->GetSprite(t.firstProductionFrame - i);
            if (!s) break;
            s->footprint_rows = t.footprintWidth;
            s->footprint_columns = t.footprintHeight;
            // Adds bits 4 to 6 and leaves the sprite's other kind bits as they were. The change is
            // made to the shared sprite, not to a copy held by the type.
            s->landscape_kind |= 0x70;
        }
    }
    const String prefix = String("Объект "_cp) + t.name;
    // These checks only report; the type stays in the database. Kind 1 is not asked for a
    // selection picture.
    if (t.active && (t.kind == 1 || t.kind == 3 || t.kind == 4)) {
        if (t.selectPicture == -1 && t.kind != 1)
            Report(prefix + String(" - Нет картинки для выбора данного объекта"_cp));
        if (t.productionPicture == -1)
            Report(prefix + String(" - Нет картинки на производство данного объекта"_cp));
    }
    if (frame_missing)
        Report(prefix + String(" - Нет картинки первого кадра производства: "_cp) + r.texts[28]);
}

// --- Extension records ----------------------------------------------------------------------

struct ROLE {
    // The defaults describe an animation name without a role: it fills no slot and its button
    // carries no command code, while the queue flag is 1.
    int8_t slot = -1;
    uint8_t code = kNoCommandCode;
    uint8_t flag = 1;
    uint8_t resource = 0;
    uint8_t special = 0;  // 1 flight, 2 destruction fire, 3 impact, 4-7 phases 1-4
};

// Ties an animation name to the type's action slot and to the command code and queue flag its
// button will get.
struct ROLE_ROW {
    const char* name;
    int slot;
    uint8_t code;
    uint8_t flag;
};

// Names are compared whole with ActionNames, so each must match its entry exactly. Two rows may
// share a slot, as both landing rows do: they differ only in command and queue flag, and the
// action read last holds the slot.
const ROLE_ROW kRoleRows[] = {
    {"Ожидание"_cp, kSlotIdle, 3, 0},
    {"Поворот"_cp, kSlotTurn, 255, 1},
    {"Поворот (часть 2)"_cp, kSlotTurn2, 255, 1},
    {"Движение"_cp, kSlotMove, 2, 1},
    {"Создание"_cp, kSlotCreation, 255, 1},
    {"Смерть"_cp, kSlotDeath, 255, 1},
    {"Задержка"_cp, kSlotDelay, 255, 1},
    {"Высадка"_cp, kSlotLanding, 31, 1},
    {"Высадка (дот)"_cp, kSlotLanding, 32, 0},
    {"Приземление"_cp, kSlotTouchDown, 255, 1},
    {"Падение"_cp, kSlotFall, 255, 1},
    {"Взлёт"_cp, kSlotTakeOff, 255, 1},
    {"Подъём"_cp, kSlotClimb, 255, 1},
    {"Link"_cp, kSlotLink, 35, 1},
    {"Полная магия"_cp, kSlotFullMagic, 255, 1},
    {"Мутирование"_cp, kSlotMutation, 13, 0},
    {"Мутирование2"_cp, kSlotMutation2, 41, 0},
    {"Режим видимости"_cp, kSlotVisibleMode, 25, 0},
    {"Режим невидимости"_cp, kSlotInvisibleMode, 26, 0},
    {"Воскрешение(труп)"_cp, kSlotCorpseRaising, 255, 1},
    {"Превращение(враг)"_cp, kSlotEnemyConversion, 255, 1},
    {"Отнимание(маг)"_cp, kSlotSpell42 + 0, 42, 1},
    {"Сумасшедствие(маг)"_cp, kSlotSpell42 + 1, 43, 1},
    {"Вакуум(маг)"_cp, kSlotSpell42 + 2, 44, 1},
    {"Невидимость(маг)"_cp, kSlotSpell42 + 3, 45, 1},
    {"Воскрешение(маг)"_cp, kSlotSpell42 + 4, 46, 1},
    {"Удар(маг)"_cp, kSlotSpell42 + 5, 47, 1},
    {"Минирование(маг)"_cp, kSlotSpell42 + 6, 48, 1},
    {"Превращение(маг)"_cp, kSlotSpell42 + 7, 49, 1},
    {"Ночь(маг)"_cp, kSlotSpell42 + 8, 50, 1},
};

// A gathering role is one of these names followed directly by a resource name. The order of both
// lists fixes the slot number, so entries cannot be moved freely.
const char* const kResourceRoles[] = {"Ожидание"_cp, "Перемещение"_cp, "Задержка"_cp, "Поворот"_cp,
                                      "Поворот2"_cp};
const char* const kResourceNames[] = {"(дерево)"_cp, "(камень)"_cp, "(минерал1)"_cp, "(минерал2)"_cp};

// The role of each entry of ActionNames, worked out once.
const ROLE* RoleTable() {
    static ROLE roles[kActionNameCount];
    static bool built = false;
    if (built) return roles;
    built = true;
    for (int a = 0; a < kActionNameCount; ++a) {
        const std::string_view name = ActionNames[a].view();
        ROLE& role = roles[a];
        for (const ROLE_ROW& row : kRoleRows)
            if (name == row.name) {
                role.slot = static_cast<int8_t>(row.slot);
                role.code = row.code;
                role.flag = row.flag;
            }
        for (int k = 0; k < 5; ++k)
            for (int res = 0; res < 4; ++res)
                if (name == std::string(kResourceRoles[k]) + kResourceNames[res]) {
                    // Slots run in groups of four, one per resource. The third role with the third
                    // resource (k = 2, res = 2) lands 10 places after the idle slot.
                    role.slot = static_cast<int8_t>(kSlotResourceIdle + 4 * k + res);
                    role.resource = 1;
                }
        if (name == std::string_view("Полёт снаряда"_cp)) role.special = 1;
        if (name == std::string_view("Огонь разрушения"_cp)) role.special = 2;
        if (name == std::string_view("Воздействие"_cp)) role.special = 3;
    }
    // The four phase names follow the impact name in the list.
    for (int a = 0; a + 4 < kActionNameCount; ++a)
        if (roles[a].special == 3) {
            // With the impact name at entry 40, entries 41 to 44 get the values 4 to 7;
            // ApplyExtension subtracts 4 to get the phase number.
            for (int p = 0; p < 4; ++p) roles[a + 1 + p].special = static_cast<uint8_t>(4 + p);
            break;
        }
    return roles;
}

// paramB stands first, so the brace lists in ParamsOfKind read B, A, C, D, E, F and not in
// alphabetical order.
struct EFFECT_PARAMS {
    int32_t paramB;
    uint8_t paramA, paramC, paramD, paramE, paramF;
};

// The starting parameters for an effect kind. Kind 6, for example, gets B = 3, A = 1, C = 1 and
// zeros after that; kinds without a case get all zeros.
EFFECT_PARAMS ParamsOfKind(int e) {
    switch (e) {
        case 1: case 2: return {3, 0, 1, 1, 1, 1};
        case 3: case 4: case 5: return {2, 0, 1, 0, 0, 0};
        case 6: return {3, 1, 1, 0, 0, 0};
        case 10: case 11: case 12: case 13: return {3, 0, 1, 0, 0, 0};
        case 14: return {2, 0, 0, 0, 0, 0};
        case 15: case 16: case 17: case 19: case 20: case 21: return {1, 1, 0, 0, 1, 0};
        case 18: return {2, 1, 0, 0, 0, 0};
        case 22: return {1, 1, 0, 0, 0, 0};
        default: return {0, 0, 0, 0, 0, 0};
    }
}

// The command a target scan of each effect kind gives: attack, magic transfer, repair,
// healing and gathering; the other kinds give none.
uint8_t ScanCommandOfKind(int e) {
    switch (e) {
        case 1: case 2: return 4;
        case 3: return 6;
        case 4: return 7;
        case 5: return 12;
        case 10: case 11: case 12: case 13: return 8;
        default: return kNoCommandCode;
    }
}

// The record's automatic-behaviour result: the last non-zero sequence result, where a
// sequence's result is the last frame record of bits 3, 5 or 10 (its value + 1).
int EffectResult(const QUE_EXTENSION_RECORD& r) {
    int result = 0;
    // Within a sequence bit 10 overrides bit 5, which overrides bit 3. A value of 4 gives result
    // 5; a value of -1 gives 0, and that sequence then leaves the earlier result standing.
    for (const QUE_SEQUENCE& s : r.sequences) {
        int last = 0;
        if (s.flags & (1u << 3))
            for (const QUE_FRAME& f : s.frames) last = WrapAdd(f.value, 1);
        if (s.flags & (1u << 5))
            for (const QUE_FRAME& f : s.spawns) last = WrapAdd(f.value, 1);
        if (s.flags & (1u << 10)) last = WrapAdd(s.frame10.value, 1);
        if (last != 0) result = last;
    }
    return result;
}

// A phase action held back until the file's end, because it may be read before the impact entry it
// belongs to. The two are matched by type and by tag, the first three characters of the set name.
struct PHASE_NOTE {
    String tag;
    int32_t type;
    int phase;
    int16_t action;
};

// The position is a byte offset into the file as it was read. Eight bytes are replaced there: the
// archive number, then the sprite's offset in that archive.
struct FIX_UP {
    size_t position;
    int32_t group;
    int32_t offset;
};

// Lives for one LoadQueFile call. The first type is the list's count before the file's own types
// were added.
struct FILE_STATE {
    std::string name;
    int firstType = 0;
    std::vector<PHASE_NOTE> phases;
    std::vector<FIX_UP> fixUps;
};

// An archive ends where the next begins, and the last one at the total. Starts of 0, 100 and 250
// with 400 sprites give 100, 150 and 150.
int ArchiveSpriteCount(const SpriteManager& m, int archive) {
    const int first = m.archive_first_sprite[archive];
    const int end = archive + 1 < m.GetArchiveCount() ? m.archive_first_sprite[archive + 1] : m.GetSpriteCount();
    return end - first;
}

// The sprite of a sequence's picture: by the cached pair when it still names the same sprite,
// else by name; a changed pair is noted for the rewrite.
int ResolvePicture(const QUE_PICTURE& p, const QUE_LOAD_OPTIONS& o, FILE_STATE& file) {
    SpriteManager* m = CurrentSpriteManager;
    if (!m) return -1;
    const String name = GetFileName(p.path);
    // The cached number may come from the previous run's archive order. Indexing the remap table
    // relies on RecordFault having checked the group's range; a -1 from the table fails the next
    // test and leads to the look-up by name.
    const int group = o.archiveRemap ? o.archiveRemap[p.group] : p.group;
    if (group >= 0 && group < m->GetArchiveCount() && p.offset >= 0 &&
        p.offset < ArchiveSpriteCount(*m, group)) {
        // An archive starting at sprite 250 with offset 7 gives sprite 257. It is accepted only
        // when its name agrees, since the archive's contents may have changed.
        const int index = m->archive_first_sprite[group] + p.offset;
        const Sprite* s = m->GetSprite(index);
        if (s && s->name == name) {
            // The offset has just proved right, so only the archive number can differ. When the
            // list of corrections is full the sprite is still used and the file simply keeps its
            // old pair.
            if (group != p.group && file.fixUps.size() < kMaxQueFixUps)
                file.fixUps.push_back({p.pairPosition, group, p.offset});
            return index;
        }
    }
    if (name.IsEmpty()) return -1;
    // Whether this look-up happens depends on the previous run's archive list (a first start
    // has none), so it stays out of the lookup cache's answers, which must follow the same
    // look-ups on every start.
    const int index = m->GetSpriteIndex(name.c_str(), true);
    const Sprite* s = m->GetSprite(index);
    if (!s || s->archive < 0 || s->archive >= m->GetArchiveCount()) return index;
    // Turns the index back into a pair: sprite 257 in an archive that starts at 250 has offset 7.
    const int32_t g = s->archive, off = index - m->archive_first_sprite[s->archive];
    if ((g != p.group || off != p.offset) && file.fixUps.size() < kMaxQueFixUps)
        file.fixUps.push_back({p.pairPosition, g, off});
    return index;
}

// Why a whole record is dropped, or null to keep it.
const char* RecordFault(OBJECT_TYPE_LIST& list, const QUE_EXTENSION_RECORD& r, int& type) {
    // Also hands the type's index back to the caller. The checks all run before anything is
    // applied, so a dropped record leaves nothing behind in the type or the pool.
    type = FindReadType(list, r.typeName.view());
    if (type < 0) return "неизвестный тип";
    if (r.actionNumber < 0 || r.actionNumber >= kActionsPerSet) return "номер действия вне 0-31";
    if (r.animation < 0 || r.animation >= kActionNameCount) return "анимация вне 0-83";
    // Only sequences with bit 7 carry a picture, so only their group number needs to be in range
    // for ResolvePicture.
    for (const QUE_SEQUENCE& s : r.sequences)
        if ((s.flags & (1u << 7)) && (s.picture.group < 0 || s.picture.group >= kSpriteGroupCount))
            return "группа спрайтов вне 0-249";
    if (RoleTable()[r.animation].special == 3) {
        // The kind later picks a place in the type's effect array, so it is checked here. Result 2
        // counts as kind 1, as it does in ApplyExtension.
        int e = EffectResult(r);
        if (e == 2) e = 1;
        if (e < 1 || e > kEffectKindCount) return "вид воздействия вне 1-22";
    }
    return nullptr;
}

// Adds one checked action record to its type: animation and slot, then the sequences in the pool,
// the effect entry of an impact and at last the command button. RecordFault must have passed the
// record, as action number, animation and effect kind are used as indexes without another test.
void ApplyExtension(OBJECT_TYPE_LIST& list, int type_index, const QUE_EXTENSION_RECORD& r,
                    const QUE_LOAD_OPTIONS& o, FILE_STATE& file) {
    // The reference stays valid throughout: the type vector got its full size before reading, and
    // nothing here makes it grow.
    OBJECT_TYPE& t = list.types[static_cast<size_t>(type_index)];
    const int action = r.actionNumber;
    const char last = r.setName.IsEmpty() ? 0 : r.setName.text[r.setName.length - 1];
    // The last character of the set name picks the set: a name ending in "3" goes to set 3, and
    // one with no digit from 0 to 4 at its end goes to set 0.
    const int set = last >= '0' && last <= '4' ? last - '0' : 0;
    if (!t.actionSets[set]) t.actionSets[set] = std::make_unique<ACTION_SET>();
    ACTION_LIST& actions = (*t.actionSets[set])[static_cast<size_t>(action)];
    // Each record appends an animation, so several records with one action number gather in the
    // same list.
    ACTION_ANIMATION& anim = actions.animations.emplace_back();
    anim.ratePattern = r.rate != 0 ? GetRatePattern(r.rate) : t.ratePattern;
    if (r.listValue != 0) actions.listValue = static_cast<uint32_t>(r.listValue);

    const ROLE& role = RoleTable()[r.animation];
    const String tag = r.setName.Mid(0, 3);
    // A record without sequences does not claim the slot. Among those that do, the last one read
    // wins.
    if (role.slot >= 0 && !r.sequences.empty()) t.actionSlots[role.slot] = static_cast<int16_t>(action);
    if (role.resource) t.gathersResources = 1;
    if (role.special == 1) {
        if (t.flightCount == 0) {
            t.flightDigit = r.setName.IsEmpty() ? 0 : Low8(r.setName.text[0] - '0');
            t.flightActions[0] = static_cast<int16_t>(action);
        } else {
            // Later flight actions are placed by their distance from the first one read: after a
            // first action of 10, action 13 goes to place 3. One outside the array is not stored,
            // though it is still counted below.
            const int place = action - t.flightActions[0];
            if (place >= 0 && place < kMaxFlightActions) t.flightActions[place] = static_cast<int16_t>(action);
        }
        if (t.flightCount < 255) ++t.flightCount;
    } else if (role.special == 2) {
        if (t.destructionFireCount < 255) ++t.destructionFireCount;
        // The lowest action number is kept, whatever order the records come in.
        if (t.destructionFireAction < 0 || action < t.destructionFireAction)
            t.destructionFireAction = static_cast<int16_t>(action);
    } else if (role.special >= 4 && file.phases.size() < kMaxPhaseNotes) {
        file.phases.push_back({tag, type_index, role.special - 4, static_cast<int16_t>(action)});
    }

    // Picture sequences into the pool.
    std::vector<int16_t>& pool = list.picturePool;
    anim.sequenceCount = static_cast<uint16_t>(r.sequences.size());
    // The start has to be taken before the first push. -1 marks an animation without sequences.
    anim.sequences = r.sequences.empty() ? -1 : list.PoolCount();
    // Remembers where this record's spawns begin, so that an impact can tie just those to its
    // effect entry further down.
    const size_t first_spawn = list.spawnRecords.size();
    for (const QUE_SEQUENCE& s : r.sequences) {
        // A sequence is a flag word followed by the parts whose bits are set, in the order 7, 9,
        // 0, 3, 5, 10. Whatever walks the pool must use the same order, as the parts carry no
        // marks of their own. A position is kept and not a pointer, because pushing can move the
        // pool.
        const size_t flags_word = pool.size();
        pool.push_back(static_cast<int16_t>(s.flags & 0xFFFFu));
        if (s.flags & (1u << 7)) {
            const int sprite = ResolvePicture(s.picture, o, file);
            if (sprite < 0) pool[flags_word] = static_cast<int16_t>(pool[flags_word] & ~0x80);
            pool.push_back(static_cast<int16_t>(sprite));
        }
        if (s.flags & (1u << 9)) {
            // The position is noted before the push, so it names the very word that holds -1 until
            // the sound is known.
            list.sequenceSounds.push_back({s.sound, list.PoolCount()});
            pool.push_back(-1);
        }
        if (s.flags & 1u) {
            pool.push_back(static_cast<int16_t>(s.pair[0]));
            pool.push_back(static_cast<int16_t>(s.pair[1]));
        }
        if (s.flags & (1u << 3)) {
            // A count, then three words per frame: two frames take 7 words.
            pool.push_back(static_cast<int16_t>(s.frames.size()));
            for (const QUE_FRAME& f : s.frames) {
                pool.push_back(static_cast<int16_t>(f.value));
                pool.push_back(static_cast<int16_t>(f.bitValues[3]));
                pool.push_back(static_cast<int16_t>(f.bitValues[2]));
            }
        }
        if (s.flags & (1u << 5)) {
            // A count, then nine words per spawn: two spawns take 19 words.
            pool.push_back(static_cast<int16_t>(s.spawns.size()));
            for (const QUE_FRAME& f : s.spawns) {
                pool.push_back(static_cast<int16_t>(f.value));
                pool.push_back(static_cast<int16_t>(f.bitValues[6]));
                pool.push_back(static_cast<int16_t>(f.bitValues[7]));
                // Notes the place of the spawn's fourth word, pushed as 0 just below, together
                // with the name it stands for. The last two values stay -1 unless the record is an
                // impact.
                list.spawnRecords.push_back({type_index, f.text, list.PoolCount(), -1, -1});
                pool.push_back(0);
                // Moves bits 10 and 11 of the frame flags to bits 0 and 1: 0xC00 gives 3.
                pool.push_back(static_cast<int16_t>(((f.frameFlags >> 10) & 1u) | ((f.frameFlags >> 10) & 2u)));
                pool.push_back(static_cast<int16_t>(f.bitValues[8]));
                pool.push_back(static_cast<int16_t>(f.bitValues[9]));
                pool.push_back(static_cast<int16_t>(f.bitValues[3]));
                pool.push_back(static_cast<int16_t>(f.bitValues[5]));
            }
        }
        if (s.flags & (1u << 10)) {
            const QUE_FRAME& f = s.frame10;
            // Five words in this fixed order, with the frame's value in the middle and no count
            // before them.
            for (int32_t w : {f.bitValues[3], f.bitValues[4], f.value, f.bitValues[2], f.bitValues[5]})
                pool.push_back(static_cast<int16_t>(w));
        }
    }

    if (role.special == 3) {
        const int result = EffectResult(r);
        const int e = result == 2 ? 1 : result;
        std::unique_ptr<EFFECT_RECORD>& record = t.effects[e - 1];
        // One effect record per kind and type. The first impact sets its parameters, and later
        // ones of that kind only add entries.
        if (!record) {
            record = std::make_unique<EFFECT_RECORD>();
            const EFFECT_PARAMS p = ParamsOfKind(e);
            record->paramA = p.paramA;
            record->paramB = p.paramB;
            record->paramC = p.paramC;
            record->paramD = p.paramD;
            record->paramE = p.paramE;
            record->paramF = p.paramF;
            record->commandCode = ScanCommandOfKind(e);
        }
        // An action has one entry per effect record; reading the action again reuses it. The entry
        // stays -1 when the action is new and the record is full.
        int entry = -1;
        for (int i = 0; i < record->counts[0]; ++i)
            if (record->entries[i].action == action) entry = i;
        if (entry < 0 && record->counts[0] < kEffectEntriesPerRecord) {
            entry = record->counts[0]++;
            EFFECT_ENTRY& en = record->entries[entry];
            en.action = static_cast<int16_t>(action);
            en.weaponType = type_index;
            en.fixedWeapon = 1;
            en.tag = tag;
            // Kind 2 is stored under kind 1, and this mark is what still tells them apart. It
            // follows the entry added last.
            record->kindTwoSeen = result == 2;
        }
        if (entry >= 0)
            for (size_t i = first_spawn; i < list.spawnRecords.size(); ++i) {
                list.spawnRecords[i].effectKind = static_cast<int8_t>(e - 1);
                list.spawnRecords[i].entry = static_cast<int8_t>(entry);
            }
    }

    // Kind 1 is a short form of kind 7 with value 0, so the number 1 is never stored.
    if (r.animationKind == 1) {
        anim.animationKind = 7;
        anim.kindValue = 0;
    } else {
        anim.animationKind = Low8(r.animationKind);
        // Only kinds 2 and 7 take the number and only kind 3 takes the text; for the others these
        // fields stay as they were created.
        if (r.animationKind == 2 || r.animationKind == 7) anim.kindValue = Low16(r.kindValue);
        if (r.animationKind == 3) anim.kindText = r.kindText;
    }

    // The picture decides whether there is a command at all: without one that resolves, the
    // record's command values are not stored.
    const int button = FindPicture(r.commandPicture);
    if (button >= 0) {
        TYPE_COMMAND& c = t.commands.emplace_back();
        c.picture = static_cast<int16_t>(button);
        c.value6 = Low16(r.value6);
        c.value4 = Low8(r.value4);
        c.value2 = Low8(r.value2);
        c.text = r.text;
        c.commandByte = r.commandByte;
        for (int i = 0; i < 7; ++i) c.param[i] = Low16(r.params[i]);
        c.commandCode = role.code;
        c.queueFlag = role.flag;
    }
    anim.name = GetFileName(r.listName);
    // An action that leads back to itself gets a value of its own and not its number, and one with
    // no successor gets another.
    anim.next = r.hasNext == 0 ? kNoNext : (r.next == action ? kSameActionNext : Low8(r.next));
}

// Joins the phase actions of a file to its impact entries, and so runs after its action records.
// When two notes name the same phase of one entry, the later note wins.
void ApplyPhases(OBJECT_TYPE_LIST& list, const FILE_STATE& file) {
    if (file.phases.empty()) return;
    for (int ti = file.firstType; ti < list.typeCount; ++ti) {
        OBJECT_TYPE& t = list.types[static_cast<size_t>(ti)];
        for (const auto& record : t.effects) {
            if (!record) continue;
            for (int i = 0; i < record->counts[0]; ++i) {
                EFFECT_ENTRY& en = record->entries[i];
                for (const PHASE_NOTE& n : file.phases)
                    if (n.type == ti && n.tag == en.tag) en.phases[n.phase] = n.action;
            }
        }
    }
}

bool FolderWritable(const std::string& os_file) {
    std::filesystem::path folder = std::filesystem::path(os_file).parent_path();
    // A bare file name has no parent path, so the current folder is tested instead.
    if (folder.empty()) folder = ".";
    return access(folder.c_str(), W_OK) == 0;
}

// Rewrites the file with the corrected pairs, when it is still the file that was read.
void ApplyFixUps(const FILE_STATE& file, size_t read_size) {
    const std::string path = OsPathOfName(file.name.c_str());
    if (!FolderWritable(path)) return;
    std::vector<uint8_t> bytes;
    // The corrections hold positions in the bytes read earlier, so a file whose size has changed
    // since then is left alone.
    if (!ReadNamedFile(file.name.c_str(), bytes) || bytes.size() != read_size) return;
    for (const FIX_UP& f : file.fixUps) {
        // One position too close to the end gives up the whole rewrite. Up to this point only the
        // copy in memory has changed.
        if (f.position + 8 > bytes.size()) return;
        for (int i = 0; i < 4; ++i) {
            // Both numbers are written with the low byte first: 300 becomes 2C 01 00 00.
            bytes[f.position + i] = static_cast<uint8_t>(static_cast<uint32_t>(f.group) >> (8 * i));
            bytes[f.position + 4 + i] = static_cast<uint8_t>(static_cast<uint32_t>(f.offset) >> (8 * i));
        }
    }
    kl::WriteFileReplacing(path, bytes.data(), bytes.size());
}

void ReportDropped(const std::string& file, const char* what, int index, const char* why) {
    Report(String(file.c_str()) + String(": "_cp) + String(what) + String(" "_cp) +
           String(std::to_string(index).c_str()) + String(" отброшена: "_cp) + String(why));
}

// Every error other than a bad count is reported as a file that ends too early.
const char* ErrorText(QueReadError e) {
    return e == QueReadError::BadCount ? "неверное число элементов"_cp : "файл обрывается"_cp;
}

}  // namespace

// Takes over just the switches the configuration holds. The archive remap, the progress callback
// and the permission to rewrite files keep their defaults until the caller sets them.
QUE_LOAD_OPTIONS QueOptionsFromConfig(bool editor) {
    QUE_LOAD_OPTIONS o;
    o.instantProduction = GAME_CONFIG.instantProduction;
    o.removeAggression = GAME_CONFIG.removeAggression;
    o.editor = editor;
    return o;
}

std::vector<std::string> ListQueFiles(const char* folder) {
    std::vector<std::string> names = ListNamedFiles(folder, "que");
    // Type indexes follow the order of the files, so sorting keeps them independent of the order
    // in which the folder lists its names.
    std::sort(names.begin(), names.end());
    if (names.size() > static_cast<size_t>(kMaxQueFiles)) {
        // Only the first file past the limit is named, but all those after it are left out too.
        Report(String("Слишком много файлов типов объектов, не читается: "_cp) +
               String(names[kMaxQueFiles].c_str()));
        names.resize(kMaxQueFiles);
    }
    return names;
}

// Adds up the counts at the head of each file, without reading any records. A file that cannot be
// opened or is too short adds nothing.
int CountObjectTypes(const char* folder) {
    int64_t total = 0;
    for (const std::string& name : ListQueFiles(folder)) {
        const std::string full = NameInFolder(folder, name.c_str());
        std::error_code ec;
        const std::filesystem::path path = OsPathOfName(full.c_str());
        const auto size = std::filesystem::file_size(path, ec);
        if (ec || size < 4) continue;
        uint8_t head[4] = {};
        std::FILE* f = std::fopen(path.c_str(), "rb");
        if (!f) continue;
        const size_t got = std::fread(head, 1, 4, f);
        std::fclose(f);
        if (got != 4) continue;
        kl::ByteReader in(head, 4);
        const int32_t n = in.I32();
        // A count is believed only if that many records of the smallest size could fit after the
        // four-byte head. LoadQueFile refuses counts by the same measure, so no room is set aside
        // for them.
        if (n > 0 && static_cast<uint64_t>(n) * kMinQueTypeRecord <= size - 4) total += n;
    }
    // The sum is kept in 64 bits and cut to the largest int, as many files together could exceed
    // it.
    return static_cast<int>(std::min<int64_t>(total, INT32_MAX));
}

// Makes all the rows at once but leaves the type count at 0: the vector's size is the room, and
// the count is how many types have been read. The name index is emptied along with the old types.
void AllocateObjectTypes(OBJECT_TYPE_LIST& list, int count) {
    list.types.clear();
    list.readerNames.clear();
    list.readerIndexed = 0;
    list.types.resize(static_cast<size_t>(count > 0 ? count : 0));
    list.typeCount = 0;
}

// Returns true only when every record was read and accepted. After false, the types and actions
// applied before or between the dropped records remain in the list. AllocateObjectTypes must have
// made room first.
bool LoadQueFile(OBJECT_TYPE_LIST& list, const char* file_name, const QUE_LOAD_OPTIONS& options) {
    std::vector<uint8_t> bytes;
    if (!ReadNamedFile(file_name, bytes)) return false;
    FILE_STATE file;
    file.name = file_name;
    file.firstType = list.typeCount;
    kl::ByteReader in(bytes.data(), bytes.size());
    bool whole = true;

    const int32_t type_count = in.I32();
    const int room = static_cast<int>(list.types.size()) - list.typeCount;
    QueReadError error = QueReadError::Ok;
    if (!in.ok()) {
        error = QueReadError::Truncated;
    } else if (type_count < 0 || static_cast<uint64_t>(type_count) * kMinQueTypeRecord > in.remaining()) {
        error = QueReadError::BadCount;
    } else if (type_count > room) {
        // Can happen when a file changed after the counting. The whole file is refused before any
        // type is added, and the number reported is the first that would not fit.
        ReportDropped(file.name, "запись типа"_cp, room, "типов больше, чем при подсчёте"_cp);
        return false;
    }
    if (error != QueReadError::Ok) {
        ReportDropped(file.name, "запись типа"_cp, 0, ErrorText(error));
        return false;
    }
    QUE_TYPE_RECORD record;
    for (int i = 0; i < type_count; ++i) {
        // Starts from an empty record, so that no row or text of the previous type carries over.
        record = QUE_TYPE_RECORD();
        if (QueReadError e = ReadQueTypeRecord(in, record); e != QueReadError::Ok) {
            ReportDropped(file.name, "запись типа"_cp, i, ErrorText(e));
            whole = false;
            // Where the next record starts is unknown after a failed read, so the rest of the file
            // is given up, its actions included. Types read so far stay.
            break;
        }
        OBJECT_TYPE& t = list.types[static_cast<size_t>(list.typeCount)];
        InitObjectType(t);
        ApplyTypeRecord(list, t, record, options);
        // Counted only once applied, which keeps the type out of its own duplicate check.
        ++list.typeCount;
    }

    // The action count follows directly after the last type record, so it can be found only when
    // all of those were read.
    if (whole) {
        const int32_t ext_count = in.I32();
        if (!in.ok()) {
            error = QueReadError::Truncated;
        } else if (ext_count < 0 || static_cast<uint64_t>(ext_count) * kMinQueExtensionRecord > in.remaining()) {
            error = QueReadError::BadCount;
        }
        if (error != QueReadError::Ok) {
            ReportDropped(file.name, "запись действия"_cp, 0, ErrorText(error));
            whole = false;
        }
        QUE_EXTENSION_RECORD ext;
        for (int i = 0; error == QueReadError::Ok && i < ext_count; ++i) {
            ext = QUE_EXTENSION_RECORD();
            if (QueReadError e = ReadQueExtensionRecord(in, ext); e != QueReadError::Ok) {
                ReportDropped(file.name, "запись действия"_cp, i, ErrorText(e));
                whole = false;
                error = e;
                break;
            }
            int type = -1;
            if (const char* fault = RecordFault(list, ext, type)) {
                ReportDropped(file.name, "запись действия"_cp, i, fault);
                whole = false;
                // The record was read to its end and only its content is at fault, so reading can
                // go on with the next one. A failed read above has to stop the loop instead.
                continue;
            }
            ApplyExtension(list, type, ext, options, file);
        }
    }
    // Runs for incomplete files too, so the actions that did get through still receive their
    // phases.
    ApplyPhases(list, file);
    if (!file.fixUps.empty() && options.allowFixUps) ApplyFixUps(file, bytes.size());
    return whole;
}

void LoadObjectTypes(OBJECT_TYPE_LIST& list, const char* folder, const QUE_LOAD_OPTIONS& options) {
    AllocateObjectTypes(list, CountObjectTypes(folder));
    const std::vector<std::string> names = ListQueFiles(folder);
    int shown = 15;
    for (size_t i = 0; i < names.size(); ++i) {
        // Progress is reported before every fifteenth file: 40 files give 15, 20 and 25.
        if (i % 15 == 0 && options.progress) {
            options.progress(shown);
            shown += 5;
        }
        // The result is not used: a file with faults has reported them itself, and the remaining
        // files are still loaded.
        LoadQueFile(list, NameInFolder(folder, names[i].c_str()).c_str(), options);
    }
    // The name index serves the reading only. Should a look-up follow, FindReadType builds it
    // again from the first type.
    list.readerNames.clear();
    list.readerIndexed = 0;
}
