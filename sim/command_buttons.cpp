/*
 * Fills a fixed-size list with the command buttons of one object or of a whole selection, and
 * works out the status bars drawn over an object. BuildSelectionButtons empties the list, puts the
 * primary object's buttons first, then passes each other object to FillCommandButtons, which picks
 * a filler by mode. The fillers share that one list, so the order of calls matters: the ability
 * filler must seed it before the common filler narrows it. The start index fences off the
 * primary's buttons, which later passes neither search nor remove.
 */
#include "sim/command_buttons.h"

#include <algorithm>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "sim/abilities.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/type_flags.h"

namespace {

constexpr int32_t kAttackCode = 4;
constexpr int32_t kUnloadCode = 31;
constexpr int32_t kUnloadTowerCode = 32;
constexpr int32_t kProduceCode = 1;
constexpr uint16_t kFullyAffordable = 100;

const OBJECT_TYPE* TypeAt(int32_t index) { return SessionTypeAt(index); }

// The type whose buttons are shown: the one asked for, else the object's own.
const OBJECT_TYPE* ShownType(const GAME_OBJECT& object, int32_t typeIndex, uint16_t& index) {
    // The index and the type come from the same source, because a button stores this index beside
    // an item position that has meaning only within that type. A failed lookup, as the callers
    // here intend with -1, falls back to the object's own type.
    if (const OBJECT_TYPE* t = TypeAt(typeIndex)) {
        index = static_cast<uint16_t>(typeIndex);
        return t;
    }
    index = object.typeIndex;
    return object.type;
}

// The search begins at start because production buttons keep a queue count in their command field.
// Without that limit, a production queued 4 times would be taken for the attack button.
int32_t FindButton(const COMMAND_BUTTON_LIST& list, int32_t start, int32_t code) {
    for (int32_t i = std::max(start, 0); i < list.count; ++i)
        if (list.buttons[i].command == code) return i;
    return -1;
}

// Returns false when the list is full, and callers rely on this to avoid setting a flag for a
// button that was not added.
bool Append(COMMAND_BUTTON_LIST& list, const COMMAND_BUTTON& button) {
    if (list.count < 0) list.count = 0;
    if (list.count >= kMaxCommandButtons) return false;
    list.buttons[list.count++] = button;
    return true;
}

// The text field holds the item's position in the type's command list and value holds the type
// index, so the pair identifies the item.
COMMAND_BUTTON ItemButton(const TYPE_COMMAND& item, size_t itemIndex, uint16_t typeIndex, int32_t affordable) {
    COMMAND_BUTTON b;
    b.picture = static_cast<uint16_t>(item.picture);
    b.command = item.commandCode;
    b.text = static_cast<uint16_t>(itemIndex);
    b.value = typeIndex;
    b.affordable = static_cast<uint16_t>(std::clamp(affordable, 0, 100));
    return b;
}

// The range check must come first, since the code indexes CommandInfoTable directly.
bool TargetMaskMatches(int32_t code, uint32_t mask) {
    return code >= 0 && code < kCommandCodeCount && (CommandInfoTable[code].target_mask & mask) != 0;
}

// Merges one object's usable items into the list, with one button per command code. When a code is
// already present, only its affordability can rise: values of 40, 75 and 60 from three objects
// leave 75, while picture, text and value stay those of the first.
void AbilityButtons(COMMAND_BUTTON_LIST& list, const GAME_OBJECT& object, const OBJECT_TYPE& type, uint16_t typeIndex,
                    int32_t start, bool withUnload, bool byMask, uint32_t mask) {
    // The flags are cleared on every call, so they describe the last object merged here plus
    // whatever CommonButtons adds afterwards.
    list.hasAttack = list.hasUnload = list.hasUnloadTower = 0;
    for (size_t i = 0; i < type.commands.size(); ++i) {
        const TYPE_COMMAND& item = type.commands[i];
        const int32_t code = item.commandCode;
        if (!IsAbilityResearched(object.owner, type, item) || !IsAbilityApplicable(object, item)) continue;
        if (byMask && !TargetMaskMatches(code, mask)) continue;
        // With withUnload set, unloading is shown as fully affordable without asking for its cost.
        // Otherwise an unload item is treated like any other and raises no unload flag.
        const bool unload = withUnload && (code == kUnloadCode || code == kUnloadTowerCode);
        const int32_t affordable = unload ? kFullyAffordable : GetAbilityAffordability(object, item);
        const int32_t at = FindButton(list, start, code);
        if (at >= 0) {
            COMMAND_BUTTON& b = list.buttons[at];
            if (affordable > b.affordable) b.affordable = static_cast<uint16_t>(affordable);
        } else if (!Append(list, ItemButton(item, i, typeIndex, affordable))) {
            // A full list skips only this item; later items may still raise the affordability of
            // buttons already present.
            continue;
        }
        if (code == kAttackCode) list.hasAttack = 1;
        if (unload && code == kUnloadCode) list.hasUnload = 1;
        if (unload && code == kUnloadTowerCode) list.hasUnloadTower = 1;
    }
}

// The first researched item of the type with the code, -1 none.
int32_t ResearchedItem(const GAME_OBJECT& object, const OBJECT_TYPE& type, int32_t code, bool applicable) {
    for (size_t i = 0; i < type.commands.size(); ++i) {
        const TYPE_COMMAND& item = type.commands[i];
        if (item.commandCode != code || !IsAbilityResearched(object.owner, type, item)) continue;
        if (applicable && !IsAbilityApplicable(object, item)) continue;
        return static_cast<int32_t>(i);
    }
    return -1;
}

// Narrows the list to what this object shares with the earlier ones, then adds the exceptions. If
// the buttons from start on have codes 4, 7 and 9 and the object has researched only 9, then 7 is
// removed and 4 and 9 remain.
void CommonButtons(COMMAND_BUTTON_LIST& list, const GAME_OBJECT& object, const OBJECT_TYPE& type, uint16_t typeIndex,
                   int32_t start, bool withUnload) {
    int32_t i = std::max(start, 0);
    while (i < list.count) {
        const int32_t code = list.buttons[i].command;
        if (code == kAttackCode || ResearchedItem(object, type, code, false) >= 0) {
            ++i;
            continue;
        }
        // Closes the gap by shifting the tail down one place. The index stays put, because the
        // next button now sits at the same position.
        std::copy(list.buttons + i + 1, list.buttons + list.count, list.buttons + i);
        --list.count;
    }
    // Attack and unloading stay offered when any one of the objects can do them.
    struct EXTRA {
        int32_t code;
        bool needsUnload;
        uint8_t COMMAND_BUTTON_LIST::*flag;
    };
    const EXTRA extras[] = {{kAttackCode, false, &COMMAND_BUTTON_LIST::hasAttack},
                            {kUnloadCode, true, &COMMAND_BUTTON_LIST::hasUnload},
                            {kUnloadTowerCode, true, &COMMAND_BUTTON_LIST::hasUnloadTower}};
    for (const EXTRA& e : extras) {
        if (e.needsUnload && !withUnload) continue;
        if (FindButton(list, start, e.code) >= 0) continue;
        // The needsUnload value also asks for applicability, so an unload button is added only if
        // this object can use it now, whereas attack needs only to be researched.
        const int32_t item = ResearchedItem(object, type, e.code, e.needsUnload);
        if (item < 0) continue;
        if (Append(list, ItemButton(type.commands[static_cast<size_t>(item)], static_cast<size_t>(item), typeIndex,
                                    kFullyAffordable)))
            list.*e.flag = 1;
    }
}

// Counts the queue entries that produce the given type. The clamp keeps the loop inside the queue
// array, and an object without a queue counts as 0.
int32_t QueuedProductions(const GAME_OBJECT& object, int32_t key) {
    if (!object.queue) return 0;
    const int32_t count = std::clamp(object.queueCount, 0, kObjectQueueCapacity);
    int32_t n = 0;
    for (int32_t i = 0; i < count; ++i)
        n += object.queue[i].code == kProduceCode && object.queue[i].type_index == key;
    return n;
}

// Lists the productions of the type and then those of its base types, following BaseTypeIndex
// until no type is found. The guard ends the walk after 64 types, so a circular chain cannot hang
// it.
void ProductionButtons(COMMAND_BUTTON_LIST& list, const GAME_OBJECT& object, const OBJECT_TYPE* type, bool buildingFlag) {
    for (int guard = 0; type != nullptr && guard < 64; ++guard) {
        for (const auto& [produced, place] : type->producedList) {
            (void)place;
            if (!IsTypeAvailable(produced, object.owner)) continue;
            const OBJECT_TYPE* made = TypeAt(produced);
            COST cost;
            GetTypeCost(cost, *made, object.owner);
            COMMAND_BUTTON b;
            b.picture = static_cast<uint16_t>(made->productionPicture);
            // Here the command field carries how many of this type are already queued, not a
            // command code.
            b.command = static_cast<uint16_t>(QueuedProductions(object, produced));
            b.text = buildingFlag || made->kind == kObjectBuilding ? kLongTypeText : kShortTypeText;
            b.value = static_cast<uint16_t>(produced);
            b.affordable = static_cast<uint16_t>(std::clamp(GetAffordability(cost, object), 0, 100));
            if (!Append(list, b)) return;
        }
        type = TypeAt(BaseTypeIndex(*type));
    }
}

bool SameTypeThroughout(const SELECTION& selection) {
    for (int32_t i = 1; i < selection.count; ++i)
        if (selection.items[i]->type != selection.items[0]->type) return false;
    return true;
}

}  // namespace

// Both count and start are clamped before use, so the fillers can index the list without further
// checks. Modes not named in the switch show productions.
void FillCommandButtons(int32_t mode, COMMAND_BUTTON_LIST& list, const GAME_OBJECT& object, uint32_t mask,
                        int32_t start, bool withUnload, int32_t typeIndex, bool buildingFlag) {
    list.count = std::clamp(list.count, 0, kMaxCommandButtons);
    start = std::clamp(start, 0, list.count);
    uint16_t index = 0;
    const OBJECT_TYPE* type = ShownType(object, typeIndex, index);
    if (type == nullptr) return;
    switch (mode) {
        case kButtonsAbilities: AbilityButtons(list, object, *type, index, start, withUnload, false, mask); return;
        case kButtonsCommon: CommonButtons(list, object, *type, index, start, withUnload); return;
        case kButtonsByTarget: AbilityButtons(list, object, *type, index, start, withUnload, true, mask); return;
        case kButtonsNone: return;
        default: ProductionButtons(list, object, type, buildingFlag); return;
    }
}

void BuildSelectionButtons(COMMAND_BUTTON_LIST& list, const SELECTION& selection, int32_t mode, uint32_t mask,
                           const GAME_OBJECT* primary) {
    list.count = 0;
    if (selection.kind != kSelectionObjects || selection.count <= 0 || !selection.items) return;
    const int32_t count = std::min(selection.count, kSelectionCapacity);
    if (primary != nullptr && primary->type != nullptr) {
        // The primary shows either its productions or its abilities, never both.
        const int32_t own = KeepsProductionButtons(*primary->type) ? kButtonsProduction : kButtonsAbilities;
        FillCommandButtons(own, list, *primary, mask, 0, false, -1, false);
    }
    // Everything added so far belongs to the primary, so the passes below begin after it.
    const int32_t start = list.count;
    if (mode == kButtonsCommon) {
        // Group unloading is offered only when all selected objects share one type.
        const bool withUnload = SameTypeThroughout(selection);
        // Tracks the first object actually used rather than position 0, since the primary or a
        // null entry may come first. That object seeds the list; narrowing an empty list would
        // leave little more than attack and unloading.
        bool first = true;
        for (int32_t i = 0; i < count; ++i) {
            const GAME_OBJECT* o = selection.items[i];
            if (o == nullptr || o == primary) continue;
            FillCommandButtons(first ? kButtonsAbilities : kButtonsCommon, list, *o, mask, start, withUnload, -1, false);
            first = false;
        }
    } else if (mode >= kButtonsByTarget && mode <= 9) {
        for (int32_t i = 0; i < count; ++i) {
            const GAME_OBJECT* o = selection.items[i];
            if (o == nullptr || o == primary) continue;
            FillCommandButtons(mode, list, *o, mask, start, false, -1, false);
        }
    } else if (mode == kButtonsProduction && primary == nullptr) {
        // Without a primary, only the first selected object's productions are listed, and a null
        // first entry gives none.
        if (selection.items[0] != nullptr)
            FillCommandButtons(kButtonsProduction, list, *selection.items[0], mask, start, false, -1, false);
    }
}

// Null entries and objects without a type are skipped, so an empty selection answers true.
bool AllSelectedHaveFlag(const SELECTION& selection) {
    if (!selection.items) return true;
    const int32_t count = std::min(selection.count, kSelectionCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const GAME_OBJECT* o = selection.items[i];
        if (o != nullptr && o->type != nullptr && !HasPanelFlag(*o->type)) return false;
    }
    return true;
}

// From 70 up is high, 30 to 69 is middle, and below 30 is low. Percentages arrive rounded down, so
// 139 of 200 hit points gives 69 and the middle colour.
int32_t HealthBarColour(int32_t percent) { return percent >= 70 ? kBarHigh : percent < 30 ? kBarLow : kBarMiddle; }

// Stacks the bars from the type's offset. The same bar record is reused, and y moves only when
// another bar is added, so without a magic bar the invisibility bar takes its place.
OBJECT_BARS DrawObjectBars(const GAME_OBJECT& object) {
    OBJECT_BARS out;
    const OBJECT_TYPE* type = object.type;
    if (type == nullptr) return out;
    out.air = IsAirClass(*type) ? 1 : 0;
    OBJECT_BAR bar;
    bar.x = object.screenX + type->barOffsetX;
    bar.y = object.screenY + type->barOffsetY;
    bar.width = type->barSegments;
    auto percent = [](int32_t value, int32_t maximum) { return std::min(value * 100 / maximum, 100); };
    // A zero maximum gives no bar, which also keeps the division valid.
    if (object.maxHitPoints != 0) {
        bar.percent = percent(object.hitPoints, object.maxHitPoints);
        bar.colour = HealthBarColour(object.hitPoints * 100 / object.maxHitPoints);
        out.bars[out.count++] = bar;
    }
    // Magic and invisibility are shown only for the local player's objects; others get the health
    // bar alone.
    if (object.owner != LOCAL_PLAYER) return out;
    const int32_t magicMax = type->maxMagic.At(object.owner);
    if (object.magic != 0 && magicMax != 0) {
        bar.y += kBarSpacing;
        bar.percent = percent(object.magic, magicMax);
        bar.colour = kBarMagic;
        out.bars[out.count++] = bar;
    }
    const int32_t invisibilityMax = type->maxInvisibility.At(object.owner);
    if (object.invisibility != 0 && invisibilityMax != 0) {
        bar.y += kBarSpacing;
        bar.percent = percent(object.invisibility, invisibilityMax);
        bar.colour = HasSpecialInvisibilityStock(*type) ? kSpecialInvisibilityColour : kBarInvisibility;
        out.bars[out.count++] = bar;
    }
    return out;
}
