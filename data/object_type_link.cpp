/*
 * Turns the names in a freshly read type list into indexes and derives from them what the game
 * works with: side and kind runs, producers, weapon lists, roles, AI classes and attack slots.
 * LoadGameObjectTypes reads the files, has LinkObjectTypes run the Linker over the list, then runs
 * the cost passes. The Linker's passes work in place on the same list and links, each building on
 * fields that earlier ones filled, so their order is part of the logic. The remaining functions
 * resolve name lists, replace command buttons and match sprite archives with their earlier places.
 */
#include "data/object_type_link.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <utility>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/handler_tables.h"
#include "data/object_costs.h"
#include "data/object_type_reader.h"
#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/sprite/sprite_manager.h"

namespace {

// Command codes of the standard buttons.
constexpr int kCommandMove = 2;
constexpr int kCommandAttack = 4;
constexpr int kCommandFullMagic = 6;
constexpr int kCommandPatrol = 18;
constexpr int kCommandHold = 21;
constexpr int kCommandStop = 39;

constexpr int kKindResearch = 1;
constexpr int kKindMissile = 2;
// Kinds are gathered in number order, so units and buildings become neighbours; Count relies on
// this to describe both with one range.
constexpr int kKindUnit = 3;
constexpr int kKindBuilding = 4;

constexpr int kAnimationSpawn = 3;

void Report(const String& line) { kl::ReportErrorLine(line.c_str()); }

int16_t Find(const OBJECT_TYPE_LIST& list, const String& name) {
    // Without this test an empty name would match a type that has no name itself.
    if (name.IsEmpty()) return -1;
    return static_cast<int16_t>(FindObjectType(list, name.view()));
}

// A name a type gives for another type: one line when the database has none of that name.
int16_t FindNamed(const OBJECT_TYPE_LIST& list, const String& name, const String& owner) {
    const int16_t found = Find(list, name);
    // An empty name means that the type names nothing, so it gives -1 without a line.
    if (found < 0 && !name.IsEmpty()) Report(String("Unknown object type \"") + name + String("\" named by ") + owner);
    return found;
}

bool HasMove(const OBJECT_TYPE& t) { return t.actionSlots[kSlotMove] >= 0; }
// Decides between the two weapon lists in WeaponLists: these classes go to the second, the others
// to the first.
bool IsAirClass(int move_class) { return move_class == 8 || move_class == 10; }
// Record numbers count from 1 and the array from 0: record 10 is effects[9]. A record number of 0
// would read before the array.
bool Has(const OBJECT_TYPE& t, int record) { return t.effects[record - 1] != nullptr; }

void AddDistinct(std::vector<int16_t>& list, int index) {
    // Callers pass lookup results straight in, so -1 has to be ignored here.
    if (index < 0) return;
    if (std::find(list.begin(), list.end(), index) == list.end()) list.push_back(static_cast<int16_t>(index));
}

// Walks the sets in order, then the actions, then each action's animations. The callback may
// change the animation; returning false ends the whole walk, not just the current action.
template <class F>
void ForEachAnimation(OBJECT_TYPE& t, F&& f) {
    for (auto& set : t.actionSets) {
        if (!set) continue;
        for (int action = 0; action < kActionsPerSet; ++action) {
            for (ACTION_ANIMATION& a : (*set)[static_cast<size_t>(action)].animations) {
                if (!f(action, a)) return;
            }
        }
    }
}

// The last type of the chain through becomesType; a loop ends where it closes.
int ChainEnd(const OBJECT_TYPE_LIST& list, int index) {
    // A chain without repeats has fewer links than there are types, so this bound is enough for it
    // and also stops a loop. With 4 becoming 7 and 7 becoming 9, index 4 gives 9.
    for (int steps = 0; steps < list.typeCount; ++steps) {
        const int next = list.types[static_cast<size_t>(index)].becomesType;
        if (next < 0 || next >= list.typeCount) break;
        index = next;
    }
    return index;
}

// Serves one Run: the list and links are borrowed and keep the results, while origin_ and
// lastDefence_ carry values from one pass to a later one.
class Linker {
public:
    Linker(OBJECT_TYPE_LIST& list, OBJECT_TYPE_LINKS& links, SoundManager& sounds)
        : list_(list), links_(links), sounds_(sounds) {}

    // Regroup moves types, so it comes before any pass that stores an index. SpawnAnimations sets
    // becomesType and the side buildings that LinkNames and SpecialSlots follow. SpawnRecords
    // supplies the weapon types that WeaponLists sorts, and Roles needs those lists as well as the
    // playable marks.
    void Run() {
        // The passes index the vector directly up to typeCount, so the count may not exceed what
        // is allocated.
        list_.typeCount = std::clamp<int32_t>(list_.typeCount, 0, static_cast<int32_t>(list_.types.size()));
        // The reader's name index points at places that regrouping changes.
        list_.readerNames.clear();
        list_.readerIndexed = 0;
        CountSidesAndKinds();
        Regroup();
        Count();
        SpawnAnimations();
        for (int i = 0; i < list_.typeCount; ++i) {
            LinkNames(i);
            SpecialSlots(i);
        }
        SpawnRecords();
        WeaponLists();
        for (int i = 0; i < list_.typeCount; ++i) Roles(i);
        AiClasses();
        ChoiceLists();
        SequenceSounds();
        AttackSlots();
        WellKnown();
        RaceTypes();
        DropHandlersWithoutEntry();
    }

private:
    // Unchecked access for indexes known to be in range; list_.Type is used where an index may be
    // -1.
    OBJECT_TYPE& T(int i) { return list_.types[static_cast<size_t>(i)]; }

    void CountSidesAndKinds() {
        int sides = 0, kinds = 0;
        for (int i = 0; i < list_.typeCount; ++i) {
            // Counts are the highest number plus one, so unused numbers still get an entry: types
            // on sides 0 and 3 alone give four sides, two of them empty.
            sides = std::max(sides, T(i).side + 1);
            kinds = std::max(kinds, T(i).kind + 1);
        }
        list_.sideCount = sides;
        list_.kindCount = kinds;
        list_.sides.assign(static_cast<size_t>(sides), SIDE_TYPE_RANGE{});
        for (SIDE_TYPE_RANGE& s : list_.sides) s.kinds.assign(static_cast<size_t>(kinds), {});
        // The link tables are emptied because later passes append to them.
        links_.roles.sides.assign(static_cast<size_t>(sides), {});
        links_.races.assign(static_cast<size_t>(sides), {});
        for (PRODUCTION_CHOICE_LIST& c : links_.choices) c = {};
        for (auto& f : links_.fireLists) f.clear();
        links_.known = {};
        links_.healerBuilding = -1;
    }

    // Moves every type whose key matches to the next place of the run by exchange; the order
    // of a group follows the exchanges, which tables and saved games rely on.
    template <class Key>
    int Gather(int from, int to, int value, Key key) {
        // With keys A1, B2, C0 and value 0, C trades places with A and the run becomes C, B, A.
        // The unmatched types change their order too, so a stable partition would number the types
        // differently.
        int next = from;
        for (int i = from; i < to; ++i) {
            if (key(T(i)) != value) continue;
            if (i != next) {
                std::swap(T(i), T(next));
                // origin_ goes through the same exchanges, or it would no longer tell which file
                // place a type came from.
                std::swap(origin_[static_cast<size_t>(i)], origin_[static_cast<size_t>(next)]);
            }
            ++next;
        }
        return next;
    }

    // Gathers by side over the whole list, then by kind inside each side, which leaves every side
    // and every kind within it as one unbroken run.
    void Regroup() {
        origin_.resize(static_cast<size_t>(list_.typeCount));
        for (int i = 0; i < list_.typeCount; ++i) origin_[static_cast<size_t>(i)] = i;
        int next = 0;
        std::vector<int> starts;
        for (int s = 0; s < list_.sideCount; ++s) {
            starts.push_back(next);
            next = Gather(next, list_.typeCount, s, [](const OBJECT_TYPE& t) { return t.side; });
        }
        // The extra entry gives the last side an end, so side s spans starts[s] up to, but not
        // including, starts[s + 1].
        starts.push_back(next);
        for (int s = 0; s < list_.sideCount; ++s) {
            int from = starts[static_cast<size_t>(s)];
            const int to = starts[static_cast<size_t>(s) + 1];
            // Each kind starts where the previous one ended, so the runs lie in ascending kind
            // order.
            for (int k = 0; k < list_.kindCount; ++k)
                from = Gather(from, to, k, [](const OBJECT_TYPE& t) { return t.kind; });
            list_.sides[static_cast<size_t>(s)].first = starts[static_cast<size_t>(s)];
        }
        // Records made while reading name types by their place in the file.
        std::vector<int> place(origin_.size());
        // Inverts origin_: if it is {2, 0, 1}, file type 2 now stands at index 0 and place becomes
        // {1, 2, 0}.
        for (size_t i = 0; i < origin_.size(); ++i) place[static_cast<size_t>(origin_[i])] = static_cast<int>(i);
        for (SPAWN_RECORD& r : list_.spawnRecords) {
            // An owner outside the list becomes -1; SpawnRecords then still fills the pool word
            // but touches no effect entry.
            if (r.owner >= 0 && r.owner < list_.typeCount) r.owner = place[static_cast<size_t>(r.owner)];
            else r.owner = -1;
        }
    }

    void Count() {
        for (int i = 0; i < list_.typeCount; ++i) {
            SIDE_TYPE_RANGE& s = list_.sides[T(i).side];
            SIDE_TYPE_RANGE::KIND_RUN& k = s.kinds[T(i).kind];
            // Indexes rise and each kind is one run after Regroup, so the first type met is where
            // the run begins.
            if (k.count == 0) k.first = i;
            ++k.count;
            ++s.count;
        }
        for (size_t si = 0; si < list_.sides.size(); ++si) {
            SIDE_TYPE_RANGE& s = list_.sides[si];
            // A kind number above the highest one in use has no entry in kinds, so it is answered
            // with an empty run.
            auto run = [&](int kind) { return kind < list_.kindCount ? s.kinds[static_cast<size_t>(kind)] : SIDE_TYPE_RANGE::KIND_RUN{}; };
            const auto missiles = run(kKindMissile), units = run(kKindUnit), buildings = run(kKindBuilding);
            if (missiles.count > 0) {
                // These ranges are relative to the side's first type, with the end excluded: a
                // side starting at 40 with three missiles from 45 gets 5 to 8.
                s.missilesFrom = missiles.first - s.first;
                s.missilesTo = s.missilesFrom + missiles.count;
            }
            // The combined range starts at the units, or at the buildings when the side has no
            // units.
            const int first = units.count > 0 ? units.first : buildings.first;
            if (units.count + buildings.count > 0) {
                s.unitsFrom = first - s.first;
                s.unitsTo = s.unitsFrom + units.count + buildings.count;
            }
        }
    }

    // What a player of the race starts with: the main object off the map, the first building
    // at the start location (a store when the race has one) and the units around it (its
    // workers when it has gatherers).
    void RaceTypes() {
        for (size_t si = 0; si < list_.sides.size(); ++si) {
            const SIDE_TYPE_RANGE& s = list_.sides[si];
            RACE_TYPES& race = links_.races[si];
            race.mainObject = s.mainBuilding;
            race.firstBuilding = race.firstUnit = -1;
            int any_building = -1, any_unit = -1;
            for (int i = s.first; i < s.first + s.count; ++i) {
                const OBJECT_TYPE& t = T(i);
                if (!t.active) continue;
                if (t.kind == kKindBuilding) {
                    if (any_building < 0) any_building = i;
                    // A building with any of the specialBits is preferred even when a plain one
                    // comes earlier; any_building is kept as the fallback.
                    if (race.firstBuilding < 0 && t.specialBits) race.firstBuilding = i;
                } else if (t.kind == kKindUnit && any_unit < 0) {
                    any_unit = i;
                }
            }
            if (race.firstBuilding < 0) race.firstBuilding = any_building;
            // The gatherer list is filled by Roles and holds list indexes, not side-relative ones,
            // so its front can be used directly as a type. With neither gatherers nor active
            // units, firstUnit stays -1.
            const std::vector<int16_t>& gatherers = links_.roles.sides[si][kRoleWoodGatherers];
            race.firstUnit = gatherers.empty() ? any_unit : gatherers.front();
        }
    }

    // This slot list must match the one in SpecialSlots. An action named here and not there would
    // lose its spawn text without ever being resolved.
    bool IsSpecialAction(const OBJECT_TYPE& t, int action) const {
        for (int slot : {kSlotMutation, kSlotMutation2, kSlotFullMagic, kSlotDeath, kSlotCorpseRaising, kSlotEnemyConversion})
            if (t.actionSlots[slot] == action) return true;
        return false;
    }

    void SpawnAnimations() {
        for (int i = 0; i < list_.typeCount; ++i) {
            OBJECT_TYPE& t = T(i);
            SIDE_TYPE_RANGE& s = list_.sides[t.side];
            // When several types of a side carry the bit, the one with the highest index stands.
            // Both buildings are needed before LinkNames starts.
            if (t.sideRoles & 1) s.mainBuilding = i;
            if (t.sideRoles & 2) s.secondBuilding = i;
            t.hasSpawnAnimation = 0;
            if (!t.active) t.playable = 0;
            ForEachAnimation(t, [&](int action, ACTION_ANIMATION& a) {
                if (a.animationKind != kAnimationSpawn) return true;
                // Set for any spawn animation, before it is known whether its name resolves.
                t.hasSpawnAnimation = 1;
                // Spawns of the special actions do not say what the type turns into by itself;
                // SpecialSlots links them later.
                if (!t.active || IsSpecialAction(t, action)) return true;
                const int16_t found = Find(list_, a.kindText);
                if (found < 0) {
                    // The text is no type name, so the animation stops being a spawn. The text
                    // itself stays, because SpecialSlots tries it as a sprite name.
                    a.animationKind = 0;
                    return true;
                }
                a.kindValue = static_cast<uint16_t>(found);
                // The first ordinary spawn that resolves decides what the type becomes, and the
                // walk ends there. Such a passing stage is not playable itself.
                t.becomesType = found;
                t.playable = 0;
                return false;
            });
        }
    }

    // Appends to the producers, where RecordProducer replaces them with one. Full magic uses it,
    // so several types can stand as makers of the same result.
    void AddProducer(OBJECT_TYPE& end, int producer) {
        if (end.producerCount >= kMaxProducers) {
            Report(String("Too many producers, dropped for: ") + end.name);
            return;
        }
        end.producers[end.producerCount++] = static_cast<int16_t>(producer);
    }

    // The chain end of the produced type notes who makes it.
    void RecordProducer(int produced, int producer, int mode, int place) {
        // If a building makes A and A becomes B, the notes go to B: producedBy is the building and
        // producedIndex is A, the start of the chain.
        OBJECT_TYPE& end = T(ChainEnd(list_, produced));
        // The main object is not entered as a producer. A type that it alone makes keeps a
        // producerCount of 0, and WeaponLists then makes it unplayable unless hasC8Link is set.
        if (!(T(producer).sideRoles & 1)) {
            end.producerCount = 1;
            end.producers[0] = static_cast<int16_t>(producer);
        }
        end.productionMode = static_cast<uint8_t>(mode);
        end.producedBy = static_cast<int16_t>(producer);
        end.producedIndex = static_cast<int16_t>(produced);
        if (T(produced).linkC8Type >= 0) end.hasC8Link = 1;
        end.productionListPlace = static_cast<int16_t>(place);
    }

    // The place is kept twice, in the producer's list and on the produced type. A type appended to
    // two lists remembers the place in the later one.
    int AppendProduced(int producer, int produced) {
        OBJECT_TYPE& p = T(producer);
        const int place = static_cast<int>(p.producedList.size());
        p.producedList.emplace_back(static_cast<int16_t>(produced), static_cast<int16_t>(place));
        T(produced).productionPlace = static_cast<int16_t>(place);
        return place;
    }

    // Marks a research that something other than a research depends on; one research naming
    // another does not count.
    void MarkEnabling(const OBJECT_TYPE& t, int named) {
        if (named >= 0 && t.kind != kKindResearch && T(named).kind == kKindResearch) T(named).enablingResearch = 1;
    }

    // Resolves one type's names and also writes to the types it names. References stay valid
    // throughout, because the vector is not resized.
    void LinkNames(int i) {
        OBJECT_TYPE& t = T(i);
        if (t.kind == kKindResearch && (t.optA13 || (t.sideRoles & 2) || t.optC27.base || t.maxInvisibility.base))
            t.enablingResearch = 1;
        t.requiredType = FindNamed(list_, t.textB8, t.name);
        MarkEnabling(t, t.requiredType);
        t.linkB20Type = FindNamed(list_, t.textB20, t.name);
        t.linkB21Type = FindNamed(list_, t.textB21, t.name);
        // If several types name the same one, the back link keeps the last of them.
        if (t.linkB21Type >= 0) T(t.linkB21Type).linkB21Back = static_cast<int16_t>(i);
        t.linkC7Type = FindNamed(list_, t.textC7, t.name);
        AddDistinct(links_.fireLists[0], t.linkC7Type);
        t.linkC8Type = FindNamed(list_, t.textC8, t.name);
        t.unitNames.indexes.clear();
        // Unknown names leave a -1 in their place, so the indexes stay in step with the order of
        // the names.
        for (const String& name : t.unitNames.names) t.unitNames.indexes.push_back(FindNamed(list_, name, t.name));
        // NAME_LIST counts its names while there are some, so they must go for Count to answer
        // from the indexes.
        t.unitNames.names.clear();
        for (NAME_LIST& sounds : t.soundLists) ResolveSoundNames(sounds, sounds_);

        t.producerType = FindNamed(list_, t.textA24, t.name);
        // A type that names itself as its producer gets no production entry.
        if (t.producerType >= 0 && t.producerType != i) {
            const int place = AppendProduced(t.producerType, i);
            RecordProducer(i, t.producerType, 1, place);
        }
        if (t.flags3 & (1u << 13)) {
            const SIDE_TYPE_RANGE& s = list_.sides[t.side];
            if (t.kind == kKindUnit) {
                // Units with this flag are put on the second building's list without a producer
                // being recorded. Other kinds go under the main building and are recorded.
                if (s.secondBuilding >= 0) AppendProduced(s.secondBuilding, i);
            } else if (s.mainBuilding >= 0) {
                const int place = AppendProduced(s.mainBuilding, i);
                RecordProducer(i, s.mainBuilding, 1, place);
            }
        }

        // SetTypeCommand puts move in front and the other three at the end, and attack below goes
        // in front of move. A type with one command X ends with attack, move, X, patrol, stop,
        // hold.
        if (HasMove(t)) {
            SetTypeCommand(t, kCommandMove, 0, InterfaceSprites.move_command, false);
            SetTypeCommand(t, kCommandPatrol, 3, InterfaceSprites.patrol_command, true);
            SetTypeCommand(t, kCommandStop, 1, InterfaceSprites.stop_command, true);
            SetTypeCommand(t, kCommandHold, 2, InterfaceSprites.hold_position_command, true);
        }
        // The record may exist without entries, and then there is nothing to attack with.
        if (t.effects[0] && t.effects[0]->counts[0] > 0)
            SetTypeCommand(t, kCommandAttack, 4, InterfaceSprites.attack_command, false);

        for (TYPE_COMMAND& c : t.commands) {
            c.producedType = FindNamed(list_, c.text, t.name);
            MarkEnabling(t, c.producedType);
            c.text = String();
            // The bound is tested first because codes beyond the table cannot index it.
            if (c.commandCode < kCommandCodeCount && CommandInfoTable[c.commandCode].spell) t.hasValuedCommand = 1;
        }

        for (TYPE_GROUP_EFFECT& e : t.groupEffects) {
            e.types.clear();
            // Scanning types that are not linked yet is fine, since groupMembers keep their names
            // through all passes.
            for (int j = 0; j < list_.typeCount; ++j) {
                for (const TYPE_GROUP_MEMBER& m : T(j).groupMembers) {
                    if (m.name == e.name) {
                        e.types.push_back(static_cast<int16_t>(j));
                        // A type that lists the same group twice is still entered once.
                        break;
                    }
                }
            }
        }
    }

    void SpecialSlots(int i) {
        OBJECT_TYPE& t = T(i);
        const int slots[] = {kSlotMutation, kSlotMutation2, kSlotFullMagic, kSlotDeath, kSlotCorpseRaising, kSlotEnemyConversion};
        for (int slot : slots) {
            const int action = t.actionSlots[slot];
            // The action indexes a fixed array of kActionsPerSet lists, and -1 stands for a slot
            // without an action.
            if (action < 0 || action >= kActionsPerSet) continue;
            for (auto& set : t.actionSets) {
                if (!set) continue;
                for (ACTION_ANIMATION& a : (*set)[static_cast<size_t>(action)].animations) {
                    if (a.animationKind != kAnimationSpawn) continue;
                    const int16_t found = Find(list_, a.kindText);
                    if (found < 0) {
                        // As in SpawnAnimations, the text is kept for the sprite lookup at the
                        // end.
                        a.animationKind = 0;
                        continue;
                    }
                    a.kindValue = static_cast<uint16_t>(found);
                    if (slot == kSlotMutation || slot == kSlotMutation2) {
                        const bool first = slot == kSlotMutation;
                        // The place -1 says that the result is on no production list. The mutation
                        // target is the end of the chain, the same type that receives the producer
                        // note.
                        RecordProducer(found, i, first ? 13 : 41, -1);
                        (first ? t.mutationTarget : t.mutationTarget2) = static_cast<int16_t>(ChainEnd(list_, found));
                    } else if (slot == kSlotFullMagic) {
                        OBJECT_TYPE& end = T(ChainEnd(list_, found));
                        if (!(t.sideRoles & 1)) AddProducer(end, i);
                        end.productionMode = 6;
                        end.productionListPlace = -1;
                        // The place counts the standard buttons that LinkNames has put in, so for
                        // each type SpecialSlots must follow LinkNames.
                        for (size_t c = 0; c < t.commands.size(); ++c) {
                            if (t.commands[c].commandCode == kCommandFullMagic) {
                                end.productionListPlace = static_cast<int16_t>(c);
                                break;
                            }
                        }
                    }
                }
            }
        }
        // A text still left names a sprite that stands for this type (a landscape sprite that
        // a world turns into an object of the type); the texts are then done with.
        ForEachAnimation(t, [i](int, ACTION_ANIMATION& a) {
            if (!a.kindText.IsEmpty() && CurrentSpriteManager) {
                if (Sprite* s = CurrentSpriteManager->FindSprite(a.kindText.c_str())) s->link = i;
            }
            // Cleared only after the slot loop, since two slots may share an action and each needs
            // the text.
            a.kindText = String();
            return true;
        });
    }

    void SpawnRecords() {
        for (const SPAWN_RECORD& r : list_.spawnRecords) {
            int found = FindObjectType(list_, r.spawnName.view());
            if (found < 0) {
                Report(String("Отсутствует зарождаемый объект:"_cp) + r.spawnName);
                // Type 0 stands in for a missing one, so the picture pool and the effect entry do
                // not receive -1 as an index.
                found = 0;
            }
            if (r.poolWord >= 0 && r.poolWord < list_.PoolCount())
                list_.picturePool[static_cast<size_t>(r.poolWord)] = static_cast<int16_t>(found);
            // The owner is already the regrouped index. Records that belong to no effect entry end
            // with the pool word.
            if (r.owner >= 0 && r.effectKind >= 0 && r.effectKind < kEffectKindCount && r.entry >= 0 && r.entry < kEffectPlaces) {
                EFFECT_RECORD* e = T(r.owner).effects[r.effectKind].get();
                if (e) {
                    e->entries[r.entry].weaponType = found;
                    // WeaponLists would otherwise overwrite weaponType with the owning type.
                    e->entries[r.entry].fixedWeapon = 0;
                }
            }
        }
        // The records are used up, and their spawned names are not needed again.
        list_.spawnRecords.clear();
    }

    void WeaponLists() {
        for (int i = 0; i < list_.typeCount; ++i) {
            OBJECT_TYPE& t = T(i);
            // LinkNames and SpecialSlots must have run for all types by now, because a producer
            // may note a type that comes before it in the list.
            if (t.producerCount == 0 && !t.hasC8Link) t.playable = 0;
            for (auto& record : t.effects) {
                if (!record) continue;
                record->owner = i;
                record->firstWeapons.clear();
                record->secondWeapons.clear();
                // The count may be larger than the array of entries or negative, so it is held to
                // the places that exist.
                const int n = std::clamp(record->counts[0], 0, kEffectPlaces);
                for (int k = 0; k < n; ++k) {
                    EFFECT_ENTRY& entry = record->entries[k];
                    bool first = false, second = false;
                    if (entry.fixedWeapon) {
                        // A fixed weapon is the type itself, so its own move class chooses the
                        // list.
                        entry.weaponType = i;
                        (IsAirClass(t.moveClass) ? second : first) = true;
                    } else if (const OBJECT_TYPE* w = list_.Type(entry.weaponType)) {
                        if (w->kind == kKindMissile) {
                            // Bit 0 selects the first list and bit 1 the second: 3 enters both,
                            // and the default of 2 enters the second alone.
                            first = w->projectileTargets & 1;
                            second = (w->projectileTargets & 2) != 0;
                        } else {
                            (IsAirClass(w->moveClass) ? second : first) = true;
                        }
                    }
                    // The lists hold copies, so weaponType must be final here; later changes to
                    // entries do not reach them.
                    if (first) record->firstWeapons.push_back(entry);
                    if (second) record->secondWeapons.push_back(entry);
                }
            }
        }
    }

    // The entry is passed apart from the type because it may be a side-relative place or a
    // producer's index. The type only supplies the name for the message.
    void AddRole(int side, RoleList role, int entry, const OBJECT_TYPE& t) {
        std::vector<int16_t>& list = links_.roles.sides[static_cast<size_t>(side)][role];
        if (static_cast<int>(list.size()) >= kRoleListPlaces) {
            Report(String("Role list full, type left out: ") + t.name);
            return;
        }
        list.push_back(static_cast<int16_t>(entry));
    }

    void Roles(int i) {
        OBJECT_TYPE& t = T(i);
        // Unplayable types get no role, handler or AI class of their own here, so SpawnAnimations
        // and WeaponLists have to settle the mark first.
        if (!t.active || !t.playable) return;
        const int side = t.side;
        // The attackers and C25 lists take this relative place, the other lists the full index:
        // type 45 of a side starting at 40 is entered as 5.
        const int relative = i - list_.sides[static_cast<size_t>(side)].first;
        auto tick = [&](int n) { t.tickHandlers.push_back(static_cast<uint8_t>(n)); };
        // Each call replaces the class set before, so the last matching test below wins. A type
        // with a special bit and flags2 bit 17 ends with 3 and 4.
        auto ai = [&](int cls, int sub) {
            t.aiClass = cls;
            t.aiSubclass = sub;
        };
        // The bits are independent: a type with bits 0 and 2 enters two role lists and gets
        // handlers 0 and 2.
        for (int bit = 0; bit < 3; ++bit) {
            if (!(t.specialBits & (1 << bit))) continue;
            AddRole(side, static_cast<RoleList>(kRoleSpecial0 + bit), i, t);
            tick(bit);
            ai(0, 8);
        }
        if (t.flags2 & (1u << 17)) {
            AddRole(side, kRoleSpecial3, i, t);
            tick(19);
            ai(3, 4);
        }
        // Records 10 to 13 map in order to four neighbouring role lists and to handlers 4 to 7;
        // record 12 gives handler 6.
        for (int r = 0; r < 4; ++r) {
            if (!Has(t, 10 + r)) continue;
            AddRole(side, static_cast<RoleList>(kRoleWoodGatherers + r), i, t);
            tick(4 + r);
        }
        if (Has(t, 4)) tick(8);
        if (Has(t, 5)) {
            tick(9);
            if (t.kind == kKindUnit) t.aiMarks[1] = 1;
            // Every type with record 5 overwrites this, so the last one's producer stands, even
            // when that is -1.
            links_.healerBuilding = t.producerType;
        }
        if (Has(t, 3)) {
            tick(10);
            if (t.kind == kKindUnit) t.aiMarks[1] = 1;
        }
        if (t.kind == kKindBuilding && t.aiPriority != 0 && t.specialBits == 0) {
            AddRole(side, kRolePriorityBuildings, i, t);
            tick(11);
            ai(1, 0);
        }
        if (t.moveClass == 8 && !t.aggressive && t.optC27.base != 0) {
            AddRole(side, kRoleFlyers, i, t);
            t.aiMarks[3] = 1;
            // Names that were not found are -1 in this list, and the checked lookup passes over
            // them.
            for (int16_t carried : t.unitNames.indexes)
                if (OBJECT_TYPE* c = list_.Type(carried)) c->carriedMark = 1;
        }
        if (t.moveClass == 8 && !t.aggressive && t.markB29) {
            AddRole(side, kRoleBombers, i, t);
            tick(21);
            t.aiMarks[2] = 1;
        }
        if (t.moveClass == 4 && !HasMove(t) && !t.aggressive && (t.specialBits2 & 1)) {
            AddRole(side, kRoleDefenceBuildings, i, t);
            ai(5, 3);
            // The last defence building over all sides is the one whose radius ChoiceLists
            // compares with.
            lastDefence_ = i;
        }
        if (!HasMove(t) && t.aggressive) {
            AddRole(side, kRoleStaticAttackers, i, t);
            ai(5, 3);
        }
        if (t.optD4 != 0) tick(12);
        if (t.optB5.base != 0) tick(14);
        if (t.optB6.base != 0) tick(15);
        if ((t.kind == kKindUnit || t.kind == kKindBuilding) && t.effects[0]) {
            AddRole(side, kRoleAttackers, relative, t);
            if (!t.effects[0]->firstWeapons.empty()) tick(16);
            if (!t.effects[0]->secondWeapons.empty()) tick(17);
            t.hasAttack = 1;
            if (HasMove(t) && t.aggressive) t.aiMarks[0] = 1;
        }
        if (t.optC25 != 0) {
            AddRole(side, kRoleC25, relative, t);
            tick(18);
        }
        if (HasMove(t) && t.producerType >= 0) {
            std::vector<int16_t>& producing = links_.roles.sides[static_cast<size_t>(side)][kRoleProducingBuildings];
            // The list takes the producer instead of the type itself, so a building that makes
            // several moving types must be kept from entering repeatedly.
            if (std::find(producing.begin(), producing.end(), t.producerType) == producing.end())
                AddRole(side, kRoleProducingBuildings, t.producerType, t);
            OBJECT_TYPE& p = T(t.producerType);
            if (t.aiMarks[1] && p.kind == kKindBuilding) {
                p.productionMark = 1;
                // A building of the same side follows its units in index order, so its own Roles
                // call comes later and can still replace this class.
                p.aiClass = 4;
                p.aiSubclass = 4;
            }
        }
    }

    // Playable buildings of move class 4 without a class get a default first, because the second
    // loop copies classes to the earlier stages of each chain.
    void AiClasses() {
        for (int i = 0; i < list_.typeCount; ++i) {
            OBJECT_TYPE& t = T(i);
            if (t.playable && t.kind == kKindBuilding && t.moveClass == 4 && t.aiClass < 0) {
                t.aiClass = 3;
                t.aiSubclass = 4;
                t.aiMarks[0] = 1;
            }
        }
        for (int i = 0; i < list_.typeCount; ++i) {
            OBJECT_TYPE& t = T(i);
            if (!t.playable || t.aiClass < 0) continue;
            // producedIndex is the start of the chain that ends at this type. If A becomes B, B's
            // class goes to A and the walk stops on reaching B.
            int at = t.producedIndex;
            if (!list_.Type(at) || T(at).becomesType < 0) continue;
            for (int steps = 0; steps < list_.typeCount; ++steps) {
                OBJECT_TYPE& c = T(at);
                const int next = c.becomesType;
                if (next < 0 || next >= list_.typeCount) break;  // the last of the chain
                c.aiClass = t.aiClass;
                c.aiSubclass = t.aiSubclass;
                c.aiMarks[0] = c.aiMarks[1] = 0;
                // A score missing on the final type is taken from the first stage that has one; a
                // score of its own is kept.
                if (t.createScore == 0) t.createScore = c.createScore;
                if (t.destroyScore == 0) t.destroyScore = c.destroyScore;
                at = next;
            }
        }
    }

    void ChoiceLists() {
        // Without a defence building the limit is 0, and any positive radius falls into group 2.
        const int defence_radius = lastDefence_ >= 0 ? T(lastDefence_).radius.base : 0;
        for (int i = 0; i < list_.typeCount; ++i) {
            const OBJECT_TYPE& t = T(i);
            // Mode 1 is what LinkNames records for production through a producer or the main
            // building; mutation and full magic results carry other modes and stay out.
            if (!t.aiMarks[1] || t.productionMode != 1 || t.side >= kChoiceSides) continue;
            int group = 0;
            // With a defence radius of 6, radius 7 gives group 2, while radius 5 with a footprint
            // two wide gives group 1. Both bits 0 and 2 are needed to reach group 2 by the marks.
            if (t.radius.base > defence_radius || ((t.specialBits2 & 1) && (t.specialBits2 & 4))) group = 2;
            else if (t.footprintWidth > 1) group = 1;
            // Types of move class 8 have lists of their own for each side and group.
            PRODUCTION_CHOICE_LIST& c = links_.choices[ChoiceListIndex(t.side, t.moveClass == 8, group)];
            if (c.count >= kChoicePlaces) {
                Report(String("Production choice list full, type left out: ") + t.name);
                continue;
            }
            c.types[c.count++] = static_cast<uint16_t>(i);
        }
    }

    void SequenceSounds() {
        for (const SEQUENCE_SOUND& s : list_.sequenceSounds) {
            // The pool word is written directly, so a place outside the pool is passed over.
            if (s.poolWord < 0 || s.poolWord >= list_.PoolCount()) continue;
            list_.picturePool[static_cast<size_t>(s.poolWord)] =
                static_cast<int16_t>(LoadSampleIfSoundOn(sounds_, s.name.view()));
        }
    }

    // Spreads a side's attackers evenly over its slots. The entries stay relative to the side's
    // first type, as Roles stored them.
    void AttackSlots() {
        for (size_t si = 0; si < list_.sides.size(); ++si) {
            SIDE_TYPE_RANGE& s = list_.sides[si];
            // Slots that no attacker lands on keep 255 as their empty mark.
            std::fill(std::begin(s.attackSlots), std::end(s.attackSlots), uint16_t{255});
            const std::vector<int16_t>& attackers = links_.roles.sides[si][kRoleAttackers];
            int n = static_cast<int>(attackers.size());
            if (n > kAttackSlotCount) {
                Report(String("More attackers than attack slots; the later ones are left out"));
                // With no more attackers than slots, the step below is at least one slot, so no
                // two attackers land on the same one.
                n = kAttackSlotCount;
            }
            for (int m = 0; m < n; ++m) {
                const double at = static_cast<double>(kAttackSlotCount) / n * m;
                const double whole = std::floor(at);
                // Rounds to the nearest slot, with an exact half going down. With 20 slots, 3
                // attackers land on 0, 7 and 13, and the second of 8 goes from 2.5 to 2.
                const int slot = static_cast<int>(whole) + (at - whole > 0.5 ? 1 : 0);
                if (slot < kAttackSlotCount) s.attackSlots[slot] = static_cast<uint16_t>(attackers[static_cast<size_t>(m)]);
            }
        }
    }

    // Looks up the types that the game knows by fixed names; one that is absent stays -1, and the
    // steps below pass over it.
    void WellKnown() {
        WELL_KNOWN_TYPES& k = links_.known;
        auto find = [&](std::string_view name) { return FindObjectType(list_, name); };
        k.burningTrees = find(std::string_view("Огонь для деревьев"_cp));
        k.burningBuildings = find(std::string_view("Огонь для Karvon"_cp));
        k.magicInvisible = find("MagicInvisible");
        k.magicHealth = find("MagicHealth");
        k.effectBerserker = find("EffectBerserker");
        k.effectVacuum = find("EffectVacuum");
        k.effectTake = find("EffectTake");
        k.skelet = find("Skelet");
        k.kiki = find("Kiki");
        k.camp = find(std::string_view("Лагерь"_cp));
        if (k.burningTrees >= 0) {
            AddDistinct(links_.fireLists[0], k.burningTrees);
            AddDistinct(links_.fireLists[1], k.burningTrees);
            // Added straight to the type, since Roles has already run; the final pass still checks
            // this handler against the table.
            T(k.burningTrees).tickHandlers.push_back(20);
        }
        if (k.burningBuildings >= 0) {
            AddDistinct(links_.fireLists[2], k.burningBuildings);
            T(k.burningBuildings).tickHandlers.push_back(20);
        }
        for (int index : {k.skelet, k.kiki}) {
            if (index < 0) continue;
            // Set after WeaponLists so that the lack of a producer cannot take it away, and after
            // ChoiceLists so that the mark does not enter them there.
            T(index).playable = 1;
            T(index).aiMarks[1] = 1;
        }
    }

    // The tick handler table has no entry from kObjectTickHandlerCount on: a type naming one gets
    // a line, and the index is dropped so that no pass ever calls an empty entry.
    void DropHandlersWithoutEntry() {
        for (int i = 0; i < list_.typeCount; ++i) {
            std::vector<uint8_t>& handlers = T(i).tickHandlers;
            const auto without = [](uint8_t h) { return h >= kObjectTickHandlerCount; };
            const auto first = std::find_if(handlers.begin(), handlers.end(), without);
            if (first == handlers.end()) continue;
            // One line per type names the first such index, though all of them are dropped.
            Report(String("The type ") + T(i).name + String(" names a property handler slot without a handler: ") +
                   String(std::to_string(*first).c_str()));
            handlers.erase(std::remove_if(handlers.begin(), handlers.end(), without), handlers.end());
        }
    }

    OBJECT_TYPE_LIST& list_;
    OBJECT_TYPE_LINKS& links_;
    SoundManager& sounds_;
    std::vector<int> origin_;  // the file place of the type now at each index
    int lastDefence_ = -1;
};

}  // namespace

// Gives the type a fresh button for the code, at the front or at the end.
void SetTypeCommand(OBJECT_TYPE& type, int code, int value6, int picture, bool at_end) {
    auto& commands = type.commands;
    auto same = std::find_if(commands.begin(), commands.end(), [&](const TYPE_COMMAND& c) { return c.commandCode == code; });
    // An earlier button of the same code goes with all its settings and its place; the new one
    // starts from the defaults.
    if (same != commands.end()) commands.erase(same);
    TYPE_COMMAND c;
    c.commandCode = static_cast<uint8_t>(code);
    c.picture = static_cast<int16_t>(picture);
    // Keeps the low byte only: 260 would be stored as 4.
    c.value6 = static_cast<uint16_t>(value6 & 0xFF);
    // A code outside the table gets the flag 1, which is also the default of a command.
    c.queueFlag = code >= 0 && code < kCommandCodeCount ? CommandInfoTable[code].flag : 1;
    if (at_end) commands.push_back(std::move(c));
    else commands.insert(commands.begin(), std::move(c));
}

void ResolveTypeNames(NAME_LIST& names, const OBJECT_TYPE_LIST& list) {
    // The list must still hold its names: a second call would find none and leave the indexes
    // empty. Unlike LinkNames, this gives -1 for an unknown name without a line.
    names.indexes.clear();
    for (const String& name : names.names) names.indexes.push_back(Find(list, name));
    names.names.clear();
}

// Puts the loader's result for each name at the same place in indexes. As with type names, it
// works once per list, since the names are gone afterwards.
void ResolveSoundNames(NAME_LIST& names, SoundManager& sounds) {
    names.indexes.clear();
    for (const String& name : names.names)
        names.indexes.push_back(static_cast<int16_t>(LoadSampleIfSoundOn(sounds, name.view())));
    names.names.clear();
}

std::vector<int32_t> BuildArchiveRemap(const std::vector<GIA_LIST_ENTRY>& previous, const SpriteManager& sprites) {
    // Entry i tells where the archive formerly at place i is now. With a, b, c before and c, a
    // now, the result starts 1, -1, 0; places without a match keep -1.
    std::vector<int32_t> remap(kSpriteGroupCount, -1);
    const int current = std::min(sprites.GetArchiveCount(), kMaxArchives);
    // Former archives beyond the size of the table are left out.
    for (size_t i = 0; i < previous.size() && i < remap.size(); ++i) {
        for (int j = 0; j < current; ++j) {
            if (sprites.archive_names[j].view() == previous[i].name) {
                remap[i] = j;
                break;
            }
        }
    }
    return remap;
}

void LoadGameObjectTypes(OBJECT_TYPE_LIST& list, OBJECT_TYPE_LINKS& links, const char* folder,
                         QUE_LOAD_OPTIONS options, SoundManager& sounds) {
    // Declared outside the block because options holds a bare pointer to its data, which must last
    // until LoadObjectTypes is done.
    std::vector<int32_t> remap;
    // Without a sprite manager there is nothing to compare, and the caller's archiveRemap is
    // passed on as it came.
    if (CurrentSpriteManager) {
        remap = BuildArchiveRemap(CurrentSpriteManager->GetPreviousArchiveList(), *CurrentSpriteManager);
        options.archiveRemap = remap.data();
    }
    LoadObjectTypes(list, folder, options);
    LinkObjectTypes(list, links, sounds);
    RunObjectCostPasses(list, GAME_CONFIG);
}

int StartPointType(const OBJECT_TYPE_LIST& list) {
    // The sides exist only once the list has been linked, so an earlier call gives -1, as does a
    // side 0 without a main building.
    return list.sides.empty() ? -1 : list.sides[0].mainBuilding;
}

void LinkObjectTypes(OBJECT_TYPE_LIST& list, OBJECT_TYPE_LINKS& links, SoundManager& sounds) {
    // A new Linker each time starts with an empty origin_ and no defence building.
    Linker(list, links, sounds).Run();
}
