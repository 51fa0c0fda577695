#pragma once
// Triggers: the named game variables that laws compare and change. Each mission has a table of
// them: fourteen fixed triggers shared by every mission, one per type of its race tables, and
// one per named map object. Triggers that read the live game do so through TriggerGame, which
// the session fills; by default it answers an empty game.
#include <cstdint>
#include <functional>
#include <string_view>
#include <vector>

#include "data/law.h"
#include "engine/base/byte_io.h"
#include "engine/text/magic_string.h"
#include "engine/text/string.h"

class Mission;
struct MISSION_LOCATION;
struct OBJECT_TYPE;

constexpr int kTriggerTableCapacity = 300;
constexpr int kTriggerArrayCapacity = 50;
constexpr int kFixedTriggerCount = 14;
constexpr int kTriggerPlayers = 8;
// A player set names at most the eight players, but a list may name one twice.
constexpr int kTriggerPlayerListCapacity = 16;

enum FixedTriggerIndex : int {
    kTriggerSystemTimer = 0,
    kTriggerUserTimer = 1,
    kTriggerUserTimerBack = 2,
    kTriggerUserTimer2Back = 3,
    kTriggerUser1 = 4,  // to kTriggerUser1 + 4 for "User5"
    kTriggerMinerals = 9,
    kTriggerStones = 10,
    kTriggerWood = 11,
    kTriggerEnergy = 12,
    kTriggerTeam = 13,
};

// The kind bits by which law operands accept triggers.
enum TriggerKindBits : int32_t {
    kTriggerKindChangeable = 2,
    kTriggerKindResource = 8,
    kTriggerKindObject = 16,
    kTriggerKindTeam = 64,
    kTriggerKindTimer = 128,
};

enum TriggerStock : int { kStockMinerals = 0, kStockStones = 1, kStockWood = 2, kStockEnergy = 3 };

constexpr int32_t kTriggerDefaultColour = 0x30F030;
constexpr int32_t kTriggerTypeColour = 0xFFFFFF;

// What a trigger reads of one object of the first object pool.
struct TRIGGER_OBJECT {
    bool used = false;  // a live object holds the slot (set by Objects)
    bool inTeam = false;  // a selectable unit or building, which "Team" counts (set by Objects)
    bool dying = false;
    // The picture rectangle (drawing position and sprite size), as RectsOverlap compares; a
    // game may leave it to GetPicture.
    bool hasPicture = false;
    int32_t owner = -1;
    int32_t type = -1;
    int32_t fullHitPoints = 0;  // what its construction has reached
    int32_t maxHitPoints = 0;
    int32_t world = -1;  // index in the running mission's world list
    int32_t x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    std::string_view name;  // its map-object name; valid until the next call
};

// The live game as triggers see it. Players are 0 to 7; every answer has an empty default.
class TriggerGame {
public:
    virtual ~TriggerGame() = default;
    virtual int32_t GetStock(int player, TriggerStock stock) const;
    virtual void SetStock(int player, TriggerStock stock, int32_t value);
    // 2 means done.
    virtual int32_t GetResearchState(int player, int32_t type) const;
    // Slots of the first object pool; GetObject is false for a free slot.
    virtual int32_t ObjectCount() const;
    virtual bool GetObject(int32_t index, TRIGGER_OBJECT& out) const;
    // Fills the picture of an object GetObject answered, for the few tests that need it; false
    // when it has none. By default the picture GetObject gave.
    virtual bool GetPicture(int32_t index, TRIGGER_OBJECT& object) const;
    virtual const OBJECT_TYPE* GetType(int32_t type) const;
    virtual bool IsInsideLocation(int32_t object, const MISSION_LOCATION& location) const;
    // The operand's location in the running mission, none for "Everywhere" (the law code).
    virtual MISSION_LOCATION* GetOperandLocation(LAW_OPERAND& operand);
    // The index of the first world of that name in the running mission's list, -1 for none.
    virtual int32_t FindWorldIndex(const String& world_name) const;
    // The name of a sprite, for the saved form of user-object triggers.
    virtual String GetSpriteName(int32_t sprite) const;

    // Every slot of the first pool as "Team" and the object triggers walk it. By default asked
    // afresh of ObjectCount, GetObject and GetType on every call.
    virtual const std::vector<TRIGGER_OBJECT>& Objects();
    // The slots of Objects that hold the type, in pool order, for the object triggers; none
    // (the default) when the game keeps no such list, and they look at every slot.
    virtual const std::vector<int32_t>* SlotsOfType(int32_t type);
    // The law tick brackets its second with these, and says after each action that the objects
    // may have changed; in between nothing else changes them, so a game may answer Objects (and
    // the location tests) from what it found before.
    virtual void BeginLawSecond() {}
    virtual void ObjectsChanged() {}
    virtual void EndLawSecond() {}

protected:
    // Fills one entry of Objects: GetObject, then "Team"'s test of the type.
    void DescribeObject(int32_t index, TRIGGER_OBJECT& out) const;
    std::vector<TRIGGER_OBJECT> objects_;
};

// Null puts the empty game back.
void SetTriggerGame(TriggerGame* game);
TriggerGame& GetTriggerGame();

// The objects the last value operation of "Team", an object or a user-object trigger selected
// (pool indexes), for the law actions that act on them. Sized for the pool times the player
// list, so one trigger's whole count fits.
struct LAW_SELECTION {
    std::vector<int32_t> objects;
    int32_t count = 0;
};
LAW_SELECTION& GetLawSelection();

// The players a value operation considers; "Team" and the object triggers use it all at once
// and set the count to 0.
struct TRIGGER_PLAYER_LIST {
    int32_t players[kTriggerPlayerListCapacity] = {};
    int32_t count = 0;
};
TRIGGER_PLAYER_LIST& GetTriggerPlayerList();
// Entries beyond the capacity are dropped.
void SetTriggerPlayerList(const int32_t* players, int count);

// The editor's text export of a user-object trigger: the tag writer's three steps.
struct TRIGGER_EXPORT {
    std::function<void(const String& name)> setName;
    std::function<bool(const String& name, const String& value)> addAttribute;
    std::function<bool()> write;
};
// The export through the process-wide tag writer (its file and depth set by the caller).
TRIGGER_EXPORT TagWriterExport();

class Trigger {
public:
    CMagicString name;  // the name laws refer to
    CMagicString caption;  // the editor's group text
    int32_t icon = -1;  // sprite index
    int32_t colour = kTriggerDefaultColour;  // 0x00BBGGRR
    int32_t worldNumber = -1;  // only user-object triggers belong to a world

    Trigger() = default;
    Trigger(const Trigger&) = delete;
    Trigger& operator=(const Trigger&) = delete;
    virtual ~Trigger() = default;

    void SetName(const CMagicString& text) { name = text; }
    void SetCaption(const CMagicString& text) { caption = text; }

    virtual bool IsListed() const { return true; }
    virtual bool IsSelectable() const { return true; }
    virtual bool HasPlayer() const { return false; }
    virtual bool HasLocation() const { return false; }
    virtual bool IsChangeable() const { return false; }
    virtual int32_t GetKind() const { return -1; }
    virtual int32_t GetValue(LAW_OPERAND& operand) {
        (void)operand;
        return -1;
    }
    virtual void SetValue(int32_t value, LAW_OPERAND& operand) { (void)value, (void)operand; }
    virtual void AddValue(int32_t value, LAW_OPERAND& operand) { (void)value, (void)operand; }
    virtual void SubtractValue(int32_t value, LAW_OPERAND& operand) { (void)value, (void)operand; }
    virtual void SetShown(bool shown) { (void)shown; }
    virtual bool IsShown() const { return false; }
    // The saved form; false when a text did not fit (an empty one stands in its place).
    virtual bool Write(kl::ByteWriter& out) const {
        (void)out;
        return true;
    }
    // False when the input fails.
    virtual bool Read(kl::ByteReader& in) { return in.ok(); }
    virtual void ExportLocation(const TRIGGER_EXPORT& out) const { (void)out; }
};

// A number of its own: the timers and the user variables.
class TriggerOwnNumber : public Trigger {
public:
    int32_t value = 0;
    int32_t GetValue(LAW_OPERAND& operand) override;
    void SetValue(int32_t v, LAW_OPERAND& operand) override;
    void AddValue(int32_t v, LAW_OPERAND& operand) override;
    void SubtractValue(int32_t v, LAW_OPERAND& operand) override;
    bool Write(kl::ByteWriter& out) const override;
    bool Read(kl::ByteReader& in) override;
};

// A timer: its number and whether the game shows it.
class TriggerTimer : public TriggerOwnNumber {
public:
    uint8_t shown = 0;
    void SetShown(bool on) override { shown = on ? 1 : 0; }
    bool IsShown() const override { return shown != 0; }
    bool Write(kl::ByteWriter& out) const override;
    bool Read(kl::ByteReader& in) override;
};

class TriggerSystemTime : public TriggerTimer {
public:
    bool IsChangeable() const override { return false; }
    int32_t GetKind() const override { return kTriggerKindTimer; }
};

class TriggerUserTime : public TriggerTimer {
public:
    bool IsChangeable() const override { return true; }
    int32_t GetKind() const override { return kTriggerKindTimer | kTriggerKindChangeable; }
};

class TriggerUser : public TriggerOwnNumber {
public:
    bool IsChangeable() const override { return true; }
    int32_t GetKind() const override { return kTriggerKindChangeable; }
};

// One stock of the operand's player.
class TriggerResource : public Trigger {
public:
    int32_t word = 0;  // saved and loaded, nothing else
    bool HasPlayer() const override { return true; }
    bool IsChangeable() const override { return true; }
    int32_t GetKind() const override { return kTriggerKindResource | kTriggerKindChangeable; }
    int32_t GetValue(LAW_OPERAND& operand) override;
    void SetValue(int32_t v, LAW_OPERAND& operand) override;
    void AddValue(int32_t v, LAW_OPERAND& operand) override;
    void SubtractValue(int32_t v, LAW_OPERAND& operand) override;
    bool Write(kl::ByteWriter& out) const override;
    bool Read(kl::ByteReader& in) override;
    virtual TriggerStock Stock() const = 0;
};
class TriggerMineral : public TriggerResource {
public:
    TriggerStock Stock() const override { return kStockMinerals; }
};
class TriggerStone : public TriggerResource {
public:
    TriggerStock Stock() const override { return kStockStones; }
};
class TriggerTree : public TriggerResource {
public:
    TriggerStock Stock() const override { return kStockWood; }
};
class TriggerEnergy : public TriggerResource {
public:
    TriggerStock Stock() const override { return kStockEnergy; }
};

// "Team": the units and buildings of the player list, inside the operand's location.
class TriggerPlayer : public Trigger {
public:
    int32_t word = 0;  // saved and loaded, nothing else
    String text;
    bool HasPlayer() const override { return true; }
    bool HasLocation() const override { return true; }
    int32_t GetKind() const override { return kTriggerKindTeam; }
    int32_t GetValue(LAW_OPERAND& operand) override;
    bool Write(kl::ByteWriter& out) const override;
    bool Read(kl::ByteReader& in) override;
};

// 1 when the operand's player has done the research of its type.
class TriggerResearch : public TriggerPlayer {
public:
    int32_t typeIndex = -1;
    TriggerResearch() { colour = kTriggerTypeColour; }
    bool IsListed() const override { return false; }
    bool IsSelectable() const override { return false; }
    bool HasLocation() const override { return false; }
    int32_t GetKind() const override { return kTriggerKindObject; }
    int32_t GetValue(LAW_OPERAND& operand) override;
    bool Write(kl::ByteWriter& out) const override;
    bool Read(kl::ByteReader& in) override;
};

// The complete objects of its type that the player list owns inside the operand's location.
class TriggerObject : public TriggerResearch {
public:
    bool HasLocation() const override { return true; }
    int32_t GetValue(LAW_OPERAND& operand) override;
};

// A named map object: 1 while it lives (inside the operand's location).
class TriggerObjectUser : public Trigger {
public:
    String locationText;  // for the text export only
    int32_t objectIndex = -1;  // in the first object pool
    TriggerObjectUser() { colour = kTriggerTypeColour; }
    bool IsSelectable() const override { return false; }
    bool HasLocation() const override { return true; }
    int32_t GetKind() const override { return kTriggerKindObject; }
    int32_t GetValue(LAW_OPERAND& operand) override;
    // Name, caption, icon, the icon's sprite name, colour, world number, location text, object.
    bool Write(kl::ByteWriter& out) const override;
    // The stored icon index is kept; its sprite name is read and ignored.
    bool Read(kl::ByteReader& in) override;
    void ExportLocation(const TRIGGER_EXPORT& out) const override;
};
constexpr size_t kMinUserObjectTriggerBytes = 5 * 2 + 3 * 4;

// One of a mission's six per-type trigger arrays.
template <class T>
struct TRIGGER_ARRAY {
    int32_t count = 0;
    T entries[kTriggerArrayCapacity];
};

// The fourteen fixed triggers, in table order; they live for the whole run.
struct FIXED_TRIGGER_INFO {
    const char* name;
    const char* captionLabel;
    const char* iconSprite;
};
const FIXED_TRIGGER_INFO& GetFixedTriggerInfo(int index);
Trigger* GetFixedTrigger(int index);
// Start-up: captions from their labels and icons from their sprite names.
void SetupFixedTriggers(const std::function<CMagicString(const char* label)>& caption,
                        const std::function<int32_t(const char* sprite)>& icon);

// Captions of the per-type and user-object triggers come from the language texts; a test or
// a tool may put another lookup in (null puts the language texts back).
void SetTriggerCaptionLookup(std::function<CMagicString(const char* label)> lookup);
CMagicString GetTriggerCaption(const char* label);

// Once a game second: "System Timer" and "User Timer" count up, the two back timers count down
// while not 0.
void TickTimers();

// The index of the first table entry bearing exactly the name, -1 when none.
int FindTriggerByName(const Mission& mission, std::string_view name);
// Gives a named map object its trigger. Only a user-object trigger of that name is taken over
// (unless keep_existing, which leaves it and answers false); otherwise a new one is appended,
// even when a trigger of another class bears the name. A full table refuses it with a line.
bool AddUserObjectTrigger(Mission& mission, const String& name, int32_t icon, int32_t world_number,
                          int32_t object_index, bool keep_existing);
// Deletes the user-object trigger at the table index; the last entry takes its place.
bool DeleteUserObjectTrigger(Mission& mission, int index);
// Deletes every entry of the world number; the last entry takes each one's place.
void RemoveWorldObjectTriggers(Mission& mission, int32_t world_number);
