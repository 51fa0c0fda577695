/*
 * Computes and changes the numbers behind named triggers, saves and loads them, and builds each
 * mission's table of pointers to them. Counting triggers read the current TriggerGame, take their
 * players from one process-wide list and leave the matching pool indexes in one process-wide
 * selection; a caller therefore fills the list, asks for the value, and reads the selection before
 * the next count. A table begins with the shared fixed triggers, goes on with entries of the
 * mission's own arrays, and ends with heap-allocated user-object triggers. BuildTriggerTable has
 * to run before AddUserObjectTrigger, because it sets the boundary where those last entries begin.
 */
#include "data/trigger.h"

#include <memory>
#include <string>
#include <vector>

#include "data/game_mission.h"
#include "data/mission.h"
#include "data/object_type.h"
#include "data/tag_writer.h"
#include "engine/base/error_sink.h"
#include "engine/text/language_texts.h"

namespace {

// Clamps a count to 0..capacity before it bounds an array loop: with capacity 50, -3 gives 0 and
// 63 gives 50.
int32_t Held(int32_t count, int32_t capacity) { return count < 0 ? 0 : (count > capacity ? capacity : count); }

// Law values may be anything: sums and differences wrap rather than overflow.
int32_t Plus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) + static_cast<uint32_t>(b)); }
// The subtraction is done unsigned, where wrapping is defined: -2147483648 minus 1 gives
// 2147483647.
int32_t Minus(int32_t a, int32_t b) { return static_cast<int32_t>(static_cast<uint32_t>(a) - static_cast<uint32_t>(b)); }

// A text that cannot be written is replaced by an empty one, so the fields after it still follow a
// string, as the matching Read expects. The false result only tells the caller that the text was
// lost.
bool PutString(kl::ByteWriter& out, const String& s) {
    if (WriteString(out, s)) return true;
    WriteString(out, String());
    return false;
}
bool PutText(kl::ByteWriter& out, const CMagicString& s) { return PutString(out, String(s.view())); }
// Goes through a String because that is the stored form; when the read fails, s keeps its former
// text.
void ReadText(kl::ByteReader& in, CMagicString& s) {
    String text;
    if (text.Read(in)) s = CMagicString(text.view());
}

void Report(const std::string& line) { kl::ReportErrorLine(line.c_str()); }

bool ValidPlayer(int player) { return player >= 0 && player < kTriggerPlayers; }

TriggerGame& EmptyGame() {
    static TriggerGame game;
    return game;
}
// Not owned: whoever sets a game must keep it alive until another one, or null, is set.
TriggerGame* current_game = nullptr;

LAW_SELECTION law_selection;
TRIGGER_PLAYER_LIST player_list;

std::function<CMagicString(const char*)> caption_lookup;

// Room for every object the pool holds once per listed player.
void PrepareSelection(int64_t pool, int32_t players) {
    // Multiplied in 64 bits so that a large pool times the player count cannot overflow. For
    // example, 500 objects and 2 listed players need room for 1000 indexes, since TriggerObject
    // may select an object once per listed entry.
    const int64_t room = pool * (players > 0 ? players : 1);
    if (static_cast<int64_t>(law_selection.objects.size()) < room)
        law_selection.objects.resize(static_cast<size_t>(room));
    // Only the count is reset. The vector never shrinks, so indexes from earlier counts remain
    // beyond count and must not be read.
    law_selection.count = 0;
}

void Select(int32_t object) {
    if (law_selection.count < static_cast<int32_t>(law_selection.objects.size()))
        law_selection.objects[static_cast<size_t>(law_selection.count++)] = object;
}

// The operand's location and its world index; no location means everywhere.
struct PLACE {
    MISSION_LOCATION* location = nullptr;
    int32_t world = -1;
};
// Resolved once per value operation, so the loops over the pool don't have to look up the location
// for each object.
PLACE FindPlace(TriggerGame& game, LAW_OPERAND& operand) {
    PLACE place;
    place.location = game.GetOperandLocation(operand);
    if (place.location) place.world = GetLocationWorld(*place.location);
    return place;
}

// Worlds are compared first, so the game is asked about the area only for objects in the
// location's own world.
bool InPlace(TriggerGame& game, const PLACE& place, int32_t index, const TRIGGER_OBJECT& object) {
    if (!place.location) return true;
    return object.world == place.world && game.IsInsideLocation(index, *place.location);
}

int32_t ListedPlayers() { return Held(player_list.count, kTriggerPlayerListCapacity); }

}  // namespace

// ---- the live game ----

int32_t TriggerGame::GetStock(int, TriggerStock) const { return 0; }
void TriggerGame::SetStock(int, TriggerStock, int32_t) {}
int32_t TriggerGame::GetResearchState(int, int32_t) const { return 0; }
int32_t TriggerGame::ObjectCount() const { return 0; }
bool TriggerGame::GetObject(int32_t, TRIGGER_OBJECT&) const { return false; }
bool TriggerGame::GetPicture(int32_t, TRIGGER_OBJECT& object) const { return object.hasPicture; }
const OBJECT_TYPE* TriggerGame::GetType(int32_t) const { return nullptr; }
bool TriggerGame::IsInsideLocation(int32_t, const MISSION_LOCATION&) const { return false; }
MISSION_LOCATION* TriggerGame::GetOperandLocation(LAW_OPERAND&) { return nullptr; }
int32_t TriggerGame::FindWorldIndex(const String&) const { return -1; }
String TriggerGame::GetSpriteName(int32_t) const { return String(); }

// Starts from a blank entry so that nothing remains from the object that held the slot before.
// GetObject's result is stored in used after the call, so it overrides anything GetObject itself
// put there. A free slot or an unknown type leaves inTeam false.
void TriggerGame::DescribeObject(int32_t index, TRIGGER_OBJECT& out) const {
    out = TRIGGER_OBJECT();
    out.used = GetObject(index, out);
    const OBJECT_TYPE* type = out.used ? GetType(out.type) : nullptr;
    out.inTeam = type != nullptr && IsSelectableType(*type) && (type->kind == 3 || type->kind == 4);
}

const std::vector<int32_t>* TriggerGame::SlotsOfType(int32_t) { return nullptr; }

// The result refers to the member vector, which each call refills; a caller that is still walking
// it must not cause another call.
const std::vector<TRIGGER_OBJECT>& TriggerGame::Objects() {
    const int32_t count = ObjectCount();
    objects_.resize(static_cast<size_t>(count > 0 ? count : 0));
    // A name view lasts only until the next call, so the name fields of this list are not for
    // reading. TriggerObjectUser asks GetObject directly when it needs a name.
    for (size_t i = 0; i < objects_.size(); ++i) DescribeObject(static_cast<int32_t>(i), objects_[i]);
    return objects_;
}

void SetTriggerGame(TriggerGame* game) { current_game = game; }
TriggerGame& GetTriggerGame() { return current_game ? *current_game : EmptyGame(); }

LAW_SELECTION& GetLawSelection() { return law_selection; }
TRIGGER_PLAYER_LIST& GetTriggerPlayerList() { return player_list; }

// Replaces the whole list, so a count of 0 or less leaves it empty. Duplicates are kept, and they
// matter to TriggerObject, which counts per entry.
void SetTriggerPlayerList(const int32_t* players, int count) {
    player_list.count = 0;
    for (int i = 0; i < count && player_list.count < kTriggerPlayerListCapacity; ++i)
        player_list.players[player_list.count++] = players[i];
}

// ---- numbers of their own ----

int32_t TriggerOwnNumber::GetValue(LAW_OPERAND&) { return value; }
void TriggerOwnNumber::SetValue(int32_t v, LAW_OPERAND&) { value = v; }
void TriggerOwnNumber::AddValue(int32_t v, LAW_OPERAND&) { value = Plus(value, v); }
void TriggerOwnNumber::SubtractValue(int32_t v, LAW_OPERAND&) { value = Minus(value, v); }
bool TriggerOwnNumber::Write(kl::ByteWriter& out) const {
    out.I32(value);
    return true;
}
// The value is replaced only after a successful read, so failing input leaves the trigger as it
// was.
bool TriggerOwnNumber::Read(kl::ByteReader& in) {
    const int32_t v = in.I32();
    if (!in.ok()) return false;
    value = v;
    return true;
}

bool TriggerTimer::Write(kl::ByteWriter& out) const {
    out.I32(value);
    out.U8(shown);
    return true;
}
// Both fields are read before the check, so a number is never taken over without its shown flag.
bool TriggerTimer::Read(kl::ByteReader& in) {
    const int32_t v = in.I32();
    const uint8_t s = in.U8();
    if (!in.ok()) return false;
    value = v;
    shown = s;
    return true;
}

// ---- stocks ----

// A player outside 0 to 7 has no stock: 0, and changes are ignored.
int32_t TriggerResource::GetValue(LAW_OPERAND& operand) {
    return ValidPlayer(operand.player) ? GetTriggerGame().GetStock(operand.player, Stock()) : 0;
}
void TriggerResource::SetValue(int32_t v, LAW_OPERAND& operand) {
    if (ValidPlayer(operand.player)) GetTriggerGame().SetStock(operand.player, Stock(), v);
}
// Reads the stock, adds with wrapping and stores it again through SetValue; Stock() of the
// concrete class decides which stock is meant.
void TriggerResource::AddValue(int32_t v, LAW_OPERAND& operand) {
    if (ValidPlayer(operand.player)) SetValue(Plus(GetValue(operand), v), operand);
}
void TriggerResource::SubtractValue(int32_t v, LAW_OPERAND& operand) {
    if (ValidPlayer(operand.player)) SetValue(Minus(GetValue(operand), v), operand);
}
bool TriggerResource::Write(kl::ByteWriter& out) const {
    out.I32(word);
    return true;
}
bool TriggerResource::Read(kl::ByteReader& in) {
    const int32_t v = in.I32();
    if (!in.ok()) return false;
    word = v;
    return true;
}

// ---- the team and the object triggers ----

int32_t TriggerPlayer::GetValue(LAW_OPERAND& operand) {
    TriggerGame& game = GetTriggerGame();
    const PLACE place = FindPlace(game, operand);
    const int32_t listed = ListedPlayers();
    const std::vector<TRIGGER_OBJECT>& objects = game.Objects();
    // Done before the loop because it empties the selection, and the selection's count is also the
    // result.
    PrepareSelection(static_cast<int64_t>(objects.size()), listed);
    for (int32_t i = 0; i < static_cast<int32_t>(objects.size()); ++i) {
        const TRIGGER_OBJECT& object = objects[static_cast<size_t>(i)];
        if (!object.used) continue;
        for (int32_t p = 0; p < listed; ++p) {
            if (object.owner != player_list.players[p]) continue;
            // Being dead or outside the team does not depend on the player, so the remaining list
            // entries need no look.
            if (object.dying || !object.inTeam) break;
            if (InPlace(game, place, i, object)) {
                Select(i);
                // One match is enough: with player 2 listed twice, an object of player 2 still
                // counts once here, whereas TriggerObject counts it twice.
                break;
            }
        }
    }
    // The list is used up by the count. A second GetValue without a new SetTriggerPlayerList finds
    // no players and gives 0.
    player_list.count = 0;
    return law_selection.count;
}
bool TriggerPlayer::Write(kl::ByteWriter& out) const {
    out.I32(word);
    return PutString(out, text);
}
// Fields are overwritten as they are read, so after a false result the trigger may hold part of
// the input.
bool TriggerPlayer::Read(kl::ByteReader& in) {
    word = in.I32();
    text.Read(in);
    return in.ok();
}

// Takes its player from the operand, not from the player list, and leaves both the list and the
// selection untouched.
int32_t TriggerResearch::GetValue(LAW_OPERAND& operand) {
    if (!ValidPlayer(operand.player)) return 0;
    return GetTriggerGame().GetResearchState(operand.player, typeIndex) == 2 ? 1 : 0;
}
// Writes the type index alone; the word and text inherited from TriggerPlayer are not part of this
// form. TriggerObject inherits it as well.
bool TriggerResearch::Write(kl::ByteWriter& out) const {
    out.I32(typeIndex);
    return true;
}
bool TriggerResearch::Read(kl::ByteReader& in) {
    const int32_t v = in.I32();
    if (!in.ok()) return false;
    typeIndex = v;
    return true;
}

int32_t TriggerObject::GetValue(LAW_OPERAND& operand) {
    TriggerGame& game = GetTriggerGame();
    const PLACE place = FindPlace(game, operand);
    const int32_t listed = ListedPlayers();
    const std::vector<TRIGGER_OBJECT>& objects = game.Objects();
    PrepareSelection(static_cast<int64_t>(objects.size()), listed);
    auto consider = [&](int32_t i) {
        const TRIGGER_OBJECT& object = objects[static_cast<size_t>(i)];
        // An object counts only when its construction has reached the maximum: 40 of 100 hit
        // points built is not complete, whatever damage it may have taken.
        if (!object.used || object.type != typeIndex || object.fullHitPoints != object.maxHitPoints || object.dying)
            return;
        // Every listed entry that owns it counts it, so a player listed twice counts it twice.
        for (int32_t p = 0; p < listed; ++p)
            if (object.owner == player_list.players[p] && InPlace(game, place, i, object)) Select(i);
    };
    // A list from the game only shortens the walk. Each index is still checked against the pool
    // size and passes the same tests as in the full walk, so a stale entry of another type is not
    // counted.
    if (const std::vector<int32_t>* slots = game.SlotsOfType(typeIndex)) {
        for (int32_t i : *slots)
            if (i >= 0 && i < static_cast<int32_t>(objects.size())) consider(i);
    } else {
        for (int32_t i = 0; i < static_cast<int32_t>(objects.size()); ++i) consider(i);
    }
    player_list.count = 0;
    return law_selection.count;
}

// ---- named map objects ----

int32_t TriggerObjectUser::GetValue(LAW_OPERAND& operand) {
    TriggerGame& game = GetTriggerGame();
    // Room for one object is enough here, and the call empties the selection before the early
    // returns, so a result of 0 leaves nothing selected.
    PrepareSelection(1, 1);
    TRIGGER_OBJECT object;
    if (objectIndex < 0 || objectIndex >= game.ObjectCount()) {
        ReportLawProblem("Law: trigger \"" + std::string(name.view()) + "\" names object " +
                         std::to_string(objectIndex) + ", which the session does not have");
        return 0;
    }
    if (!game.GetObject(objectIndex, object)) return 0;
    // A slot reused by another object no longer bears the name.
    if (object.dying || object.name != operand.triggerName.view()) return 0;
    const PLACE place = FindPlace(game, operand);
    if (place.location) {
        const MISSION_LOCATION& l = *place.location;
        // The picture is fetched only after the worlds match, and before the rectangle below is
        // used, because GetObject may have left it unfilled.
        if (object.world != place.world || !game.GetPicture(objectIndex, object)) return 0;
        // Here the picture only has to overlap the location's rectangle; the counting triggers ask
        // IsInsideLocation instead.
        if (!RectsOverlap(object.x0, object.y0, object.x1, object.y1, l.x0, l.y0, l.x1, l.y1)) return 0;
    }
    if (law_selection.objects.empty()) law_selection.objects.resize(1);
    law_selection.objects[0] = objectIndex;
    law_selection.count = 1;
    return 1;
}

bool TriggerObjectUser::Write(kl::ByteWriter& out) const {
    bool whole = PutText(out, name);
    // The write stands to the left of && so that it runs even when an earlier text failed. The
    // other way round, the field would be skipped and all later ones would shift for the reader.
    whole = PutText(out, caption) && whole;
    out.I32(icon);
    whole = PutString(out, GetTriggerGame().GetSpriteName(icon)) && whole;
    out.I32(colour);
    out.I32(worldNumber);
    whole = PutString(out, locationText) && whole;
    out.I32(objectIndex);
    return whole;
}

// Must read the fields in exactly the order Write puts them. The sprite name is read only to get
// past it, and a false result may leave some fields already changed.
bool TriggerObjectUser::Read(kl::ByteReader& in) {
    ReadText(in, name);
    ReadText(in, caption);
    icon = in.I32();
    String sprite_name;
    sprite_name.Read(in);
    colour = in.I32();
    worldNumber = in.I32();
    locationText.Read(in);
    objectIndex = in.I32();
    return in.ok();
}

TRIGGER_EXPORT TagWriterExport() {
    TRIGGER_EXPORT out;
    out.setName = [](const String& name) { SetTagName(name); };
    out.addAttribute = [](const String& name, const String& value) { return AddTagAttribute(name, value); };
    out.write = [] { return WriteTag(); };
    return out;
}

// Steps that are not set are skipped, so an export may supply just some of them. The order
// matters: name first, then the attribute, then the write.
void TriggerObjectUser::ExportLocation(const TRIGGER_EXPORT& out) const {
    if (out.setName) out.setName(String(name.view()));
    if (out.addAttribute) out.addAttribute(String("location"), locationText);
    if (out.write) out.write();
}

// ---- the fixed triggers ----

namespace {

// The order is shared with FixedTriggerIndex and with the pointer table in FIXED_TRIGGERS; a row
// moved here alone would give triggers the wrong name, caption and icon.
constexpr FIXED_TRIGGER_INFO kFixedInfo[kFixedTriggerCount] = {
    {"System Timer", "TTimers", "Trigger Timer"},
    {"User Timer", "TTimers", "Trigger Timer"},
    {"User Timer back", "TTimers", "Trigger Timer"},
    {"User Timer2 back", "TTimers", "Trigger Timer"},
    {"User1", "TUser's triggers", "Trigger User"},
    {"User2", "TUser's triggers", "Trigger User"},
    {"User3", "TUser's triggers", "Trigger User"},
    {"User4", "TUser's triggers", "Trigger User"},
    {"User5", "TUser's triggers", "Trigger User"},
    {"Minerals", "TResources", "Trigger Mineral"},
    {"Stones", "TResources", "Trigger Stone"},
    {"Wood", "TResources", "Trigger Tree"},
    {"Energy", "TResources", "Trigger Energy"},
    {"Team", "TTeam", "Trigger Player"},
};

struct FIXED_TRIGGERS {
    TriggerSystemTime systemTimer;
    TriggerUserTime userTimer, userTimerBack, userTimer2Back;
    TriggerUser users[5];
    TriggerMineral minerals;
    TriggerStone stones;
    TriggerTree wood;
    TriggerEnergy energy;
    TriggerPlayer team;
    Trigger* table[kFixedTriggerCount];

    // Names are set on construction, so the fixed triggers can be found by name even before
    // SetupFixedTriggers has run.
    FIXED_TRIGGERS()
        : table{&systemTimer, &userTimer, &userTimerBack, &userTimer2Back, &users[0], &users[1], &users[2],
                &users[3],    &users[4],  &minerals,      &stones,         &wood,     &energy,   &team} {
        for (int i = 0; i < kFixedTriggerCount; ++i) table[i]->SetName(kFixedInfo[i].name);
    }
};

// Built on first use, so it does not depend on the initialization order of other globals. All
// missions point to this one set and therefore share its values.
FIXED_TRIGGERS& Fixed() {
    static FIXED_TRIGGERS fixed;
    return fixed;
}

}  // namespace

// An index outside the table is clamped to the nearest row (-1 gives row 0, 20 gives row 13),
// unlike GetFixedTrigger, which answers null.
const FIXED_TRIGGER_INFO& GetFixedTriggerInfo(int index) {
    return kFixedInfo[index < 0 ? 0 : (index >= kFixedTriggerCount ? kFixedTriggerCount - 1 : index)];
}

Trigger* GetFixedTrigger(int index) {
    return index >= 0 && index < kFixedTriggerCount ? Fixed().table[index] : nullptr;
}

// Either function may be null; the captions or the icons then stay as they are.
void SetupFixedTriggers(const std::function<CMagicString(const char*)>& caption,
                        const std::function<int32_t(const char*)>& icon) {
    for (int i = 0; i < kFixedTriggerCount; ++i) {
        Trigger* t = Fixed().table[i];
        t->SetName(kFixedInfo[i].name);
        if (caption) t->SetCaption(caption(kFixedInfo[i].captionLabel));
        if (icon) t->icon = icon(kFixedInfo[i].iconSprite);
    }
}

void SetTriggerCaptionLookup(std::function<CMagicString(const char*)> lookup) { caption_lookup = std::move(lookup); }

CMagicString GetTriggerCaption(const char* label) {
    if (caption_lookup) return caption_lookup(label);
    return CMagicString(GetLanguageTexts()->GetText(label));
}

void TickTimers() {
    FIXED_TRIGGERS& f = Fixed();
    f.systemTimer.value = Plus(f.systemTimer.value, 1);
    f.userTimer.value = Plus(f.userTimer.value, 1);
    // The test makes 0 the resting value: a timer set to 3 reaches 0 after three calls and stays
    // there.
    if (f.userTimerBack.value != 0) f.userTimerBack.value = Minus(f.userTimerBack.value, 1);
    if (f.userTimer2Back.value != 0) f.userTimer2Back.value = Minus(f.userTimer2Back.value, 1);
}

// ---- the mission's table ----

namespace {

template <class T>
void FillArray(TRIGGER_ARRAY<T>& array, const EditData& table, const OBJECT_TYPE_LIST& types, const char* label,
               const Mission& mission) {
    const int32_t entries = table.Used();
    // A table of 63 entries fills 50 triggers, and the 13 left over are only reported below.
    // Entries past count keep whatever an earlier build put there.
    array.count = Held(entries, kTriggerArrayCapacity);
    const CMagicString caption = array.count > 0 ? GetTriggerCaption(label) : CMagicString();
    for (int32_t i = 0; i < array.count; ++i) {
        T& t = array.entries[i];
        const OBJECT_TABLE_ENTRY& e = table.entries[i];
        t.icon = e.picture;
        t.typeIndex = e.typeIndex;
        // An entry with an unknown type still takes its place, with an empty name, so that trigger
        // i keeps matching table entry i.
        const bool known = e.typeIndex >= 0 && e.typeIndex < types.typeCount;
        t.SetName(known ? CMagicString(types.types[static_cast<size_t>(e.typeIndex)].name.view()) : CMagicString());
        t.SetCaption(caption);
    }
    if (entries > kTriggerArrayCapacity)
        Report("Mission \"" + std::string(mission.name.view()) + "\": " + std::to_string(entries) + " " + label +
               " exceed the " + std::to_string(kTriggerArrayCapacity) + " triggers of their kind; the rest have none");
}

template <class T>
void AppendArray(Mission& mission, TRIGGER_ARRAY<T>& array, int32_t& dropped) {
    for (int32_t i = 0; i < array.count; ++i) {
        if (mission.triggerCount >= kTriggerTableCapacity) {
            // Goes on counting instead of stopping, so the report gives the full number left out.
            ++dropped;
            continue;
        }
        // The table only borrows these pointers: the entries live inside the mission's array and
        // must never be deleted through the table.
        mission.triggers[mission.triggerCount++] = &array.entries[i];
    }
}

bool SameName(const Trigger* t, std::string_view name) { return t && t->name.view() == name; }

// Fills the gap with the last entry, so the order changes and an index held for that last entry is
// no longer right. Only heap-allocated entries may come here, which callers ensure with
// IsUserObjectEntry. When index is the last entry, it is simply cleared.
void RemoveEntry(Mission& mission, int index) {
    delete mission.triggers[index];
    const int last = mission.triggerCount - 1;
    mission.triggers[index] = mission.triggers[last];
    mission.triggers[last] = nullptr;
    --mission.triggerCount;
}

// Both tests count: the boundary keeps out the fixed and per-type triggers, which were not
// allocated singly, and the cast confirms the class before a static_cast or delete relies on it.
bool IsUserObjectEntry(const Mission& mission, int index) {
    return index >= mission.firstUserTrigger && index < mission.triggerCount &&
           dynamic_cast<const TriggerObjectUser*>(mission.triggers[index]) != nullptr;
}

}  // namespace

void Mission::BuildTriggerTable() {
    // Has to come before the table is cleared below, since the table holds the pointers through
    // which those heap objects are freed.
    DeleteUserObjectTriggers();
    const OBJECT_TYPE_LIST& types = Types();
    FillArray(karvonResearchTriggers, karvonResearches, types, "Karvon's researches", *this);
    FillArray(karvonUnitTriggers, karvonUnits, types, "Karvon's units", *this);
    FillArray(karvonBuildingTriggers, karvonBuildings, types, "Karvon's buildings", *this);
    FillArray(rovivadiResearchTriggers, rovivadiResearches, types, "Rovivadi's researches", *this);
    FillArray(rovivadiUnitTriggers, rovivadiUnits, types, "Rovivadi's units", *this);
    FillArray(rovivadiBuildingTriggers, rovivadiBuildings, types, "Rovivadi's buildings", *this);

    for (Trigger*& t : triggers) t = nullptr;
    triggerCount = 0;
    // Placed first and in order, so the FixedTriggerIndex constants are also indexes into every
    // mission's table.
    for (int i = 0; i < kFixedTriggerCount; ++i) triggers[triggerCount++] = GetFixedTrigger(i);
    LAW_OPERAND none;
    // The fixed triggers are shared, so values from the previous mission would carry over. The
    // range 0 to 8 covers the timers and user variables; going on to 9 would set a resource
    // trigger instead.
    for (int i = kTriggerSystemTimer; i <= kTriggerUser1 + 4; ++i) triggers[i]->SetValue(0, none);

    int32_t dropped = 0;
    // The order decides what is lost when space runs out. Six full arrays give 14 + 300 = 314
    // entries for 300 places, so the last 14 Rovivadi researches would be dropped.
    AppendArray(*this, karvonUnitTriggers, dropped);
    AppendArray(*this, karvonBuildingTriggers, dropped);
    AppendArray(*this, karvonResearchTriggers, dropped);
    AppendArray(*this, rovivadiUnitTriggers, dropped);
    AppendArray(*this, rovivadiBuildingTriggers, dropped);
    AppendArray(*this, rovivadiResearchTriggers, dropped);
    if (dropped > 0)
        Report("Mission \"" + std::string(name.view()) + "\": trigger table is full; " + std::to_string(dropped) +
               " type triggers are left out");
    // Everything appended from here on is a user-object trigger that may be deleted singly.
    firstUserTrigger = triggerCount;
}

// Where names repeat, the lowest index wins; after a build, a fixed trigger thus comes before a
// per-type one, and that before a map object. Null entries never match.
int FindTriggerByName(const Mission& mission, std::string_view name) {
    const int32_t used = Held(mission.triggerCount, kTriggerTableCapacity);
    for (int32_t i = 0; i < used; ++i)
        if (SameName(mission.triggers[i], name)) return i;
    return -1;
}

bool AddUserObjectTrigger(Mission& mission, const String& name, int32_t icon, int32_t world_number,
                          int32_t object_index, bool keep_existing) {
    // Only user-object entries are candidates: any other trigger of the same name is of another
    // class and has no object fields to take.
    TriggerObjectUser* found = nullptr;
    const int32_t used = Held(mission.triggerCount, kTriggerTableCapacity);
    for (int32_t i = 0; i < used && !found; ++i)
        if (SameName(mission.triggers[i], name.view()) && IsUserObjectEntry(mission, i))
            found = static_cast<TriggerObjectUser*>(mission.triggers[i]);
    // False here means the existing trigger was left alone, while the false below means the table
    // was full.
    if (found && keep_existing) return false;
    if (!found) {
        if (mission.triggerCount >= kTriggerTableCapacity) {
            Report("Map object \"" + std::string(name.view()) + "\": trigger table is full; it gets no trigger");
            return false;
        }
        found = new TriggerObjectUser;
        // From here the table owns the new trigger; RemoveEntry is what later deletes it.
        mission.triggers[mission.triggerCount++] = found;
    }
    found->SetName(CMagicString(name.view()));
    found->SetCaption(GetTriggerCaption("TUser's objects"));
    found->icon = icon;
    found->worldNumber = world_number;
    found->objectIndex = object_index;
    return true;
}

// Answers false and changes nothing for a fixed or per-type trigger or an index outside the table.
bool DeleteUserObjectTrigger(Mission& mission, int index) {
    if (!IsUserObjectEntry(mission, index)) return false;
    RemoveEntry(mission, index);
    return true;
}

void RemoveWorldObjectTriggers(Mission& mission, int32_t world_number) {
    for (int i = 0; i < mission.triggerCount;) {
        // After a removal, i stays put because the former last entry now stands there and has yet
        // to be tested; advancing would skip it.
        if (mission.triggers[i] && mission.triggers[i]->worldNumber == world_number && IsUserObjectEntry(mission, i)) {
            RemoveEntry(mission, i);
        } else {
            ++i;
        }
    }
}
