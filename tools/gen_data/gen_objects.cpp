// The object types of the "Object" folder: for each race a small economy and army that closes
// on itself (the worker builds the store, the store trains the worker), the race's off-map
// main object, and the neutral types every map uses (start point, the off-map neutral object,
// resources, fires, the dust and debris the dead leave). Every picture an animation shows
// carries the archive number and offset a first start computes, so starting never has to
// rewrite these files.
#include <algorithm>
#include <array>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "data/game_tables.h"
#include "data/que_writer.h"
#include "engine/base/cp1251.h"
#include "tools/gen_data/generator.h"
#include "tools/gen_data/sprite_manifest.h"

bool GenerateObjectTypes(const GEN_CONTEXT& ctx);

namespace {

constexpr int kKindResource = 0;
constexpr int kKindResearch = 1;
constexpr int kKindProjectile = 2;
constexpr int kKindUnit = 3;
constexpr int kKindBuilding = 4;
constexpr int kKindEffect = 5;

constexpr int kSideNeutral = 0;
constexpr int kSideRovivadi = 1;
constexpr int kSideKarvon = 2;
constexpr int32_t kLandingSeconds = 20;
constexpr int32_t kHousingValue = 5;
constexpr int32_t kGrowthInterval = 6;

// Action numbers, one per role and the same in every type.
constexpr int kActIdle = 0;
constexpr int kActMove = 1;
constexpr int kActDeath = 2;
constexpr int kActImpact = 3;  // attack, or a projectile's hit
constexpr int kActGather = 4;  // 4-6: wood, stone, mineral 1
constexpr int kActCarry = 7;   // 7-9: moving with wood, stone, mineral 1
constexpr int kActCreation = 10;
constexpr int kActFire = 11;
constexpr int kActFlight = 12;
constexpr int kActAbility = 13;  // 13-22: the ability items of the caster, one action each
constexpr int kActBuild = 23;    // the worker's construction stroke
constexpr int kActUnload = 24;   // the carrier opens up and lets its passengers out
constexpr int kActDeliver = 25;  // the worker hands its load over at the store
constexpr int kActCorpse = 26;   // a fallen soldier lying as a corpse that can be raised
constexpr int kActConversion = 27;  // a soldier turned by the conversion spell
// The caster has no weapon, gathers nothing and is not built: its spell tools, one for each of
// the nine spells in command order, take the actions 3-11 those roles leave free.
constexpr int kActSpellTool = 3;


// Row 1 value 1: the ground movement class.
constexpr int kGroundMove = 1;
// The scan kind of a strike is the automatic-behaviour kind less one, and it names the tool
// slot the animation fills: attack 1, build and repair 4, gathering wood, stone and mineral 1
// 10, 11 and 12, delivery 14.
constexpr int kScanAttack = 0;
constexpr int kScanConstruction = 3;
constexpr int kScanGatherWood = 9;
constexpr int kScanDeliver = 13;

// Frame flags without parameters: the passenger-release signal, and leaving the carrier.
constexpr uint32_t kFrameRelease = 1u << 11;
constexpr uint32_t kFrameLeaveCarrier = 1u << 12;
// Speed patterns of the worker's three idle variants: every tick, every second, every third.
constexpr int kVariantRates[] = {100, 50, 33};

// The nine spells in command order (42-50): the role of the ability item, the cell effect kind
// the spell's tool slot and its missile's strike use, the area radius (0: one target; the
// missile strikes rings out to it) and the word the missile's name ends in.
struct SPELL {
    int code;
    const char* role;
    int kind;
    int radius;
    const char* word;
};
const SPELL kSpells[] = {{42, "Отнимание(маг)"_cp, 14, 10, "отнимание"_cp},
                         {43, "Сумасшедствие(маг)"_cp, 15, 0, "безумие"_cp},
                         {44, "Вакуум(маг)"_cp, 16, 0, "вакуум"_cp},
                         {45, "Невидимость(маг)"_cp, 17, 5, "невидимость"_cp},
                         {46, "Воскрешение(маг)"_cp, 5, 5, "воскрешение"_cp},
                         {47, "Удар(маг)"_cp, 18, 10, "удар"_cp},
                         {48, "Минирование(маг)"_cp, 19, 0, "мина"_cp},
                         {49, "Превращение(маг)"_cp, 20, 0, "превращение"_cp},
                         {50, "Ночь(маг)"_cp, 21, 0, "ночь"_cp}};
constexpr int kVacuumKind = 16;   // its missile reaches flyers only
constexpr int kAutoStrikeKind = 18;
constexpr int kResurrectionKind = 5;
constexpr int kAutoStrikePercent = 25;  // of the target's hit points, for one magic blow
constexpr int kSpellReach = 3;    // cells a spell missile reaches beyond the caster's sight

// flags2: stores of wood, stone and mineral 1; converter of wood and stone into mineral 1;
// aggressive; casts spells by itself. flags3: the side's off-map object.
constexpr uint32_t kStoreBits = 7u << 14;
constexpr uint32_t kConverter = 1u << 17;
constexpr uint32_t kAggressive = 1u << 27;
constexpr uint32_t kAutoCaster = 1u << 28;
constexpr uint32_t kOffMapObject = 1u << 10;

std::string Cp(const char* cp1251) { return cp1251; }
std::string Numbered(const std::string& prefix, int n) { return prefix + std::to_string(n); }

// Where the first start finds a sprite: its archive's number (the archives register in byte
// order of their names, the manifest's order) and its place inside that archive.
struct SPRITE_PLACE {
    int group = -1;
    int offset = -1;
    std::string folder;  // the archive's name without ".gia", used as the picture's path
};

class SpritePlaces {
public:
    SpritePlaces() {
        const std::vector<std::string> archives = SpriteManifestArchives();
        std::vector<int> filled(archives.size(), 0);
        for (const SPRITE_MANIFEST_ROW& row : SpriteManifest()) {
            int group = 0;
            while (archives[static_cast<size_t>(group)] != row.archive) ++group;
            const std::string folder = std::filesystem::path(row.archive).stem().string();
            for (const std::string& name : SpriteManifestNames(row))
                places_[name] = {group, filled[static_cast<size_t>(group)]++, folder};
        }
    }
    // The place of a manifest sprite; a name the manifest lacks is noted and fails the step.
    SPRITE_PLACE Find(const std::string& name) {
        const auto found = places_.find(name);
        if (found != places_.end()) return found->second;
        missing_.push_back(name);
        return {};
    }
    std::string Path(const std::string& name) { return Find(name).folder + "\\" + name; }
    const std::vector<std::string>& Missing() const { return missing_; }

private:
    std::map<std::string, SPRITE_PLACE> places_;
    std::vector<std::string> missing_;
};

// The number of the action name a role goes by, as the records store it.
int RoleNumber(const char* name) {
    for (int i = 0; i < kActionNameCount; ++i)
        if (ActionNames[i] == String(name)) return i;
    return 0;
}

// Frames: each picture sequence is one frame of the animation's script.
class Frames {
public:
    explicit Frames(SpritePlaces& places) : places_(places) {}

    // Shows the sprite; lasts `ticks` ticks when above 0, else one step of the animation.
    QUE_SEQUENCE Show(const std::string& sprite, int ticks) {
        QUE_SEQUENCE s;
        if (!sprite.empty()) {
            const SPRITE_PLACE p = places_.Find(sprite);
            s.flags |= 1u << 7;
            s.picture.path = String(places_.Path(sprite).c_str());
            s.picture.group = p.group;
            s.picture.offset = p.offset;
        }
        if (ticks > 0) {
            s.flags |= 1u;
            s.pair[0] = s.pair[1] = ticks - 1;
        }
        return s;
    }
    // Strikes the cells in front: power 0 keeps the object's own.
    static QUE_SEQUENCE Strike(QUE_SEQUENCE s, int scan_kind, int power, int targets) {
        s.flags |= 1u << 3;
        QUE_FRAME f;
        f.frameFlags = 1u | 1u << 2 | 1u << 3;
        f.value = scan_kind;
        f.bitValues[3] = power;
        f.bitValues[2] = targets;
        s.frames.push_back(f);
        return s;
    }
    // Lasts between low + 1 and high + 1 ticks, drawn when the frame is entered.
    static QUE_SEQUENCE Wait(QUE_SEQUENCE s, int low, int high) {
        s.flags |= 1u;
        s.pair[0] = low;
        s.pair[1] = high;
        return s;
    }
    // Plays the sample once when the frame is entered.
    static QUE_SEQUENCE Sound(QUE_SEQUENCE s, const char* sample) {
        s.flags |= 1u << 9;
        s.sound = String(sample);
        return s;
    }
    // A flag of the frame that takes no parameters.
    static QUE_SEQUENCE Signal(QUE_SEQUENCE s, uint32_t flag) {
        s.flags |= flag;
        return s;
    }
    // Strikes every cell in rings around the object out to the radius, the power changing by
    // `step` a ring.
    static QUE_SEQUENCE Ring(QUE_SEQUENCE s, int scan_kind, int power, int step, int targets, int radius) {
        s.flags |= 1u << 10;
        QUE_FRAME& f = s.frame10;
        f.frameFlags = 1u | 1u << 2 | 1u << 3 | 1u << 4 | 1u << 5;
        f.value = scan_kind;
        f.bitValues[3] = power;
        f.bitValues[4] = step;
        f.bitValues[2] = targets;
        f.bitValues[5] = radius;
        return s;
    }
    // Launches a projectile of that type playing its flight action, aimed at the target, or
    // with a range at a random enemy within it.
    // The tool the launch belongs to is the cell effect kind `scan_kind` (attack by default).
    static QUE_SEQUENCE Launch(QUE_SEQUENCE s, const std::string& type, int dx, int dy, int range = 0,
                               int scan_kind = kScanAttack) {
        s.flags |= 1u << 5;
        QUE_FRAME f;
        f.frameFlags = 1u | 1u << 1 | 1u << 5 | 1u << 6 | 1u << 7 | 1u << 8;
        f.value = scan_kind;
        f.text = String(type.c_str());
        f.bitValues[5] = range;  // 0: the launcher's own target
        f.bitValues[6] = dx;
        f.bitValues[7] = dy;
        f.bitValues[8] = kActFlight;
        s.spawns.push_back(f);
        return s;
    }

private:
    SpritePlaces& places_;
};

// Base values of a type; 0 leaves a row out.
struct STATS {
    int life, attack, protection, speed, radius;
    int wood, stone, mineral1, mineral2;
    int time;  // production time in the stored unit
};

struct RACE {
    int side;
    const char* file;
    const char* tag;  // first letter of the set names, so that the two races' tags differ
    std::string headquarters, store, worker, house, barracks, melee, ranged, tower, research, projectile;
    std::string caster, lore, transport;  // the ability sampler, the research it waits for, the carrier
    std::string converter;
    STATS storeStats, workerStats, houseStats, barracksStats, meleeStats, rangedStats, towerStats,
        researchStats, projectileStats, converterStats;
};

// Karvon hits harder and lasts longer but pays more and moves slower; Rovivadi the other way.
RACE Karvon() {
    return {kSideKarvon,
            "Object/karvon.que",
            "K",
            Cp("Штаб Karvon"_cp),
            Cp("Цитадель"_cp),
            Cp("Работник"_cp),
            Cp("Жилище"_cp),
            Cp("Казарма"_cp),
            Cp("Мечник"_cp),
            Cp("Лучник"_cp),
            Cp("Сторожевая башня"_cp),
            Cp("Инженерное дело"_cp),
            Cp("Стрела"_cp),
            Cp("Шаман"_cp),
            Cp("Тайное знание"_cp),
            Cp("Повозка"_cp),
            Cp("Плавильня"_cp),
            {1600, 0, 60, 0, 8, 450, 350, 100, 0, 120},
            {60, 3, 5, 50, 6, 40, 0, 20, 0, 20},
            {450, 0, 40, 0, 4, 120, 60, 0, 0, 40},
            {900, 0, 50, 0, 6, 220, 160, 60, 0, 80},
            {130, 12, 20, 45, 5, 30, 0, 60, 0, 30},
            {85, 9, 10, 45, 7, 60, 0, 45, 0, 34},
            {650, 14, 50, 0, 8, 100, 220, 60, 25, 70},
            {0, 0, 0, 0, 0, 120, 120, 120, 60, 60},
            {1, 0, 0, 100, 0, 0, 0, 0, 0, 0},
            {700, 0, 45, 0, 6, 200, 200, 0, 0, 70}};
}

RACE Rovivadi() {
    return {kSideRovivadi,
            "Object/rovivadi.que",
            "R",
            Cp("Штаб Rovivadi"_cp),
            Cp("Святилище"_cp),
            Cp("Собиратель"_cp),
            Cp("Хижина"_cp),
            Cp("Логово"_cp),
            Cp("Страж"_cp),
            Cp("Пращник"_cp),
            Cp("Дозорный шпиль"_cp),
            Cp("Каменная кладка"_cp),
            Cp("Камень пращи"_cp),
            Cp("Ведун"_cp),
            Cp("Звёздное знание"_cp),
            Cp("Волокуша"_cp),
            Cp("Горнило"_cp),
            {1400, 0, 50, 0, 8, 380, 300, 80, 0, 100},
            {50, 3, 5, 60, 7, 35, 0, 15, 0, 16},
            {140, 0, 35, 0, 4, 100, 50, 0, 0, 32},  // cheap enough to go up in 3 game seconds
            {760, 0, 45, 0, 6, 180, 130, 50, 0, 64},
            {110, 10, 15, 55, 5, 25, 0, 50, 0, 24},
            {72, 8, 8, 55, 7, 50, 0, 38, 0, 28},
            {540, 12, 45, 0, 8, 85, 180, 50, 20, 56},
            {0, 0, 0, 0, 0, 100, 100, 100, 50, 48},
            {1, 0, 0, 100, 0, 0, 0, 0, 0, 0},
            {600, 0, 40, 0, 6, 170, 170, 0, 0, 60}};
}

class ObjectFile {
public:
    explicit ObjectFile(SpritePlaces& places) : places_(places), frames_(places) {}

    QUE_TYPE_RECORD& Type(const std::string& name, int side, int kind) {
        QUE_TYPE_RECORD& r = types_.emplace_back();
        r.name = String(name.c_str());
        r.side = side;
        r.kind = kind;
        return r;
    }
    void Stats(QUE_TYPE_RECORD& r, const STATS& s) {
        const std::pair<int, int> rows[] = {{3, s.life},      {4, s.attack}, {7, s.speed},    {2, s.radius},
                                            {32, s.wood},     {33, s.stone}, {34, s.mineral1}, {35, s.mineral2},
                                            {25, 2 * s.time}};
        for (const auto& [row, value] : rows)
            if (value != 0) r.Set(row, value);
        r.Set(5, s.protection);
    }
    void Icons(QUE_TYPE_RECORD& r) {
        const std::string icon = Cp("Значок "_cp) + r.name.c_str();
        r.SetText(21, String(places_.Path(icon).c_str()));
        r.SetText(22, String(places_.Path(icon).c_str()));
    }
    void FirstFrame(QUE_TYPE_RECORD& r, const std::string& sprite) {
        r.SetText(28, String(places_.Path(sprite).c_str()));
    }

    // One animation of the action in one action set.
    QUE_EXTENSION_RECORD& Animation(const std::string& type, const std::string& tag, int set, int action,
                                    const char* role, std::vector<QUE_SEQUENCE> sequences, bool loop,
                                    const char* leaves = nullptr) {
        QUE_EXTENSION_RECORD& e = extensions_.emplace_back();
        e.setName = String((tag + std::to_string(set)).c_str());
        e.typeName = String(type.c_str());
        e.listName = e.setName;
        e.actionNumber = action;
        e.animation = RoleNumber(role);
        e.sequences = std::move(sequences);
        if (leaves) {
            e.animationKind = 3;
            e.kindText = String(leaves);
        }
        e.hasNext = loop ? 1 : 0;
        e.next = loop ? action : 0;
        return e;
    }

    // An ability item: the animation of the role (whose command code the item takes) with a
    // button picture, the seven costs, the side mask and the level (the research it needs is named by its text).
    QUE_EXTENSION_RECORD& Ability(const std::string& type, const std::string& tag, int action, const char* role,
                                  std::vector<QUE_SEQUENCE> sequences, const std::string& picture,
                                  const std::array<int32_t, 7>& costs, int side_mask, const char* leaves = nullptr) {
        Animation(type, tag, 0, action, role, std::move(sequences), false, leaves);
        QUE_EXTENSION_RECORD& e = extensions_.back();
        e.commandPicture = String(places_.Path(picture).c_str());
        for (size_t i = 0; i < costs.size(); ++i) e.params[i] = costs[i];
        e.commandFlags = 1;  // the side mask is there
        e.value4 = side_mask;
        e.value2 = 0;
        e.value6 = 0;  // the button's place among the type's buttons
        return e;
    }

    Frames& frames() { return frames_; }
    SpritePlaces& places() { return places_; }
    const std::deque<QUE_TYPE_RECORD>& types() const { return types_; }
    bool Write(const GEN_CONTEXT& ctx, const char* file) const {
        kl::QueWriter writer;
        for (const QUE_TYPE_RECORD& r : types_) writer.AddType(r);
        for (const QUE_EXTENSION_RECORD& e : extensions_) writer.AddExtension(e);
        const std::vector<uint8_t> bytes = writer.Bytes();
        return WriteGeneratedFile(ctx, file, bytes.data(), bytes.size());
    }

private:
    SpritePlaces& places_;
    Frames frames_;
    std::deque<QUE_TYPE_RECORD> types_;  // records stay put while others are added
    std::deque<QUE_EXTENSION_RECORD> extensions_;  // records stay put while others are added
};

// A unit's pictures: standing, walking and striking per stored facing, falling once.
// `look` names the unit whose pictures it borrows (its own name when empty).
// `idle_rates` gives the idle animation one variant per speed pattern rate (0: the type's own).
QUE_TYPE_RECORD& AddUnit(ObjectFile& f, const RACE& race, const std::string& name, const char* tag, const STATS& s,
                         const std::string& producer, uint32_t flags2, const std::string& look = {},
                         const std::vector<int>& idle_rates = {0}) {
    const std::string& pictures = look.empty() ? name : look;
    QUE_TYPE_RECORD& r = f.Type(name, race.side, kKindUnit);
    r.flags[1] |= flags2;
    r.Set(1, kGroundMove);
    f.Stats(r, s);
    const std::string icon = f.places().Path(Cp("Значок "_cp) + pictures);
    r.SetText(21, String(icon.c_str()));
    r.SetText(22, String(icon.c_str()));
    if (!producer.empty()) r.SetText(27, String(producer.c_str()));
    f.FirstFrame(r, pictures + Cp(" стоит1"_cp));
    r.Set(43, 24);
    if (race.side == kSideKarvon) {
        // Both landing flags and the landing time in game seconds: Karvon units come in landings.
        r.Set(76, kLandingSeconds);
        // flags4 bits 6 and 7; the word is there once flags3 bit 31 (and flags2 bit 26) is.
        r.flags[1] |= 1u << 26;
        r.flags[2] |= 1u << 31;
        r.flags[3] |= (1u << 6) | (1u << 7);
    }

    Frames& fr = f.frames();
    const std::string set_tag = std::string(race.tag) + tag;
    const std::string stand = pictures + Cp(" стоит"_cp), walk = pictures + Cp(" идёт"_cp),
                      fall = pictures + Cp(" гибель"_cp);
    for (int d = 0; d < kActionSetCount; ++d) {
        for (int rate : idle_rates)
            f.Animation(name, set_tag, d, kActIdle, "Ожидание"_cp, {fr.Show(Numbered(stand, d + 1), 10)}, true).rate =
                rate;
        const std::vector<QUE_SEQUENCE> steps = {fr.Show(Numbered(walk, 2 * d + 1), 0),
                                                 fr.Show(Numbered(walk, 2 * d + 2), 0)};
        f.Animation(name, set_tag, d, kActMove, "Движение"_cp, steps, true);
    }
    // A passenger that dies gets out on its last frame, so that its dust lands on the map.
    f.Animation(name, set_tag, 0, kActDeath, "Смерть"_cp,
                {fr.Show(Numbered(fall, 1), 5), fr.Show(Numbered(fall, 2), 5),
                 Frames::Signal(fr.Show(Numbered(fall, 3), 5), kFrameLeaveCarrier)},
                false, "Пыль"_cp);
    return r;
}

// The swing of a striking unit in facing d: wind-up, then the frame that hits.
std::vector<QUE_SEQUENCE> Swing(Frames& fr, const std::string& name, int d, QUE_SEQUENCE (*hit)(QUE_SEQUENCE)) {
    const std::string strike = name + Cp(" бьёт"_cp);
    return {fr.Show(Numbered(strike, 2 * d + 1), 4), hit(fr.Show(Numbered(strike, 2 * d + 2), 4))};
}

void AddWorker(ObjectFile& f, const RACE& race) {
    AddUnit(f, race, race.worker, "wk", race.workerStats, race.store, 0, {},
            std::vector<int>(std::begin(kVariantRates), std::end(kVariantRates)));
    Frames& fr = f.frames();
    const std::string set_tag = std::string(race.tag) + "wk";
    // The construction tool: a stroke on the site, with the sound of the blow.
    const std::string blow = race.worker + Cp(" бьёт"_cp);
    for (int d = 0; d < kActionSetCount; ++d) {
        const std::vector<QUE_SEQUENCE> stroke = {
            fr.Show(Numbered(blow, 2 * d + 1), 6),
            Frames::Sound(Frames::Strike(fr.Show(Numbered(blow, 2 * d + 2), 6), kScanConstruction, 0, 1),
                          "build.wav")};
        f.Animation(race.worker, set_tag, d, kActBuild, "Воздействие"_cp, stroke, true);
    }
    const char* carry_roles[] = {"Перемещение(дерево)"_cp, "Перемещение(камень)"_cp, "Перемещение(минерал1)"_cp};
    const std::string strike = race.worker + Cp(" бьёт"_cp), walk = race.worker + Cp(" идёт"_cp);
    for (int k = 0; k < 3; ++k)
        for (int d = 0; d < kActionSetCount; ++d) {
            const std::vector<QUE_SEQUENCE> stroke = {
                fr.Show(Numbered(strike, 2 * d + 1), 6),
                Frames::Strike(fr.Show(Numbered(strike, 2 * d + 2), 6), kScanGatherWood + k, 0, 1)};
            f.Animation(race.worker, set_tag, d, kActGather + k, "Воздействие"_cp, stroke, true);
            const std::vector<QUE_SEQUENCE> steps = {fr.Show(Numbered(walk, 2 * d + 1), 0),
                                                     fr.Show(Numbered(walk, 2 * d + 2), 0)};
            f.Animation(race.worker, set_tag, d, kActCarry + k, carry_roles[k], steps, true);
        }
    // The delivery tool: one stroke at the store hands the whole load over.
    for (int d = 0; d < kActionSetCount; ++d) {
        const std::vector<QUE_SEQUENCE> stroke = {
            fr.Show(Numbered(strike, 2 * d + 1), 4),
            Frames::Strike(fr.Show(Numbered(strike, 2 * d + 2), 4), kScanDeliver, 0, 1)};
        f.Animation(race.worker, set_tag, d, kActDeliver, "Воздействие"_cp, stroke, true);
    }
}

// A soldier's fallen body can be raised (its corpse animation) and the soldier can be turned
// (its conversion animation): the spells of resurrection and conversion take only such types.
void AddSpellTargetAnimations(ObjectFile& f, const std::string& name, const std::string& tag) {
    Frames& fr = f.frames();
    const std::string fall = name + Cp(" гибель"_cp);
    f.Animation(name, tag, 0, kActCorpse, "Воскрешение(труп)"_cp, {fr.Show(Numbered(fall, 3), 10)}, false);
    f.Animation(name, tag, 0, kActConversion, "Превращение(враг)"_cp,
                {fr.Show(Numbered(fall, 1), 4), fr.Show(Numbered(fall, 2), 4)}, false);
}

void AddSoldiers(ObjectFile& f, const RACE& race) {
    Frames& fr = f.frames();
    AddUnit(f, race, race.melee, "ml", race.meleeStats, race.barracks, kAggressive);
    AddSpellTargetAnimations(f, race.melee, std::string(race.tag) + "ml");
    for (int d = 0; d < kActionSetCount; ++d)
        f.Animation(race.melee, std::string(race.tag) + "ml", d, kActImpact, "Воздействие"_cp,
                    Swing(fr, race.melee, d, [](QUE_SEQUENCE s) { return Frames::Strike(s, kScanAttack, 0, 1); }),
                    true);

    AddUnit(f, race, race.ranged, "rg", race.rangedStats, race.barracks, kAggressive);
    AddSpellTargetAnimations(f, race.ranged, std::string(race.tag) + "rg");
    const std::string strike = race.ranged + Cp(" бьёт"_cp);
    for (int d = 0; d < kActionSetCount; ++d) {
        const std::vector<QUE_SEQUENCE> shot = {
            fr.Show(Numbered(strike, 2 * d + 1), 5),
            Frames::Launch(fr.Show(Numbered(strike, 2 * d + 2), 5), race.projectile, 0, -12,
                           race.rangedStats.radius)};
        f.Animation(race.ranged, std::string(race.tag) + "rg", d, kActImpact, "Воздействие"_cp, shot, true);
    }
}

// A building shows its finished picture; it rises through its stages and leaves debris. With
// `restless` its idle frame lasts a random 9 to 17 ticks.
// `look` names the building whose pictures it borrows (its own name when empty).
QUE_TYPE_RECORD& AddBuilding(ObjectFile& f, const RACE& race, const std::string& name, const char* tag,
                             int cells, const STATS& s, const std::string& producer, bool restless = false,
                             const std::string& look = {}) {
    const std::string& pictures = look.empty() ? name : look;
    QUE_TYPE_RECORD& r = f.Type(name, race.side, kKindBuilding);
    r.Set(1, kGroundMove);
    f.Stats(r, s);
    const std::string icon = f.places().Path(Cp("Значок "_cp) + pictures);
    r.SetText(21, String(icon.c_str()));
    r.SetText(22, String(icon.c_str()));
    r.SetText(27, String(producer.c_str()));
    f.FirstFrame(r, Numbered(pictures, 3));
    r.Set(38, 3);
    r.Set(43, 32 * cells);
    Frames& fr = f.frames();
    const std::string set_tag = std::string(race.tag) + tag;
    QUE_SEQUENCE idle = fr.Show(Numbered(pictures, 3), 10);
    if (restless) idle = Frames::Wait(idle, 8, 16);
    f.Animation(name, set_tag, 0, kActIdle, "Ожидание"_cp, {idle}, true);
    f.Animation(name, set_tag, 0, kActCreation, "Создание"_cp,
                {fr.Show(Numbered(pictures, 1), 10), fr.Show(Numbered(pictures, 2), 10),
                 fr.Show(Numbered(pictures, 3), 10)},
                false);
    f.Animation(name, set_tag, 0, kActDeath, "Смерть"_cp, {fr.Show(Numbered(pictures, 1), 5)}, false, "Обломки"_cp);
    return r;
}

// The missile of a spell: it flies to the caster's target and strikes the spell's cell effect
// there, on the target or, for an area spell, on every cell out to the radius as well; it
// borrows the race's projectile pictures.
std::string SpellMissileName(const RACE& race, const SPELL& spell) {
    return race.caster + Cp(" - чары: "_cp) + spell.word;
}
void AddSpellMissile(ObjectFile& f, const RACE& race, const SPELL& spell) {
    const std::string name = SpellMissileName(race, spell);
    QUE_TYPE_RECORD& missile = f.Type(name, race.side, kKindProjectile);
    f.Stats(missile, race.projectileStats);
    missile.Set(2, kSpellReach);
    missile.Set(70, spell.kind == kVacuumKind ? 1 : 2);  // air targets only, or both levels
    Frames& fr = f.frames();
    const std::string set_tag = std::string(race.tag) + "sp";
    for (int d = 0; d < kActionSetCount; ++d)
        f.Animation(name, set_tag, d, kActFlight, "Полёт снаряда"_cp, {fr.Show(Numbered(race.projectile, d + 1), 0)},
                    true);
    const int power = spell.kind == kAutoStrikeKind ? kAutoStrikePercent : 0;
    // A ring of radius n strikes the cells up to n - 1 away and, but for resurrection (whose
    // corpses it gathers from the centre on), leaves the centre to the strike.
    QUE_SEQUENCE hit = fr.Show("", 1);
    if (spell.kind != kResurrectionKind) hit = Frames::Strike(hit, spell.kind, power, 1);
    if (spell.radius != 0) hit = Frames::Ring(hit, spell.kind, power, 0, 0, spell.radius + 1);
    f.Animation(name, set_tag, 0, kActImpact, "Воздействие"_cp, {hit}, false);
}

// The caster: one ability item for each of the seven costs (the magic one waits for the race's
// lore research: its text names the research, as an item names what it needs), two free transformations and
// a full-magic change. Each change makes a type of its own, which no building produces: a change
// target takes its maker as its producer. It casts all nine spells, by order and by itself: the
// items of resurrection and conversion cost magic, and one tool for each spell (its cell effect
// kind is its slot) launches the spell's missile at the target in every facing.
constexpr int kMagicAbility = 4;  // the item costing magic, among the cost items
constexpr int32_t kCasterMagicRate = 10;  // statistics passes for one point of magic
QUE_EXTENSION_RECORD& AddCaster(ObjectFile& f, const RACE& race) {
    STATS stats = race.rangedStats;
    stats.mineral2 = 10;
    QUE_TYPE_RECORD& r = AddUnit(f, race, race.caster, "cs", stats, race.barracks, kAutoCaster, race.ranged);
    r.Set(11, 100);  // magic maximum
    r.Set(8, 60);    // invisibility maximum
    r.Set(36, kCasterMagicRate);
    Frames& fr = f.frames();
    const std::string tag = std::string(race.tag) + "cs";
    const std::string strike = race.ranged + Cp(" бьёт"_cp), walk = race.ranged + Cp(" идёт"_cp);
    const std::string picture = Cp("Значок "_cp) + race.ranged;
    const int side_mask = 1 << (race.side - 1);
    auto cast = [&] { return std::vector<QUE_SEQUENCE>{fr.Show(Numbered(strike, 1), 4), fr.Show(Numbered(strike, 2), 4)}; };
    // The strike spell hits every cell out to 3 rings: 20 on the first ring, 15 on the second.
    auto ring = [&] {
        return std::vector<QUE_SEQUENCE>{fr.Show(Numbered(strike, 1), 4),
                                         Frames::Ring(fr.Show(Numbered(strike, 2), 4), kScanAttack, 20, -5, 0, 3)};
    };
    // wood, stone, mineral 1, mineral 2, magic, invisibility, population
    const struct {
        const char* role;
        std::array<int32_t, 7> costs;
    } items[] = {{"Отнимание(маг)"_cp, {20, 0, 0, 0, 0, 0, 0}},     {"Сумасшедствие(маг)"_cp, {0, 20, 0, 0, 0, 0, 0}},
                 {"Вакуум(маг)"_cp, {0, 0, 15, 0, 0, 0, 0}},        {"Удар(маг)"_cp, {0, 0, 0, 10, 0, 0, 0}},
                 {"Ночь(маг)"_cp, {0, 0, 0, 0, 30, 0, 0}},          {"Невидимость(маг)"_cp, {0, 0, 0, 0, 0, 20, 0}},
                 {"Минирование(маг)"_cp, {0, 0, 0, 0, 0, 0, 1}}};
    int action = kActAbility;
    QUE_EXTENSION_RECORD* magic = nullptr;
    for (const auto& item : items) {
        const bool strikes = std::string(item.role) == Cp("Удар(маг)"_cp);
        QUE_EXTENSION_RECORD& e =
            f.Ability(race.caster, tag, action, item.role, strikes ? ring() : cast(), picture, item.costs, side_mask);
        if (action++ - kActAbility == kMagicAbility) magic = &e;
    }
    magic->text = String(race.lore.c_str());
    const std::array<int32_t, 7> free{};
    const std::vector<QUE_SEQUENCE> change = {fr.Show(Numbered(walk, 1), 4), fr.Show(Numbered(walk, 2), 4)};
    const std::string fighter = race.caster + Cp("-воин"_cp), shooter = race.caster + Cp("-стрелок"_cp),
                      charged = race.caster + Cp(" в силе"_cp);
    f.Ability(race.caster, tag, action++, "Мутирование"_cp, change, picture, free, side_mask, fighter.c_str());
    f.Ability(race.caster, tag, action++, "Мутирование2"_cp, change, picture, free, side_mask, shooter.c_str());
    // No role gives command 6 a button: the change is there, the item is not.
    f.Animation(race.caster, tag, 0, action++, "Полная магия"_cp, change, false, charged.c_str());
    const struct {
        const char* role;
        std::array<int32_t, 7> costs;
    } raising[] = {{"Воскрешение(маг)"_cp, {0, 0, 0, 0, 25, 0, 0}}, {"Превращение(маг)"_cp, {0, 0, 0, 0, 40, 0, 0}}};
    for (const auto& item : raising) f.Ability(race.caster, tag, action++, item.role, cast(), picture, item.costs, side_mask);
    for (size_t k = 0; k < std::size(kSpells); ++k) {
        const SPELL& spell = kSpells[k];
        AddSpellMissile(f, race, spell);
        for (int d = 0; d < kActionSetCount; ++d) {
            const std::vector<QUE_SEQUENCE> launch = {
                fr.Show(Numbered(strike, 2 * d + 1), 4),
                Frames::Launch(fr.Show(Numbered(strike, 2 * d + 2), 4), SpellMissileName(race, spell), 0, -12, 0,
                               spell.kind)};
            f.Animation(race.caster, tag, d, kActSpellTool + static_cast<int>(k), "Воздействие"_cp, launch, false);
        }
    }
    // Free, so that the race tables (what can be bought) leave them out.
    auto unpriced = [](STATS s) {
        s.wood = s.stone = s.mineral1 = s.mineral2 = 0;
        return s;
    };
    AddUnit(f, race, fighter, "cw", unpriced(race.meleeStats), "", 0, race.melee);
    AddUnit(f, race, shooter, "cr", unpriced(race.rangedStats), "", 0, race.ranged);
    AddUnit(f, race, charged, "cm", unpriced(stats), "", 0, race.ranged).Set(11, 100);

    QUE_TYPE_RECORD& lore = f.Type(race.lore, race.side, kKindResearch);
    f.Stats(lore, {0, 0, 0, 0, 0, 80, 40, 40, 0, 40});
    const std::string icon = f.places().Path(Cp("Значок "_cp) + race.research);
    lore.SetText(21, String(icon.c_str()));
    lore.SetText(22, String(icon.c_str()));
    lore.SetText(27, String(race.store.c_str()));
    return *magic;
}

// The carrier: takes up to four passengers (a living passenger counts 2) of the race's worker,
// soldier and slinger or archer; it borrows the worker's pictures.
void AddTransport(ObjectFile& f, const RACE& race) {
    STATS stats = race.workerStats;
    stats.attack = 0;
    QUE_TYPE_RECORD& r = AddUnit(f, race, race.transport, "tr", stats, race.store, 0, race.worker);
    r.Set(37, 8);
    r.Set(45, 0);
    r.unitNames = {String(race.worker.c_str()), String(race.melee.c_str()), String(race.ranged.c_str())};
    Frames& fr = f.frames();
    const std::string walk = race.worker + Cp(" идёт"_cp);
    f.Animation(race.transport, std::string(race.tag) + "tr", 0, kActUnload, "Высадка"_cp,
                {fr.Show(Numbered(walk, 1), 4), Frames::Signal(fr.Show(Numbered(walk, 2), 4), kFrameRelease)}, false);
}

// A flyer (movement class 8) cruising at its height above the ground; it borrows the ranged
// unit's pictures.
constexpr int kFlyingMove = 3;        // row 1 value 3: movement class 8
constexpr int kCruiseHeight = 48;     // row 64
void AddFlyer(ObjectFile& f, const RACE& race, const std::string& name) {
    STATS stats = race.rangedStats;
    stats.attack = 0;
    QUE_TYPE_RECORD& r = AddUnit(f, race, name, "fl", stats, race.barracks, 0, race.ranged);
    r.Set(1, kFlyingMove);
    r.Set(64, kCruiseHeight);
}

// The magic item of the race's caster, which names the lore research.
QUE_EXTENSION_RECORD& AddRace(ObjectFile& f, const RACE& race) {
    Frames& fr = f.frames();
    // Rows 1 and 2 bring flag bits 0 and 1: off the map, and the player's main object.
    QUE_TYPE_RECORD& hq = f.Type(race.headquarters, race.side, kKindBuilding);
    hq.Set(1, kGroundMove);
    hq.Set(2, 0);
    hq.Set(50, static_cast<int32_t>(kOffMapObject));

    QUE_TYPE_RECORD& store = AddBuilding(f, race, race.store, "st", 3, race.storeStats, race.worker, true);
    store.flags[1] |= kStoreBits;
    AddWorker(f, race);
    QUE_TYPE_RECORD& house = AddBuilding(f, race, race.house, "hs", 2, race.houseStats, race.worker);
    house.Set(41, 1);  // built before anything else: it joins the priority buildings
    // A dwelling: its population grows by one every growth interval (in statistics passes) up to
    // its housing value.
    house.Set(17, kHousingValue);
    house.Set(18, kGrowthInterval);
    AddBuilding(f, race, race.barracks, "br", 3, race.barracksStats, race.worker);
    // The converter turns the owner's wood and stone into mineral 1; it looks like the barracks.
    AddBuilding(f, race, race.converter, "cv", 3, race.converterStats, race.worker, false, race.barracks).flags[1] |=
        kConverter;
    AddSoldiers(f, race);

    QUE_TYPE_RECORD& tower = AddBuilding(f, race, race.tower, "tw", 2, race.towerStats, race.worker);
    tower.flags[1] |= kAggressive;
    tower.SetText(39, String(race.research.c_str()));
    f.Animation(race.tower, std::string(race.tag) + "tw", 0, kActImpact, "Воздействие"_cp,
                {Frames::Launch(fr.Show(Numbered(race.tower, 3), 8), race.projectile, 0, -40)}, true);

    QUE_TYPE_RECORD& research = f.Type(race.research, race.side, kKindResearch);
    f.Stats(research, race.researchStats);
    f.Icons(research);
    research.SetText(27, String(race.store.c_str()));

    QUE_TYPE_RECORD& missile = f.Type(race.projectile, race.side, kKindProjectile);
    f.Stats(missile, race.projectileStats);
    missile.Set(70, 0);  // ground targets: the first weapon list
    const std::string set_tag = std::string(race.tag) + "pj";
    for (int d = 0; d < kActionSetCount; ++d)
        f.Animation(race.projectile, set_tag, d, kActFlight, "Полёт снаряда"_cp,
                    {fr.Show(Numbered(race.projectile, d + 1), 0)}, true);
    f.Animation(race.projectile, set_tag, 0, kActImpact, "Воздействие"_cp,
                {Frames::Strike(fr.Show("", 1), kScanAttack, 0, 1)}, false);

    QUE_EXTENSION_RECORD& magic = AddCaster(f, race);
    AddTransport(f, race);
    if (race.side == kSideKarvon) AddFlyer(f, race, Cp("Летун"_cp));
    return magic;
}

}  // namespace

bool GenerateObjectTypes(const GEN_CONTEXT& ctx) {
    SpritePlaces places;
    const RACE races[] = {Karvon(), Rovivadi()};
    std::deque<ObjectFile> race_files;
    for (const RACE& race : races) AddRace(race_files.emplace_back(places), race);

    ObjectFile nature(places);
    Frames& fr = nature.frames();
    const std::string start = Cp("Точка старта"_cp);
    QUE_TYPE_RECORD& point = nature.Type(start, kSideNeutral, kKindBuilding);
    point.Set(1, kGroundMove);
    point.Set(50, static_cast<int32_t>(kOffMapObject));
    nature.FirstFrame(point, start);
    nature.Animation(start, "Nsp", 0, kActIdle, "Ожидание"_cp, {fr.Show(start, 10)}, true);

    // The neutral object every game makes off the map before the map's own: an active building
    // (so it lands in the unit pool) with flag bit 0 (row 1), never placed on the cells.
    QUE_TYPE_RECORD& eye = nature.Type(Cp("Всевидящее око"_cp), kSideNeutral, kKindBuilding);
    eye.Set(1, 0);
    eye.SetText(21, String(places.Path(start).c_str()));
    eye.SetText(22, String(places.Path(start).c_str()));

    struct RESOURCE {
        const char* name;
        const char* sprite;
        int amount;
    };
    const RESOURCE resources[] = {{"Дерево"_cp, "3_Дерево_Земля4"_cp, 100},
                                  {"Камни"_cp, "1_Камни2"_cp, 400},
                                  {"Минералы"_cp, "4_Алмазы2"_cp, 600}};
    for (const RESOURCE& res : resources) {
        QUE_TYPE_RECORD& r = nature.Type(res.name, kSideNeutral, kKindResource);
        r.Set(3, res.amount);
        nature.FirstFrame(r, res.sprite);
        nature.Animation(res.name, "Nrs", 0, kActIdle, "Ожидание"_cp, {fr.Show(res.sprite, 10)}, true);
    }

    const std::string flame = Cp("Огонь"_cp);
    const char* const fires[] = {"Огонь для деревьев"_cp, "Огонь для Karvon"_cp};
    for (const char* fire : fires) {
        nature.Type(fire, kSideNeutral, kKindEffect);
        std::vector<QUE_SEQUENCE> flames;
        for (int i = 1; i <= 4; ++i) flames.push_back(fr.Show(Numbered(flame, i), 3));
        nature.Animation(fire, "Nfr", 0, kActFire, "Огонь разрушения"_cp, flames, true);
    }
    const char* const remnants[] = {"Пыль"_cp, "Обломки"_cp};
    for (const char* remains : remnants) {
        nature.Type(remains, kSideNeutral, kKindEffect);
        std::vector<QUE_SEQUENCE> stages;
        for (int i = 1; i <= 4; ++i) stages.push_back(fr.Show(Numbered(remains, i), 6));
        nature.Animation(remains, "Nrm", 0, kActCreation, "Создание"_cp, stages, false);
    }
    // What the spells make of their targets, for the caster's owner: the raised dead and the
    // converted. Neither is built by anyone; they borrow the soldiers' pictures.
    const struct {
        const char* name;
        const char* tag;
        const char* look;
        STATS stats;
    } raised[] = {{"Skelet", "sk", "Мечник"_cp, {70, 8, 5, 45, 5, 0, 0, 0, 0, 0}},
                  {"Kiki", "kk", "Страж"_cp, {40, 0, 0, 60, 6, 0, 0, 0, 0, 0}}};
    RACE neutral = Karvon();
    neutral.side = kSideNeutral;
    neutral.tag = "N";
    for (const auto& r : raised) AddUnit(nature, neutral, r.name, r.tag, r.stats, "", 0, r.look);
    // The marks the spells leave over (or under) their targets; each plays once and is gone.
    const struct {
        const char* name;
        const char* pictures;
    } marks[] = {{"MagicHealth", "Огонь"_cp},     {"EffectTake", "Пыль"_cp},      {"EffectBerserker", "Огонь"_cp},
                 {"EffectVacuum", "Обломки"_cp}, {"MagicInvisible", "Пыль"_cp}};
    for (const auto& m : marks) {
        nature.Type(m.name, kSideNeutral, kKindEffect);
        std::vector<QUE_SEQUENCE> stages;
        for (int i = 1; i <= 4; ++i) stages.push_back(fr.Show(Numbered(m.pictures, i), 4));
        nature.Animation(m.name, "Nsm", 0, kActCreation, "Создание"_cp, stages, false);
    }

    for (size_t i = 0; i < race_files.size(); ++i)
        if (!race_files[i].Write(ctx, races[i].file)) return false;
    if (!nature.Write(ctx, "Object/nature.que")) return false;

    for (const std::string& name : places.Missing())
        std::fprintf(stderr, "gen_data: object types name a sprite the manifest lacks: %s\n",
                     kl::Cp1251ToUtf8(name).c_str());
    return places.Missing().empty();
}
