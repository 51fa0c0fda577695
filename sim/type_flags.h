#pragma once
// The type flags the simulation reads. The type file has no flag word of the simulation's own
// (its words say which fields are present), so each flag is derived here, in one place, from
// the marks the type reader sets or from mark bits no other rule reads: the side's special
// building (sideRoles bit 0, the type file's flags3 bit 10) is the object every player owns off
// the map.
#include "data/object_type.h"

// Not placed on the map, keeps its height, not counted as a building or unit.
inline bool IsOffMapType(const OBJECT_TYPE& type) { return (type.sideRoles & 1u) != 0; }

// The player's main object.
inline bool IsMainObjectType(const OBJECT_TYPE& type) { return (type.sideRoles & 1u) != 0; }

// Exempt from the local player's visibility test; the session makes one such object for the
// neutral side before any map object.
inline bool IsAlwaysVisibleType(const OBJECT_TYPE& type) { return (type.sideRoles & 1u) != 0; }

// Numbers its parts 0, 1, 2, ... by slot. No type file says so yet: none does.
inline bool NumbersItsParts(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}

// Objects of the type are linked in pairs at the session start (flags3 bit 5).
inline bool IsPairType(const OBJECT_TYPE& type) { return type.markC5 != 0; }

// The two landing flags: a unit type of the second race that comes in landing parties
// (flags4 bits 6 and 7), and its landing time in game seconds (the byte of flags3 bit 29).
constexpr uint32_t kLandingFlagBits = (1u << 6) | (1u << 7);
inline bool HasLandingFlags(const OBJECT_TYPE& type) {
    return (type.flags4 & kLandingFlagBits) == kLandingFlagBits;
}
inline int32_t LandingTime(const OBJECT_TYPE& type) { return type.optC29; }

// Costs and unit strength.
// A building priced by the player's buildings (main building costs times the building count):
// no type file field marks it, so no type is priced that way.
inline bool IsPricedByBuildings(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// The linked base type a computer player's building is priced by: no field holds it, so none.
inline int32_t CostBaseTypeIndex(const OBJECT_TYPE& type) {
    (void)type;
    return -1;
}
// The per-owner armour: the protection copy of players 0-7, which research raises from 0.
inline int32_t OwnerArmour(const OBJECT_TYPE& type, int owner) {
    return owner >= 0 && owner < kPlayerCopies ? type.protection.player[owner] : 0;
}
// The per-owner defence bonus in percent: the copies of the magic-defence byte, which start at 0.
inline int32_t OwnerDefenceBonus(const OBJECT_TYPE& type, int owner) {
    return owner >= 0 && owner < kPlayerCopies ? type.optA9.player[owner] : 0;
}
// The population a unit takes: no type file field is known to hold it, so 0.
inline int32_t TypePopulation(const OBJECT_TYPE& type) {
    (void)type;
    return 0;
}
// Turning and carrying.
// A passenger's size: the per-player size value (type row 6, optA5); 2 for a living type
// without one. Leaving a carrier takes the same amount off its load.
inline int32_t PassengerSize(const OBJECT_TYPE& type, int32_t owner) {
    const int32_t size = type.optA5.At(owner);
    return size == 0 && type.active != 0 ? 2 : size;
}
// A carrier's room for passengers, per player (type row 37, optB6: the types that have it get
// the passenger tick handler).
inline int32_t CarrierCapacity(const OBJECT_TYPE& type, int32_t owner) { return type.optB6.At(owner); }
// Whether a carrier takes passengers of a type: the unit names of type row 45, as linked.
inline bool AcceptsPassengerType(const OBJECT_TYPE& type, int32_t type_index) {
    for (int16_t index : type.unitNames.indexes)
        if (index >= 0 && index == type_index) return true;
    return false;
}
// A turning animation drawn for all eight directions: the type's second turning slot.
inline bool HasEightWayTurn(const OBJECT_TYPE& type) { return type.actionSlots[kSlotTurn2] >= 0; }
// How a carrier lets passengers out; 2 teleports them. No type field holds it: every carrier
// uses its exit.
constexpr int32_t kTeleportExit = 2;
inline int32_t CarrierExitMode(const OBJECT_TYPE& type) {
    (void)type;
    return 0;
}
// A carrier whose passengers are refunded and removed when no exit cell is free. No type field
// holds it: none is.
inline bool RefundsBlockedPassengers(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// A carrier that gives its passengers a population share when they leave. No type field holds
// it: none does.
inline bool GrantsPopulation(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// Tool choice. The type file holds neither value, so a type answers what one without it
// would: no minimum range (a target at distance 0 is still out of it), and a per-owner tool
// factor of 1 (the plain strength of the tool).
inline int32_t MinimumToolRange(const OBJECT_TYPE& type) {
    (void)type;
    return 0;
}
inline uint8_t ToolFactor(const OBJECT_TYPE& type, int owner) {
    (void)type;
    (void)owner;
    return 1;
}

// --- Abilities, availability, command buttons and bars ---------------------------------------
// The side mask: the side index (1, 2) as a bit; side 0 belongs to every side.
inline uint32_t TypeSideMask(const OBJECT_TYPE& type) {
    return type.side >= 1 && type.side <= 8 ? 1u << (type.side - 1) : 0u;
}
// Excluded for some players: no type file field says so, so no type is.
inline bool IsExcludedForPlayer(const OBJECT_TYPE& type, int player) {
    (void)type;
    (void)player;
    return false;
}
// The level window [minimum, maximum): no field holds it, so it is open.
inline int32_t TypeLevelMinimum(const OBJECT_TYPE& type) {
    (void)type;
    return 0;
}
inline int32_t TypeLevelMaximum(const OBJECT_TYPE& type) {
    (void)type;
    return 0x7FFFFFFF;
}
// The type that must be done first: the linked "requires" name (requiredType), -1 none.
inline int32_t RequiredResearchType(const OBJECT_TYPE& type) { return type.requiredType; }
// The research that rules the type out: no field holds it, -1 none.
inline int32_t ExcludingResearchType(const OBJECT_TYPE& type) {
    (void)type;
    return -1;
}
// Banned for a player (ban byte 1): the per-player forbidden byte; the neutral side never is.
inline bool IsTypeBanned(const OBJECT_TYPE& type, int player) {
    return player >= 0 && player < kPlayerCopies && type.forbidden[player] == 1;
}
// The base type whose buttons a type shares: no field holds it, so the chain ends at once.
inline int32_t BaseTypeIndex(const OBJECT_TYPE& type) {
    (void)type;
    return -1;
}
// What commands 13, 41 and 6 turn an object into: the two linked transformation targets; no
// field names one for 6. -1 none.
inline int32_t TransformationTarget(const OBJECT_TYPE& type, int32_t code) {
    if (code == 13) return type.mutationTarget;
    if (code == 41) return type.mutationTarget2;
    return -1;
}
// A selected object of the type shows production buttons of its own: it produces something.
inline bool KeepsProductionButtons(const OBJECT_TYPE& type) { return !type.producedList.empty(); }
// The panel flag of a selected type: no field holds it, so no type has it.
inline bool HasPanelFlag(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// Its invisibility is a special stock (bar colour 17002): no field holds it, so none is.
inline bool HasSpecialInvisibilityStock(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// Flying objects get the air outline on their bars (movement classes 8 and 10).
inline bool IsAirClass(const OBJECT_TYPE& type) { return type.moveClass == 8 || type.moveClass == 10; }

// Animation machine.
// The hit-point drift period (above 0 regeneration, below 0 decay, in ticks per point). No type
// field holds it, so a type answers what one without it would: no drift.
inline int32_t HitPointDriftPeriod(const OBJECT_TYPE& type) {
    (void)type;
    return 0;
}
// The idle, move, delay and turn animations have variants for carried resources: the reader
// marks a type that names any of them (gathersResources).
inline bool HasCarryingVariants(const OBJECT_TYPE& type) { return type.gathersResources != 0; }

// The command driver and the object tick.
// A weapon: the linking pass sets hasAttack for a unit or building with an attack record.
inline bool HasWeapon(const OBJECT_TYPE& type) { return type.hasAttack != 0; }
// The invisibility drain period and a free invisibility: no type field holds either, so a type
// answers what one without them would: no own period (the drain runs every 3 statistics
// ticks), no free invisibility.
inline int32_t InvisibilityDrainPeriod(const OBJECT_TYPE& type) {
    (void)type;
    return 0;
}
inline bool HasFreeInvisibility(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}

// --- Production and construction ---------------------------------------------------------------
// Builds what it produces where it stands, without walking to a site: no field holds it, so none.
inline bool IsSelfBuilder(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// The action slot of a producer's production animation: no slot holds one, so none (-1); the
// producer then only uses up its tick.
inline int32_t ProductionAnimationSlot(const OBJECT_TYPE& type) {
    (void)type;
    return -1;
}

// --- Transport actions ---------------------------------------------------------------------
// The height a carrier opens its hatch and takes passengers at: no type file field holds it,
// so a carrier does it at ground level (0).
inline int32_t CarrierLandingHeight(const OBJECT_TYPE& type) {
    (void)type;
    return 0;
}

// --- Flight height of the sample flyer ------------------------------------------------------------
// The height a flying type cruises at above the ground: type row 64 (optC21, i16), the last row of
// the flight rows 60-64 and the one no other rule reads; 0 for a type without it (a ground type).
inline int32_t TypeCruiseHeight(const OBJECT_TYPE& type) { return type.optC21; }

// --- Tools --------------------------------------------------------------------------------------
// What a tool slot says of itself: the six parameter bytes its record is made with (by effect
// kind). Range mode (paramB): how exactly its holder must approach; 2 or more asks for the exact
// metric. Single use (paramA): the action ends after one strike (resurrection and the spells).
// Power flag (paramC): its strikes take the holder's attack power. Turns its holder to the target
// (paramD, the weapons). Harms its target (paramE): the weapons and the hostile spells. Usable
// from inside a carrier (paramF, the weapons).
inline int32_t ToolRangeMode(const EFFECT_RECORD& tool) { return tool.paramB; }
inline bool IsSingleUseTool(const EFFECT_RECORD& tool) { return tool.paramA != 0; }
inline bool ToolHasPowerFlag(const EFFECT_RECORD& tool) { return tool.paramC != 0; }
inline bool ToolTurnsHolder(const EFFECT_RECORD& tool) { return tool.paramD != 0; }
inline bool ToolHarmsTarget(const EFFECT_RECORD& tool) { return tool.paramE != 0; }
inline bool ToolWorksFromCarrier(const EFFECT_RECORD& tool) { return tool.paramF != 0; }
// The four animations of a use record: aim ("Подготовка"), wind-up ("Перезарядка"), strike (the
// record's own action) and recover ("Возврат"); -1 none. The pause phase has no role.
inline int32_t UseAimAnimation(const EFFECT_ENTRY& use) { return use.phases[0]; }
inline int32_t UseWindUpAnimation(const EFFECT_ENTRY& use) { return use.phases[1]; }
inline int32_t UseStrikeAnimation(const EFFECT_ENTRY& use) { return use.action; }
inline int32_t UseRecoverAnimation(const EFFECT_ENTRY& use) { return use.phases[3]; }
// The per-player use repeat count: no type file field holds it, so 0 (no recover repeats).
inline int32_t UseRepeatCount(const OBJECT_TYPE& type, int owner) {
    (void)type;
    (void)owner;
    return 0;
}

// --- Tool use on targets ---------------------------------------------------------------------
// Its weapon may strike a landscape cell of target kind 2 (a tree): the weapon record the reader
// made from the second blow result, the only mark that sets a weapon apart from the plain blow.
inline bool MayAttackLandscapeCells(const OBJECT_TYPE& type) {
    const EFFECT_RECORD* weapon = type.effects[0].get();
    return weapon != nullptr && weapon->kindTwoSeen != 0;
}
// Repair and heal targets: no type field says which types take either, so every building
// (kind 4) can be repaired and every living unit (kind 3, active) healed.
inline bool IsRepairableType(const OBJECT_TYPE& type) { return type.kind == 4; }
inline bool IsHealableType(const OBJECT_TYPE& type) { return type.kind == 3 && type.active != 0; }
// Takes magic from a transfer: the reader's mark of a type with a magic maximum.
inline bool TakesMagic(const OBJECT_TYPE& type) { return type.hasMagic != 0; }
// A carrier whose passengers may use their tools from inside: no field holds it, so none.
inline bool CarrierLetsPassengersUseTools(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}

// --- Cell effects -------------------------------------------------------------------------------
// Who may be repaired, healed and given magic: no type file field is known to hold the three
// bytes, so buildings are repairable, units healable, and a type with a magic maximum takes magic.
inline int32_t MagicCapacity(const OBJECT_TYPE& type, int owner) { return type.maxMagic.At(owner); }
// Construction: the stage count (0 counts as 1) and the first stage sprite (stage s shows the
// sprite s below it). The first stage animation (stage s plays the id s above it): no type
// file field holds it (the creation animation is one id with a sequence per stage), so -1, and
// a stage change leaves the animation alone.
inline int32_t ConstructionStageCount(const OBJECT_TYPE& type) {
    return type.constructionFrames == 0 ? 1 : type.constructionFrames;
}
inline int32_t FirstConstructionSprite(const OBJECT_TYPE& type) { return type.firstProductionFrame; }
inline int32_t FirstConstructionAnimation(const OBJECT_TYPE& type) {
    (void)type;
    return -1;
}
// What a stroke without power of its own builds: the build time over 2 over the build steps. No
// type field holds either: the time is taken as the points to build (the hit points) and the steps
// as the construction stages, so one builder raises any building in twice its stage count of
// strokes (a production time in seconds would give one point a stroke).
inline int32_t BuildTime(const OBJECT_TYPE& type) { return type.maxLife.base; }
inline int32_t BuildStepCount(const OBJECT_TYPE& type) { return ConstructionStageCount(type); }
// The sound list played when a building is complete.
constexpr int kCompletionSoundList = 3;
// The two size words a completed building's statistics byte is taken from: no field holds them,
// so both are 0 and the byte is left alone.
inline int32_t CompletionSizeWord(const OBJECT_TYPE& type, int which) {
    (void)type;
    (void)which;
    return 0;
}
// A store takes deliveries of the kinds of its store mask (bit 0 wood, 1 stone, 2 minerals).
inline bool IsStoreType(const OBJECT_TYPE& type) { return (type.specialBits & 7u) != 0; }

// --- Cell searches ----------------------------------------------------------------------------
// Types the random-cell search leaves where they are: no type file field says so, so none.
inline bool IsRandomCellExcluded(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}

// --- Death, statistics and research -------------------------------------------------------------
// The death object a dying object leaves: the type that a spawn animation (kind 3) of the type's
// death slot names, as the linking pass resolved it (kindValue); kNoDeathObject none.
constexpr int32_t kNoDeathObject = 0xFFFF;
inline int32_t DeathObjectType(const OBJECT_TYPE& type) {
    const int32_t action = type.actionSlots[kSlotDeath];
    if (action < 0 || action >= kActionsPerSet) return kNoDeathObject;
    for (const auto& set : type.actionSets) {
        if (!set) continue;
        for (const ACTION_ANIMATION& a : (*set)[static_cast<size_t>(action)].animations)
            if (a.animationKind == 3) return a.kindValue;
    }
    return kNoDeathObject;
}
// The type's own death animation (its death slot), -1 none.
inline int32_t DeathAnimation(const OBJECT_TYPE& type) { return type.actionSlots[kSlotDeath]; }
// Only selectable units and buildings take part in the made, lost and destroyed statistics.
inline bool CountsInStatistics(const OBJECT_TYPE& type) {
    return (type.kind == 3 || type.kind == 4) && IsSelectableType(type);
}
// Comes first in a selection and is listed apart by the statistics: no type file field is known
// to mark it, so no type leads.
inline bool IsLeadingType(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// The statistics count a type without a move animation as a building.
inline bool IsStatisticsBuilding(const OBJECT_TYPE& type) { return type.actionSlots[kSlotMove] < 0; }
// The type whose values a type counts with: the first type of its growth chain, which the linking
// pass records in producedIndex of the chain's end; the type itself otherwise (-1 passed through).
inline int32_t StatisticsTypeIndex(const OBJECT_TYPE& type, int32_t index) {
    return type.producedIndex >= 0 ? type.producedIndex : index;
}
inline int32_t MadeValue(const OBJECT_TYPE& type) { return type.createScore; }
inline int32_t LossValue(const OBJECT_TYPE& type) { return type.destroyScore; }
// The sound lists of a type (flags3 bits 0-4): selection first, construction second.
constexpr int kSelectionSoundList = 0;
constexpr int kConstructionSoundList = 1;
// The types a research improves: its list of unit names, as linked (-1 unknown names).
inline const std::vector<int16_t>& ResearchAffectedTypes(const OBJECT_TYPE& research) {
    return research.unitNames.indexes;
}
// A research that, once done, lets its owner build the special buildings (sideRoles bit 1).
inline bool GrantsSpecialBuildings(const OBJECT_TYPE& research) { return (research.sideRoles & 2u) != 0; }

// --- Targeting ------------------------------------------------------------------------------
// The guard flag: a standing object of the type watches for targets (the aggressive mark).
inline bool HasGuardFlag(const OBJECT_TYPE& type) { return type.aggressive != 0; }
// Its passengers fight from inside it: no type field holds it, so none do.
inline bool PassengersFight(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}

// --- Carried objects and transports -------------------------------------------------------------
// A carrier whose death or change of type takes its passengers with it: no type file field holds
// it, so none do (they are let out instead).
inline bool KillsPassengers(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// A computer player's loaded transport that unloads once its command's goal cell is reached: no
// type file field holds it, so none do.
inline bool UnloadsAtGoal(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}

// --- Spells -------------------------------------------------------------------------------------
// Casts spells by itself: the mark of flags2 bit 28, which no other rule reads.
inline bool IsAutoCasterType(const OBJECT_TYPE& type) { return type.markB28 != 0; }
// Left out of the spells that vanish or hide a unit: no field holds it, so no type is.
inline bool IsSpellExcludedType(const OBJECT_TYPE& type) {
    (void)type;
    return false;
}
// The per-player magic value the spells judge by: the magic rate row (i16), read as an int so
// that -32768 needs no 16-bit negation anywhere.
inline int32_t SpellMagicValue(const OBJECT_TYPE& type, int owner) {
    return int32_t{static_cast<int16_t>(type.optB5.At(owner))};
}
// The per-player camouflage cost; negative: the type cannot camouflage.
inline int32_t CamouflageCost(const OBJECT_TYPE& type, int owner) {
    return owner >= 0 && owner < kPlayerCopies ? type.maskCost[owner] : -1;
}
// The per-player sight value (i8).
inline int32_t SightValue(const OBJECT_TYPE& type, int owner) { return type.radius.At(owner); }
// The magic defence and its bonus for the owner.
inline int32_t MagicDefence(const OBJECT_TYPE& type, int owner) {
    return type.optA9.base + OwnerDefenceBonus(type, owner);
}
inline bool SpellTargetMoves(const OBJECT_TYPE& type) { return type.actionSlots[kSlotMove] >= 0; }
inline bool HasCorpseAnimation(const OBJECT_TYPE& type) { return type.actionSlots[kSlotCorpseRaising] >= 0; }
inline bool HasConversionAnimation(const OBJECT_TYPE& type) { return type.actionSlots[kSlotEnemyConversion] >= 0; }
// The two links to what a dying object leaves: its death slot (the death object) and its corpse.
constexpr int kRemainsSlots[2] = {kSlotDeath, kSlotCorpseRaising};
// The priority of a spell item among a caster's choices: no item field holds it, so every item
// has 0 and the choices keep the order of the type's items.
inline int32_t SpellItemPriority(const TYPE_COMMAND& item) {
    (void)item;
    return 0;
}

// --- Dwellings ----------------------------------------------------------------------------------
// A dwelling's housing value and the statistics passes between two grown inhabitants: type rows
// 17 and 18 (optA14, optA15), which no other rule reads; 0 for a type without them, and a
// negative row counts as 0.
inline int32_t DwellingHousingValue(const OBJECT_TYPE& type) { return type.optA14 > 0 ? type.optA14 : 0; }
inline int32_t DwellingGrowthInterval(const OBJECT_TYPE& type) { return type.optA15 > 0 ? type.optA15 : 0; }
