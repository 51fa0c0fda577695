/*
 * Turns the current selection into the buttons and text lines of the main panel and draws them.
 * DrawInterfacePanel empties the window's lists, BuildMainPanel appends the elements anew and
 * DrawPanelWindow shows them and answers what was released over. BuildMainPanel takes one of three
 * paths: a landscape cell, a single object, or a group, the last two going on to the command page.
 * The property helpers share one slot counter passed by reference, so each button drawn pushes the
 * following ones along the grid. Only the page number, the shown list and the remembered selection
 * carry over between frames.
 */
#include "view/object_panel.h"

#include <algorithm>
#include <string>

#include "data/game_config.h"
#include "data/game_tables.h"
#include "data/object_type.h"
#include "data/sprite_binding.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/text/language_texts.h"
#include "map/map_grid.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/object_passes.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/type_flags.h"
#include "view/display_names.h"
#include "view/draw_list.h"
#include "view/panel_layout.h"
#include "view/selection_groups.h"

// BuildMainPanel writes both pitches again each time it runs, so a value set elsewhere lasts only
// until the next build.
int32_t PropertyColumnPitch = 51;
int32_t PropertyRowPitch = 49;
COMMAND_BUTTON_LIST PanelProductionList;
COMMAND_BUTTON_LIST PanelCommandList;
int32_t PanelCommandPage = 0;
uint8_t PanelShowsProduction = 0;

namespace {

constexpr int32_t kKarvonRace = 2;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kGridLeft = 560;
constexpr int32_t kCommandProduce = 1;
constexpr int32_t kNameX = 100, kNameY = -4, kOwnerY = 11;
constexpr int32_t kCancelX = 224, kCancelY = 57;

// Rows of InterfaceSprites.properties.
enum PropertySprite : int {
    // The rows are numbered by position from 0, so a new entry in the middle would shift every
    // later one onto another row of the sprite table.
    kLifeSprite,
    kProtectionSprite,
    kMagicProtectionSprite,
    kStrengthSprite,
    kMagicStrengthSprite,
    kInvisibilitySprite,
    kHealingSprite,
    kTransportSprite,
    kMagicSprite,
    kDetectorSprite,
    kRadiusSprite,
    kCapacitySprite,
    kPopulationSprite,
};

// The type questions of the panel. The type file has no panel words of its own, so each answer
// comes from the fields that say the same: the portrait is the selection picture; units and
// buildings that take part in play show their properties and may be carried as cargo; no field
// marks a detector, a healer or a magic weapon, so none is; a dwelling is a housing building
// whose inhabitants grow.
int32_t PortraitOf(const OBJECT_TYPE& type) { return type.selectPicture; }
// A negative picture number means the type has no portrait; AddObjectButton then adds nothing.
bool HasPortrait(const OBJECT_TYPE& type) { return type.selectPicture >= 0; }
// Decides whether BuildSinglePanel goes beyond portrait and name, and whether BuildCommandPage
// offers the cancel button.
bool HasPanelProperties(const OBJECT_TYPE& type) {
    return (type.kind == kObjectUnit || type.kind == kObjectBuilding) && IsSelectableType(type);
}
bool HasPropertyFlag(const OBJECT_TYPE& type) { return HasPanelProperties(type); }
bool IsCargoType(const OBJECT_TYPE& type) { return type.kind == kObjectUnit && IsSelectableType(type); }
bool IsDetectorType(const OBJECT_TYPE&) { return false; }
bool IsHealerType(const OBJECT_TYPE&) { return false; }
bool HasMagicWeapon(const OBJECT_TYPE&) { return false; }
bool IsDwellingType(const OBJECT_TYPE& type) { return DwellingGrowthInterval(type) > 0; }

// A local player outside the records counts as race 1, which gives the first race's layout and
// sprite column instead of an index out of range.
int LocalRace() {
    return LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount ? PLAYERS[LOCAL_PLAYER].race : 1;
}

// Each property row holds two pictures: column 1 for race 2, column 0 for any other.
int32_t PropertySpriteOf(int row) { return InterfaceSprites.properties[row][LocalRace() == kKarvonRace ? 1 : 0]; }

// Null for a number outside the records, so callers test the pointer instead of repeating the
// range check.
const PLAYER_STATE* PlayerRecord(int player) {
    return player >= 0 && player < kPlayerRecordCount ? &PLAYERS[player] : nullptr;
}

// The owner counts the local player as an ally; a player is its own.
bool CountsLocalAsAlly(int owner) {
    // Comes before the lookup, so the local player's own objects pass without an entry in the
    // alliance table. Below, it is the owner's record that is read, indexed by the local player:
    // the reverse direction has no say.
    if (owner == LOCAL_PLAYER) return true;
    const PLAYER_STATE* record = PlayerRecord(owner);
    return record && LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount && record->allied[size_t(LOCAL_PLAYER)];
}

bool HasComputerPlayer(int owner) { return owner >= 0 && owner < kPlayerCount && PLAYER_AI[owner] != nullptr; }

// Whole per cent, rounded down: 45 of 60 gives 75. A maximum of 0 counts as full health, which
// avoids the division by zero and leaves the button untinted.
int32_t HealthPercent(const GAME_OBJECT& object) {
    return object.maxHitPoints == 0 ? 100 : object.hitPoints * 100 / object.maxHitPoints;
}

// Slots fill the grid row by row, four to a row. Slot 5 is column 1 of row 1: x = 560 + 51 = 611
// and, with a top of 23 and a pitch of 49, y = 72.
int32_t SlotX(int32_t slot) { return kGridLeft + (slot % 4) * PropertyColumnPitch; }
int32_t SlotY(int32_t top, int32_t slot) { return top + (slot / 4) * PropertyRowPitch; }

// The common base of the panel's buttons. The pressed picture equals the normal one; fields not
// set here keep the defaults of PANEL_BUTTON, and callers add caption, tint or progress before
// handing the button over.
PANEL_BUTTON PlainButton(int32_t sprite, int32_t x, int32_t y, int32_t id, bool flash) {
    PANEL_BUTTON b;
    b.x = x;
    b.y = y;
    b.sprite = b.pressedSprite = sprite;
    b.flashOnPress = flash ? 1 : 0;
    b.id = id;
    return b;
}

// A property-like button with a plain number: the range, strength, transport and housing.
void AddNumberButton(PANEL_LAYOUT& window, int32_t top, int32_t& slot, int32_t sprite, int32_t value, int32_t id) {
    PANEL_BUTTON b = PlainButton(sprite, SlotX(slot), SlotY(top, slot), id, false);
    b.caption = String(std::to_string(value).c_str());
    b.captionColour = GAME_CONFIG.propertyDigitColour;
    b.centreCaption = 1;
    b.redrawMarker = 0;
    AddPanelButton(window, b);
    ++slot;
}

void AddTextLine(PANEL_LAYOUT& window, int32_t x, int32_t y, const String& text, int32_t colour) {
    PANEL_TEXT_LINE line;
    line.x = x;
    line.y = y;
    line.text = text;
    // Both colours are the same, so the line does not change under the mouse.
    line.colour = line.hoverColour = colour;
    line.id = kPanelInside;
    AddPanelTextLine(line, window);
}

// Shares its id with the production progress button of BuildSinglePanel, so a release over either
// gives the same answer.
void AddCancelButton(PANEL_LAYOUT& window) {
    AddPanelButton(window, PlainButton(PanelSprites.cancel_button, kCancelX, kCancelY, kPanelCancelId, false));
}

// Adds the buttons that do not depend on what is selected. The race decides both their places and
// whether there is a radar button.
void AddFixedButtons(const SELECTION& selection, PANEL_LAYOUT& window, bool second_race) {
    if (second_race) {
        AddPanelButton(window, PlainButton(InterfaceSprites.empty_button, 379, 26, kPanelMainMenuId, true));
        AddPanelButton(window, PlainButton(InterfaceSprites.empty_radar_button, 494, 26, kPanelRadarId, true));
    } else {
        AddPanelButton(window, PlainButton(InterfaceSprites.empty_button, 374, 31, kPanelMainMenuId, true));
    }
    const PLAYER_STATE* player = PlayerRecord(selection.player);
    // Diplomacy and chat appear only when the selection's player has a record marked remote; a
    // player number without a record ends here too.
    if (player == nullptr || player->isRemote == 0) return;
    const bool first_race = !second_race;
    AddPanelButton(window, PlainButton(InterfaceSprites.policy_button, first_race ? 515 : 520,
                                       first_race ? 121 : 113, kPanelDiplomacyId, true));
    AddPanelButton(window, PlainButton(InterfaceSprites.chat_button, first_race ? 502 : 522, first_race ? 189 : 179,
                                       kPanelChatId, true));
}

bool IsProducingBuilding(const OBJECT_TYPE& type) { return type.kind == kObjectBuilding && !type.producedList.empty(); }

// Looks through the produced types until one is a unit. Numbers the session has no type for are
// passed over, and a list holding only other kinds answers false, which keeps the rally button
// away.
bool ProducesUnits(const OBJECT_TYPE& type) {
    for (const auto& [produced, place] : type.producedList) {
        (void)place;
        const OBJECT_TYPE* made = SessionTypeAt(produced);
        if (made && made->kind == kObjectUnit) return true;
    }
    return false;
}

// Step 4: a landscape cell; the selection is emptied once its object is gone.
void BuildCellPanel(SELECTION& selection, PANEL_LAYOUT& window) {
    // The layer is checked before it indexes the loaded maps, and the null test below comes before
    // the cell is read. A cell without an object sprite counts as gone.
    const MapGrid* map = selection.layer >= 0 && selection.layer < LoadedMapCount ? LoadedMaps[selection.layer] : nullptr;
    if (map == nullptr || !map->InMap(selection.cellX, selection.cellY) ||
        map->Cell(selection.cellX, selection.cellY).object_sprite == kNoSprite) {
        ClearSelection(selection);
        selection.kind = kSelectionNone;
        return;
    }
    const MAP_CELL& cell = map->Cell(selection.cellX, selection.cellY);
    const Sprite* sprite = CurrentSpriteManager ? CurrentSpriteManager->GetSprite(cell.object_sprite) : nullptr;
    // Stands for a missing sprite and for every kind the switch does not name.
    int32_t photo = PanelSprites.mineral2_photo;
    // Only bits 4 to 6 choose the photo: a kind of 0x25 is masked to 0x20 and shows the stone
    // photo.
    switch (sprite ? sprite->landscape_kind & 0x70 : 0) {
        case 0x10: photo = PanelSprites.tree_photo; break;
        case 0x20: photo = PanelSprites.stone_photo; break;
        case 0x30: photo = PanelSprites.mineral1_photo; break;
        default: break;
    }
    AddPanelButton(window, PlainButton(photo, 0, 0, kPanelPhotoId, true));
    // The top bit of the 16 is not part of the shown amount: 0x8064 is masked to 0x64 and reads
    // 100.
    AddTextLine(window, kNameX, kNameY, String(std::to_string(cell.amount & 0x7FFF).c_str()), kWhite);
}

// Step 5: drops what may not be shown; false when nothing is left.
bool KeepShownObjects(SELECTION& selection) {
    if (!selection.items) return false;
    selection.count = std::clamp(selection.count, 0, kSelectionCapacity);
    // Walks down because a removal by hand moves the last entry into the gap; that entry has
    // already been tested, so none is skipped.
    for (int32_t i = selection.count - 1; i >= 0; --i) {
        GAME_OBJECT* o = selection.items[i];
        if (o != nullptr && o->inUse && o->type != nullptr && o->parent == nullptr && o->hidden == 0) continue;
        // An object that still belongs to this selection leaves through RemoveFromSelection. Null
        // entries, and objects not counted as members, are taken out by hand below.
        if (o != nullptr && IsInSelection(selection, *o)) {
            RemoveFromSelection(selection, *o);
            continue;
        }
        const int32_t last = selection.count - 1;
        // With 5 entries and a gap at 1, entry 4 moves to 1, place 4 becomes null and the count
        // drops to 4. The moved object's back-pointer follows only if it pointed at the old place,
        // so a link into another selection stays as it is.
        selection.items[i] = selection.items[last];
        if (GAME_OBJECT* moved = selection.items[i]; moved && moved->selectionSlot == &selection.items[last])
            moved->selectionSlot = &selection.items[i];
        selection.items[last] = nullptr;
        --selection.count;
    }
    if (selection.count > 0) return true;
    selection.kind = kSelectionNone;
    return false;
}

// An object's own name wins over its type's name. Own names go through the display names only in
// game mode 0; type names are looked up in the language texts, or shown raw when there are none.
// The object must have a type.
String ObjectName(const GAME_OBJECT& object) {
    LANGUAGE_TEXTS* texts = GetLanguageTexts();
    if (!object.name.IsEmpty()) {
        if (GAME_MODE == 0 && texts) return GetCharacterDisplayName(object.name, *texts);
        return object.name;
    }
    if (texts == nullptr) return object.type->name;
    return String(texts->GetText(object.type->name.view()));
}

// Team names are replaced only in game mode 0 with the Russian texts; otherwise the name stored in
// the record is shown.
String OwnerName(const PLAYER_STATE& owner) {
    LANGUAGE_TEXTS* texts = GetLanguageTexts();
    if (GAME_MODE == 0 && texts && std::string_view(texts->GetLanguageName()) == "RUSSIAN")
        return GetTeamDisplayName(owner.name);
    return owner.name;
}

// Step 6; false when the panel ends there.
bool BuildSinglePanel(GAME_OBJECT& object, PANEL_LAYOUT& window, int32_t top, int32_t& slot) {
    const OBJECT_TYPE& type = *object.type;
    const int owner = object.owner;
    if (HasPortrait(type)) AddObjectButton(-1, object, window, 0, 0, kPanelPhotoId);
    AddTextLine(window, kNameX, kNameY, ObjectName(object), kWhite);
    // No properties, but still true: the command page is tried for such a type as well.
    if (!HasPanelProperties(type)) return true;

    if (owner != LOCAL_PLAYER)
        if (const PLAYER_STATE* record = PlayerRecord(owner))
            AddTextLine(window, kNameX, kOwnerY, OwnerName(*record), record->colour);

    // Sight comes first and takes slot 0; with a range of 0 the life button moves up into that
    // place.
    if (const int32_t range = GetSightRange(object); range != 0) {
        const bool detector = IsDetectorType(type);
        slot = 0;
        AddNumberButton(window, top, slot, PropertySpriteOf(detector ? kDetectorSprite : kRadiusSprite), range,
                        detector ? kPropertyDetectorId : kPropertySightId);
    }
    AddPropertyButton(object.maxHitPoints, object.hitPoints, window, top, slot, PropertySpriteOf(kLifeSprite), 0,
                      kPropertyLifeId);

    // While built points are below the maximum hit points, sight and life are the only properties
    // shown, and only the local player's own object gets a cancel button.
    if (object.builtPoints < object.maxHitPoints || !HasPropertyFlag(type)) {
        if (owner == LOCAL_PLAYER) AddCancelButton(window);
        return false;
    }

    if (HasWeapon(type)) {
        // Strength is the sum of both damage figures; if they add up to 0, no slot is used.
        int32_t best = 0, second = 0;
        ComputeDamagePerSecond(object, best, second);
        if (const int32_t strength = best + second; strength != 0) {
            const bool magic = HasMagicWeapon(type);
            AddNumberButton(window, top, slot, PropertySpriteOf(magic ? kMagicStrengthSprite : kStrengthSprite),
                            strength, magic ? kPropertyMagicStrengthId : kPropertyStrengthId);
        }
    }
    // With a maximum of 100 the percentage equals the value: 35 gives 35 * 100 / 100 = 35%. The
    // same holds for magic protection below.
    if (const int32_t protection = object.defence + OwnerArmour(type, owner); protection != 0)
        AddPropertyButton(100, protection, window, top, slot, PropertySpriteOf(kProtectionSprite), 0,
                          kPropertyProtectionId);
    int32_t magic_base = 0, magic_bonus = 0;
    GetMagicDefence(object, magic_base, magic_bonus);
    if (const int32_t magic_protection = magic_base + magic_bonus; magic_protection != 0)
        AddPropertyButton(100, magic_protection, window, top, slot, PropertySpriteOf(kMagicProtectionSprite), 0,
                          kPropertyMagicProtectionId);

    const bool ally = CountsLocalAsAlly(owner);
    // Magic and invisibility are shown only for owners allied with the local player; the
    // properties above and the capacities below appear for everyone.
    if (ally) {
        const int32_t magic_maximum = MagicCapacity(type, owner);
        // Both tests are needed here: AddPropertyButton skips a button only when value, bonus and
        // maximum are all 0, so an empty store would otherwise show 0%.
        if (object.magic != 0 && magic_maximum != 0)
            AddPropertyButton(magic_maximum, object.magic, window, top, slot, PropertySpriteOf(kMagicSprite), 0,
                              kPropertyMagicId);
        if (object.invisibility != 0) {
            const bool healer = IsHealerType(type);
            // Where the type's maximum for this owner is 0, the caption falls back to the plain
            // number instead of a percentage.
            AddPropertyButton(type.maxInvisibility.At(owner), object.invisibility, window, top, slot,
                              PropertySpriteOf(healer ? kHealingSprite : kInvisibilitySprite), 0,
                              healer ? kPropertyHealingId : kPropertyInvisibilityId);
        }
    }
    if (const int32_t capacity = CarrierCapacity(type, owner); capacity > 0)
        AddNumberButton(window, top, slot, PropertySpriteOf(kTransportSprite), capacity, kPropertyTransportId);
    if (type.kind == kObjectBuilding) {
        // A building that does not grow inhabitants shows its fixed housing value. A dwelling
        // shows how many have grown so far, and nothing while that is 0.
        if (const int32_t housing = DwellingHousingValue(type); housing != 0) {
            if (!IsDwellingType(type))
                AddNumberButton(window, top, slot, PropertySpriteOf(kCapacitySprite), housing, kPropertyCapacityId);
            else if (object.populationGrown != 0)
                AddNumberButton(window, top, slot, PropertySpriteOf(kPopulationSprite), object.populationGrown,
                                kPropertyDwellersId);
        }
    }
    // Production, cargo and the command page are kept from players the owner does not count as
    // allies.
    if (!ally) return false;

    // A type index of 0xFFFF means nothing is being made. A building under way gets no progress
    // button either.
    if (object.command.code == kCommandProduce && object.command.type_index != 0xFFFF) {
        const OBJECT_TYPE* made = SessionTypeAt(object.command.type_index);
        if (made && made->kind != kObjectBuilding) {
            // The command's x holds the progress in units of the production time: 30 of 120 gives
            // 25%. The lower bound of 1 keeps a type with production time 0 from dividing by zero.
            const int32_t progress = object.command.x * 100 / std::max<int32_t>(1, made->productionTime);
            PANEL_BUTTON b = PlainButton(PortraitOf(*made), 227, 2, kPanelCancelId, true);
            // Uses the health thresholds, so the picture is red below 30% and loses its tint from
            // 70% on.
            b.tint = GetHealthColour(progress);
            b.caption = String((std::to_string(progress) + "%").c_str());
            b.captionColour = kWhite;
            b.centreCaption = 1;
            b.redrawMarker = 0;
            AddPanelButton(window, b);
        }
    }

    // The shared cargo list describes one carrier at a time, so it is used only if that carrier is
    // this very object.
    if (CARRIED_OBJECTS.carrier == &object) {
        int32_t n = 0;
        const int32_t count = std::clamp(CARRIED_OBJECTS.count, 0, kMaxCarriedObjects);
        // Cargo continues in the slots after the properties: with 5 of 16 taken, at most 11
        // carried units appear.
        for (int32_t i = 0; i < count && slot < kPropertySlotCount; ++i) {
            const GAME_OBJECT* carried = CARRIED_OBJECTS.items[size_t(i)];
            // A skipped entry uses neither a slot nor an id, so ids count the shown icons and are
            // not indexes into the cargo list.
            if (carried == nullptr || carried->type == nullptr || !IsCargoType(*carried->type)) continue;
            AddObjectButton(-1, *carried, window, SlotX(slot), SlotY(top, slot), kPanelCarriedFirstId + n);
            ++slot;
            ++n;
        }
    }
    return true;
}

// Step 7: the icons of several objects.
void BuildGroupPanel(const SELECTION& selection, PANEL_LAYOUT& window, int32_t top) {
    if (selection.count <= kPropertySlotCount) {
        for (int32_t i = 0; i < selection.count; ++i)
            AddObjectButton(-1, *selection.items[i], window, SlotX(i), SlotY(top, i), kPanelGroupFirstId + i);
        return;
    }
    const OBJECT_TYPE* types[kPropertySlotCount] = {};
    int32_t counts[kPropertySlotCount] = {};
    int32_t groups = 0;
    for (int32_t i = 0; i < selection.count; ++i) {
        const OBJECT_TYPE* type = selection.items[i]->type;
        int32_t g = 0;
        while (g < groups && types[g] != type) ++g;
        if (g == groups) {
            // Types stand in order of first appearance. Once 16 are listed, objects of a further
            // type are left out, while the walk goes on to count those of the listed types.
            if (groups == kPropertySlotCount) continue;
            types[groups++] = type;
        }
        ++counts[g];
    }
    // A fixed 100 per cent leaves group icons untinted, since a group has no single health.
    for (int32_t g = 0; g < groups; ++g)
        AddHealthButton(counts[g], PortraitOf(*types[g]), window, SlotX(g), SlotY(top, g), 100,
                        kPanelGroupFirstId + g);
}

// Step 8: the page of the shown list with its switch, page and cancel buttons.
void BuildCommandPage(const SELECTION& selection, PANEL_LAYOUT& window) {
    const GAME_OBJECT& first = *selection.items[0];
    // An object run by a computer player gets no command buttons even if its owner is an ally.
    if (HasComputerPlayer(first.owner) || !CountsLocalAsAlly(first.owner)) return;
    // Both lists are filled although one is shown, because the switch button depends on whether
    // the other has entries.
    FillCommandButtons(kButtonsProduction, PanelProductionList, first, 0, 0, false, -1, false);
    if (selection.count == 1)
        FillCommandButtons(kButtonsAbilities, PanelCommandList, first, 0, 0, true, -1, false);
    else
        BuildSelectionButtons(PanelCommandList, selection, kButtonsCommon, 0, nullptr);

    const bool production = PanelShowsProduction != 0;
    const COMMAND_BUTTON_LIST& shown = production ? PanelProductionList : PanelCommandList;
    const COMMAND_BUTTON_LIST& other = production ? PanelCommandList : PanelProductionList;
    const int32_t first_id = production ? kPanelProductionFirstId : kPanelCommandFirstId;
    const int32_t count = std::clamp(shown.count, 0, kMaxCommandButtons);
    for (int32_t n = 0; n < count; ++n) {
        // Turns the list index into a place on the page. On page 1, entry 13 gives p = 5, column 1
        // of row 1, so x = 61 and y = 160. The id still uses n, so it names the list entry
        // whatever the page.
        const int32_t p = n - PanelCommandPage * kCommandPagePositions;
        if (p < 0 || p >= kCommandPagePositions) continue;
        const COMMAND_BUTTON& entry = shown.buttons[n];
        PANEL_BUTTON b = PlainButton(entry.picture, (p % 4) * 53 + 8, (p / 4) * 48 + 112, first_id + n, true);
        // The bounds keep the button's sweep within 0 to 100, whatever the list entry holds.
        b.progress = std::clamp<int32_t>(entry.affordable, 0, 100);
        if (production) {
            b.caption = String(std::to_string(entry.command).c_str());
            b.captionColour = kWhite;
            b.captionOutline = kBlack;
        }
        AddPanelButton(window, b);
    }
    const OBJECT_TYPE& type = *first.type;
    if (production && type.kind == kObjectBuilding && ProducesUnits(type))
        AddPanelButton(window, PlainButton(PanelSprites.gather_button, 167, 63, kPanelRallyId, true));
    if (other.count > 0) AddPanelButton(window, PlainButton(PanelSprites.type_button, 167, 63, kPanelSwitchListId, true));
    if (PanelCommandPage > 0)
        AddPanelButton(window, PlainButton(PanelSprites.left_button, 224, 174, kPanelPreviousPageId, true));
    // The last page is (count - 1) / 8: 17 entries give 2, so pages 0 and 1 offer the next button,
    // while exactly 8 entries give 0 and none.
    if (count > 0 && (count - 1) / kCommandPagePositions > PanelCommandPage)
        AddPanelButton(window, PlainButton(PanelSprites.right_button, 224, 113, kPanelNextPageId, true));
    if ((PanelProductionList.count > 0 || PanelCommandList.count > 0) && HasPanelProperties(type)) AddCancelButton(window);
}

}  // namespace

int32_t GetHealthColour(int32_t percent) {
    if (percent >= 70) return -1;
    // The same shades in two pixel formats: red 20 of 31 is 0x5000 in 5-5-5 and 0xA000 in 5-6-5.
    // The yellow adds green, 20 in five bits or 40 in six.
    const bool fifteen = GetRasterState().bits_per_pixel == 15;
    if (percent < 30) return fifteen ? 0x5000 : 0xA000;
    return fifteen ? 0x5280 : 0xA500;
}

void AddPropertyButton(int32_t maximum, int32_t value, PANEL_LAYOUT& window, int32_t top, int32_t& slot,
                       int32_t sprite, int32_t bonus, int32_t id) {
    if (value == 0 && bonus == 0 && maximum == 0) return;
    PANEL_BUTTON b = PlainButton(sprite, SlotX(slot), SlotY(top, slot), id, false);
    std::string caption;
    // A negative value still takes its slot, only without a caption.
    if (value >= 0) {
        if (maximum != 0) {
            // Whole per cent, rounded down. A bonus is not shown here; without a maximum, value 12
            // and bonus 3 read "12+3".
            caption = std::to_string(value * 100 / maximum) + "%";
        } else {
            caption = std::to_string(value);
            if (bonus != 0) caption += "+" + std::to_string(bonus);
        }
    }
    b.caption = String(caption.c_str());
    b.captionColour = GAME_CONFIG.propertyDigitColour;
    b.centreCaption = 1;
    b.redrawMarker = 0;
    AddPanelButton(window, b);
    ++slot;
}

void AddHealthButton(int32_t count, int32_t sprite, PANEL_LAYOUT& window, int32_t x, int32_t y, int32_t percent,
                     int32_t id, int32_t progress) {
    PANEL_BUTTON b = PlainButton(sprite, x, y, id, true);
    b.tint = GetHealthColour(percent);
    b.progress = progress;
    if (count != 0) {
        b.caption = String(std::to_string(count).c_str());
        b.captionColour = kWhite;
        b.captionOutline = kBlack;
    }
    AddPanelButton(window, b);
}

void AddObjectButton(int32_t sprite, const GAME_OBJECT& object, PANEL_LAYOUT& window, int32_t x, int32_t y,
                     int32_t id) {
    // A given sprite is used as it is, without looking at the type. When -1 finds no portrait,
    // nothing is added, but the caller's position and id still advance in group lists, so the
    // place stays empty.
    if (sprite == -1) {
        if (object.type == nullptr || !HasPortrait(*object.type)) return;
        sprite = PortraitOf(*object.type);
    }
    AddHealthButton(0, sprite, window, x, y, HealthPercent(object), id);
}

void BuildMainPanel(SELECTION& selection, PANEL_LAYOUT& window) {
    const bool second_race = LocalRace() == kKarvonRace;
    const int32_t top = second_race ? 21 : 23;
    PropertyRowPitch = second_race ? 50 : 49;
    PropertyColumnPitch = 51;
    // Emptied before any early return, so a cell, an empty selection or a foreign object leaves no
    // entries of an earlier frame behind.
    PanelProductionList.count = 0;
    PanelCommandList.count = 0;
    int32_t slot = 0;

    AddFixedButtons(selection, window, second_race);

    // Page and list are chosen anew only when the selection differs from the remembered one;
    // otherwise the player's paging and switching would be undone every frame. A new selection
    // starts with production if its first object is a producing building.
    if (!SelectionEqualsPrevious(selection)) {
        RememberSelection(selection);
        PanelCommandPage = 0;
        const GAME_OBJECT* first =
            selection.kind == kSelectionObjects && selection.count > 0 && selection.items ? selection.items[0] : nullptr;
        PanelShowsProduction = first && first->type && IsProducingBuilding(*first->type) ? 1 : 0;
    }

    if (selection.kind == kSelectionCell) {
        BuildCellPanel(selection, window);
        return;
    }
    // The filter must run before the count is looked at: dropped entries can turn a group into a
    // single object, or leave nothing to show.
    if (selection.kind != kSelectionObjects || !KeepShownObjects(selection)) return;

    if (selection.count == 1) {
        if (!BuildSinglePanel(*selection.items[0], window, top, slot)) return;
    } else {
        BuildGroupPanel(selection, window, top);
    }
    BuildCommandPage(selection, window);
}

int32_t DrawInterfacePanel(SELECTION& selection, bool anyButtonHeld, bool doubleClick) {
    if (PanelWindows == nullptr) return kPanelOutside;
    PANEL_WINDOW& window = PanelWindows[kMainPanelWindow];
    // The builders only append, so without this reset each frame would pile its elements onto the
    // last.
    window.textLineCount = window.pictureCount = window.buttonCount = 0;
    BuildMainPanel(selection, window);
    if (doubleClick) window.lastPressed = 1;
    return DrawPanelWindow(window, nullptr, anyButtonHeld);
}
