/*
 * Builds and draws two panel windows: the pop-up of commands for what lies under the mouse, and
 * the tooltip of a button. BuildCommandPopup turns CommandPopup.target, which the caller sets
 * beforehand, into flags, gathers the matching buttons in CommandPopup.list and places them in a
 * nearly square grid. DrawCommandPopup lays that window out and copies it to the frame.
 * BuildTooltip maps a button id back to its entry; for pop-up ids it reads the list, ownCount,
 * builders and target in CommandPopup, so these must still be those of the last build. Frame()
 * supplies inputs from outside, such as the view's edges and the panel's button lists.
 */
#include "view/command_popup.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/base/cp1251.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/stretch_blit.h"
#include "engine/text/language_texts.h"
#include "map/map_grid.h"
#include "sim/abilities.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/object_create.h"
#include "sim/player_state.h"
#include "sim/selection.h"
#include "sim/session.h"
#include "sim/spells.h"
#include "sim/type_flags.h"
#include "view/display_names.h"
#include "view/object_panel.h"
#include "view/panel_layout.h"

COMMAND_POPUP CommandPopup;
// The id of the tooltip drawn last; 0 after a call of DrawButtonTooltip that had nothing to draw.
int32_t LAST_TOOLTIP = 0;

namespace {

constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kPopupOwnTint = 0xFFFF;
constexpr int32_t kCostRowPitch = 20;
constexpr int32_t kFirstPropertyId = 220;

POPUP_FRAME& Frame() {
    static POPUP_FRAME frame;
    return frame;
}

Sprite* FindSprite(int32_t number) {
    return CurrentSpriteManager && number >= 0 ? CurrentSpriteManager->GetSprite(number) : nullptr;
}

// A missing sprite counts as 0 wide, so AddCostIcon still places its number, just further left.
int SpriteWidth(int32_t number) {
    const Sprite* sprite = FindSprite(number);
    return sprite ? sprite->Width() : 0;
}

int TextWidth(int font, const char* text) {
    int width = 0;
    int height = 0;
    if (CurrentFontList) CurrentFontList->MeasureText(font, text, width, height);
    return width;
}

String Number(int64_t value) { return String(std::to_string(value)); }

bool IsLocalAllyOwner(int owner) {
    // The local player counts the owner as an ally.
    if (owner == LOCAL_PLAYER) return true;
    if (LOCAL_PLAYER < 0 || LOCAL_PLAYER >= kPlayerRecordCount || owner < 0 || owner >= kPlayerRecordCount)
        return false;
    return PLAYERS[LOCAL_PLAYER].allied[static_cast<size_t>(owner)] != 0;
}

// The opposite direction to IsLocalAllyOwner, and the two can differ. If the local player lists
// player 2 as an ally but player 2 does not list the local player, ObjectFlags gives 2's objects
// the ally flags, yet BuildCommandPopup does not take them as primary.
bool OwnerCountsLocalAsAlly(int owner) {
    if (owner == LOCAL_PLAYER) return true;
    if (LOCAL_PLAYER < 0 || LOCAL_PLAYER >= kPlayerRecordCount || owner < 0 || owner >= kPlayerRecordCount)
        return false;
    return PLAYERS[owner].allied[static_cast<size_t>(LOCAL_PLAYER)] != 0;
}

// The sprite of the landscape object at the cell of the current map, null when none is left.
const Sprite* LandscapeSprite(int32_t x, int32_t y) {
    const MapGrid* map = CurrentMap();
    if (map == nullptr || !map->InMap(x, y)) return nullptr;
    const uint16_t number = map->Cell(x, y).object_sprite;
    return number == kNoSprite ? nullptr : FindSprite(number);
}

// Bits 4 to 6 hold the landscape class: a kind of 0x23 masks to 0x20, which is stone. Any class
// outside 1 to 3, class 0 included, counts as the second mineral.
uint32_t LandscapeFlags(const Sprite& sprite) {
    switch (sprite.landscape_kind & 0x70) {
        case 0x10: return kTargetTree;
        case 0x20: return kTargetStone;
        case 0x30: return kTargetMineral1;
        default: return kTargetMineral2;
    }
}

struct SPELL_FLAG {
    int spell;  // index into MagicObjects
    uint32_t flag;
};
// Spells 3 and 4 have no entry, so they never add a flag to a target.
constexpr SPELL_FLAG kSpellFlags[] = {{0, kTargetTakeMagic}, {1, kTargetBerserker}, {2, kTargetVacuum},
                                      {5, kTargetAutoFight}, {6, kTargetMine},      {7, kTargetConvert},
                                      {8, kTargetNight}};

// Foreign objects and allied ones get separate sets of flags. A foreign building gets its one flag
// and no spell is tested on it; a foreign object of another kind also gets a flag for each listed
// spell that can target it. Allied objects get flags for what they lack: hit points or magic.
uint32_t ObjectFlags(GAME_OBJECT& object) {
    const OBJECT_TYPE* type = object.type;
    if (type == nullptr) return 0;
    const bool building = type->kind == kObjectBuilding;
    if (!IsLocalAllyOwner(object.owner)) {
        if (building) return kTargetOtherBuilding;
        uint32_t flags = kTargetOtherObject;
        for (const SPELL_FLAG& s : kSpellFlags) {
            Magic* magic = MagicObjects[s.spell];
            if (magic != nullptr && Magic::CanTarget(*magic, object)) flags |= s.flag;
        }
        return flags;
    }
    uint32_t flags = building ? kTargetAllyBuilding : kTargetAllyObject;
    const bool damaged = object.hitPoints < object.maxHitPoints;
    if (damaged && IsRepairableType(*type)) flags |= kTargetRepairable;
    // The heal flag stands for the second repair flag of a type.
    if (damaged && IsHealableType(*type)) flags |= kTargetHealable;
    // An object at its maximum gets no flag, and neither does one whose maximum is 0, since 0 is
    // not below 0.
    if (object.magic < type->maxMagic.At(object.owner)) flags |= kTargetMagicLow;
    return flags;
}

// A maximum of 0 reads as full health and avoids the division. The percentage is cut, not rounded:
// 50 of 120 gives 41, and 1 of 300 gives 0.
int32_t HealthPercent(const GAME_OBJECT& object) {
    return object.maxHitPoints == 0 ? 100 : object.hitPoints * 100 / object.maxHitPoints;
}


bool HasObjects(const SELECTION& selection) {
    return selection.kind == kSelectionObjects && selection.count > 0 && selection.items;
}

// Builders is true unless some selected object is not of a builder type.
bool SelectionBuilders(const SELECTION& selection) {
    // Without selected objects the answer is true, so a pop-up on a bare cell then asks for the
    // production buttons.
    if (!HasObjects(selection)) return true;
    const int32_t count = std::min(selection.count, kSelectionCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const GAME_OBJECT* o = selection.items[i];
        // An empty slot is passed over, but an object without a type counts as no builder.
        if (o != nullptr && (o->type == nullptr || !IsBuilderType(*o->type))) return false;
    }
    return true;
}

bool IsLiveTarget(const GAME_OBJECT& object) {
    return object.type != nullptr && object.parent == nullptr && object.hidden == 0;
}

// Columns: the square root rounded to the nearest, halves up.
int32_t PopupColumns(int32_t count) { return std::max(1, static_cast<int32_t>(std::floor(std::sqrt(count) + 0.5))); }

// The index comes from a button id and may lie past the end of the list, for instance when the
// list has become shorter since. Null then leaves the tooltip's content empty.
const COMMAND_BUTTON* ListEntry(const COMMAND_BUTTON_LIST* list, int32_t index) {
    if (list == nullptr || index < 0 || index >= std::min(list->count, kMaxCommandButtons)) return nullptr;
    return &list->buttons[index];
}

struct TOOLTIP_CONTENT {
    String title;
    COST cost;
};

// The title depends on the code alone. The cost comes from the first selected object with a usable
// item for that code, so a mixed selection shows one object's cost, not a sum. Without such an
// object the title stands without a cost.
void CommandContent(int32_t code, const SELECTION& selection, LANGUAGE_TEXTS& texts, TOOLTIP_CONTENT& out) {
    if (code >= 0 && code < kCommandCodeCount && CommandInfoTable[code].label != nullptr)
        out.title = String(texts.GetText(CommandInfoTable[code].label));
    if (!HasObjects(selection)) return;
    const int32_t count = std::min(selection.count, kSelectionCapacity);
    for (int32_t i = 0; i < count; ++i) {
        const GAME_OBJECT* o = selection.items[i];
        if (o == nullptr || o->type == nullptr) continue;
        const OBJECT_TYPE& type = *o->type;
        for (size_t k = 0; k < type.commands.size(); ++k) {
            const TYPE_COMMAND& item = type.commands[k];
            // A type may list one code in several items; the first that is both researched and
            // applicable sets the cost.
            if (item.commandCode != code || !IsAbilityResearched(o->owner, type, item) ||
                !IsAbilityApplicable(*o, item))
                continue;
            ORDER_REQUEST request;
            request.kind = kRequestAbility;
            request.type = &type;
            request.itemIndex = static_cast<int32_t>(k);
            GetOrderCost(out.cost, o->owner, request);
            return;
        }
    }
}

// The costs are taken straight from the type's fields, without regard to any player. Population is
// filled for units alone, so a building's tooltip has no population icon.
void TypeContent(int32_t index, LANGUAGE_TEXTS& texts, TOOLTIP_CONTENT& out) {
    const OBJECT_TYPE* type = SessionTypeAt(index);
    if (type == nullptr) return;
    // No type field holds a level, so no title carries the level letter.
    out.title = String(texts.GetText(type->name.view()));
    out.cost.wood = type->costWood;
    out.cost.stone = type->costStone;
    out.cost.mineral1 = type->costMineral1;
    out.cost.mineral2 = type->costMineral2;
    if (type->kind == kObjectUnit) out.cost.population = TypePopulation(*type);
}

const GAME_OBJECT* FirstLocalSelected() {
    const SELECTION& s = PlayerSelection(LOCAL_PLAYER);
    return HasObjects(s) ? s.items[0] : nullptr;
}

// "a", then "+b" when b is not 0.
String WithBonus(int32_t a, int32_t b) {
    String text = Number(a);
    if (b != 0) text = text + String("+") + Number(b);
    return text;
}

// An id without a case here, such as 226 or 230, gives an empty text, and the tooltip shows the
// label alone.
String PropertyNumbers(int32_t id, const GAME_OBJECT& o) {
    const OBJECT_TYPE* type = o.type;
    if (type == nullptr) return String();
    switch (id) {
        case 220: return Number(o.hitPoints) + String("/") + Number(o.maxHitPoints);
        case 221: return WithBonus(o.defence, OwnerArmour(*type, o.owner));
        case 222: {
            int32_t base = 0, bonus = 0;
            GetMagicDefence(o, base, bonus);
            return WithBonus(base, bonus);
        }
        case 223: return Number(o.magic) + String("/") + Number(type->maxMagic.At(o.owner));
        case 224:
        case 225: {
            String text = Number(o.invisibility);
            // With a maximum of 0 the current value stands alone, without "/0".
            const int32_t maximum = type->maxInvisibility.At(o.owner);
            if (maximum != 0) text = text + String("/") + Number(maximum);
            return text;
        }
        case 228:
        case 229: {
            int32_t best = 0, second = 0;
            ComputeDamagePerSecond(o, best, second);
            return WithBonus(best, second);
        }
        default: return String();
    }
}

// Keys for GetText, in the order of the button ids: the first belongs to id 220, the last to 232.
// An entry put in the middle would shift the labels after it away from the cases in
// PropertyNumbers.
const char* const kPropertyLabels[] = {
    "Свойство жизнь"_cp,          "Свойство защита"_cp,       "Свойство магическая защита"_cp,
    "Свойство магия"_cp,          "Свойство невидимость"_cp,  "Свойство здоровье"_cp,
    "Свойство транспорт"_cp,      "Свойство определитель"_cp, "Свойство сила"_cp,
    "Свойство магическая сила"_cp, "Свойство радиус"_cp,      "Свойство вместимость"_cp,
    "Свойство население"_cp};
constexpr int32_t kPropertyCount = static_cast<int32_t>(std::size(kPropertyLabels));

// The radar's label followed by the local player's landing stock: a slot with 3 of a type adds
// three spaces, the type's name and "[3]". Empty slots are left out, and a slot whose type is not
// found still shows its count.
String RadarTitle(LANGUAGE_TEXTS& texts) {
    String text(texts.GetText("Радар"_cp));
    if (LOCAL_PLAYER < 0 || LOCAL_PLAYER >= kPlayerRecordCount) return text;
    for (const LANDING_SLOT& slot : PLAYERS[LOCAL_PLAYER].landingStock) {
        if (slot.count == 0) continue;
        const OBJECT_TYPE* type = SessionTypeAt(slot.type);
        const String name = type ? String(texts.GetText(type->name.view())) : String();
        text = text + String("   ") + name + String("[") + Number(slot.count) + String("]");
    }
    return text;
}

void ButtonContent(int32_t id, LANGUAGE_TEXTS& texts, TOOLTIP_CONTENT& out) {
    switch (id) {
        case 203: out.title = String(texts.GetText("Таблицу влево"_cp)); return;
        case 204: out.title = String(texts.GetText("Таблицу вправо"_cp)); return;
        case 205: out.title = String(texts.GetText("Тип таблицы"_cp)); return;
        case 206: out.title = String(texts.GetText("Главное меню"_cp)); return;
        case 207: out.title = String(texts.GetText("Chat")); return;
        case 213: out.title = String(texts.GetText("Политика"_cp)); return;
        case 215: out.title = RadarTitle(texts); return;
        default: break;
    }
    // Ids from 220 index the labels: 223 gives 3. Ids outside the table, such as 233, leave the
    // title empty.
    const int32_t property = id - kFirstPropertyId;
    if (property < 0 || property >= kPropertyCount) return;
    const GAME_OBJECT* o = FirstLocalSelected();
    // Property titles describe the first selected object, so without one even the label is left
    // out.
    if (o == nullptr) return;
    out.title = String(texts.GetText(kPropertyLabels[property])) + PropertyNumbers(id, *o);
}

}  // namespace

POPUP_FRAME& GetPopupFrame() { return Frame(); }
void ResetPopupFrame() { Frame() = POPUP_FRAME{}; }

bool IsBuilderType(const OBJECT_TYPE& type) { return KeepsProductionButtons(type); }

// Landscape whose sprite has gone is treated like a bare cell, while a missing object gives no
// flags at all.
uint32_t GetTargetFlags(const PICK_TARGET& target) {
    switch (target.kind) {
        case kPickCell: return kTargetNothing;
        case kPickLandscape: {
            const Sprite* sprite = LandscapeSprite(target.x, target.y);
            return sprite ? LandscapeFlags(*sprite) : kTargetNothing;
        }
        case kPickObject: return target.object ? ObjectFlags(*target.object) : 0;
        default: return 0;
    }
}

// Returns false when there is nothing to show. The button counts are cleared first, so a failed
// build leaves an empty list and window instead of the entries of an earlier target; the pop-up's
// size and position keep their old values.
bool BuildCommandPopup(const SELECTION& selection, int32_t x, int32_t y) {
    COMMAND_POPUP& p = CommandPopup;
    PANEL_WINDOW& window = PanelWindows[kCommandPopupWindow];
    window.textLineCount = window.pictureCount = window.buttonCount = 0;
    p.list.count = 0;
    p.ownCount = 0;
    p.builders = SelectionBuilders(selection);
    const uint32_t flags = GetTargetFlags(p.target);
    Frame().markTarget(p.target);

    // -1 stays for a target that gets no pop-up. Of the other values, only kButtonsProduction
    // makes a difference below; the rest lead to the same mode.
    int32_t fill = -1;
    GAME_OBJECT* primary = nullptr;
    GAME_OBJECT* object = nullptr;
    if (p.target.kind == kPickCell) {
        fill = p.builders ? kButtonsProduction : kButtonsAbilities;
    } else if (p.target.kind == kPickLandscape) {
        if (LandscapeSprite(p.target.x, p.target.y) != nullptr) fill = 9;
    } else if (p.target.kind == kPickObject && p.target.object != nullptr && IsLiveTarget(*p.target.object)) {
        object = p.target.object;
        fill = 9;
        // The target leads the list with its own commands only when it is itself selected and its
        // owner counts the local player as an ally.
        if (OwnerCountsLocalAsAlly(object->owner) && IsInSelection(selection, *object)) primary = object;
    }
    if (fill < 0) return false;
    // Every fill but the builders' production lists the commands the target's flags accept.
    const int32_t mode = fill == kButtonsProduction ? kButtonsProduction : kButtonsByTarget;
    BuildSelectionButtons(p.list, selection, mode, flags, primary);
    if (primary != nullptr) {
        // The target's own entries are those its type gives before the selection's.
        COMMAND_BUTTON_LIST own;
        // The scratch list is filled just for its length, which tells where the target's own
        // entries end in p.list. The mode follows the target's type, and BuildTooltip makes the
        // same test to read these entries as types or as commands.
        const int32_t ownMode = KeepsProductionButtons(*primary->type) ? kButtonsProduction : kButtonsAbilities;
        FillCommandButtons(ownMode, own, *primary, flags, 0, false, -1, false);
        p.ownCount = std::min(own.count, p.list.count);
    }
    const int32_t count = std::min(p.list.count, kMaxCommandButtons);
    if (count <= 0) return false;

    // Five entries give 2 columns (the root is 2.24) and 3 rows; seven give 3 columns (2.65) and 3
    // rows, the last with a single entry.
    const int32_t columns = PopupColumns(count);
    const int32_t rows = (count + columns - 1) / columns;
    p.width = columns * kPopupCell;
    p.height = rows * kPopupCell;
    p.x = x;
    p.y = y;
    // The pop-up opens to the other side of the mouse when it would come within 4 pixels of the
    // edge. With viewRight = 800, x = 700 and a width of 96, the sum is exactly 800, so it flips
    // and starts at 604.
    const bool leftwards = Frame().viewRight <= x + p.width + 4;
    const bool upwards = Frame().panelTop <= y + p.height + 4;
    if (leftwards) p.x = x - p.width;
    if (upwards) p.y = y - p.height;

    const int32_t health = object ? HealthPercent(*object) : 100;
    for (int32_t i = 0; i < count; ++i) {
        const COMMAND_BUTTON& entry = p.list.buttons[i];
        const int32_t column = i % columns, row = i / columns;
        // A flipped pop-up is also filled from the far side, so that the first entry stays next to
        // the mouse whichever way it opens.
        const int32_t ex = leftwards ? p.width - 45 - column * kPopupCell : column * kPopupCell;
        const int32_t ey = upwards ? p.height - 45 - row * kPopupCell : row * kPopupCell;
        const int32_t progress = entry.affordable;  // 100 - unavailability
        // Over an object, the entries after its own belong to the selection and carry the target's
        // health. Their ids start again from 0 at the boundary: with ownCount = 3, entry 5 gets
        // kPopupSelectionId + 2. Over a cell or landscape ownCount is 0 and the ids simply follow
        // the index.
        if (object != nullptr && i >= p.ownCount) {
            AddHealthButton(0, entry.picture, window, ex, ey, health, kPopupSelectionId + (i - p.ownCount), progress);
            continue;
        }
        PANEL_BUTTON b;
        b.x = ex;
        b.y = ey;
        b.sprite = entry.picture;
        b.progress = progress;
        if (object != nullptr) {
            b.tint = kPopupOwnTint;
            b.id = kPopupOwnId + i;
        } else {
            b.id = kPopupSelectionId + i;
        }
        AddPanelButton(window, b);
    }
    return true;
}

int32_t DrawCommandPopup(const SELECTION& selection, int32_t x, int32_t y) {
    if (PanelWindows == nullptr || !BuildCommandPopup(selection, x, y)) return 0;
    COMMAND_POPUP& p = CommandPopup;
    PANEL_WINDOW& window = PanelWindows[kCommandPopupWindow];
    // The layout is done again only when the size changes. A pop-up that merely moves keeps its
    // panel surface.
    if (p.width != p.lastWidth || p.height != p.lastHeight) {
        PANEL_LAYOUT layout;
        layout.flags = kPanelFillBackground | kPanelDrawBorder | kPanelFitToContent;
        layout.backgroundColour = 0;
        layout.borderWidth = 2;
        layout.borderColour = 0xFFFFFF;
        layout.marginX = layout.marginY = 2;
        const int texts = window.textLineCount, pictures = window.pictureCount, buttons = window.buttonCount;
        LayoutPanel(window, p.x, p.y, p.width, p.height, layout);
        // The counts saved before LayoutPanel are put back, so the entries just built are drawn
        // whatever the layout did to the counts.
        window.textLineCount = texts;
        window.pictureCount = pictures;
        window.buttonCount = buttons;
        p.lastWidth = p.width;
        p.lastHeight = p.height;
    }
    const int32_t result = DrawPanelWindow(window, nullptr, Frame().anyButtonHeld);
    if (window.panelSurface && CurrentSpriteManager && CurrentSpriteManager->frame_surface) {
        const G_RECT source{0, 0, window.panelSurface->GetWidth(), window.panelSurface->GetHeight()};
        // Taken from p and not from the window, whose position may be that of an earlier layout.
        // The size equals the source's, so nothing is scaled.
        const G_RECT destination{p.x, p.y, p.x + source.right, p.y + source.bottom};
        StretchBlit(source, CurrentSpriteManager->frame_surface, destination, window.panelSurface,
                    kStretchKeyed | kStretchApplyKey, false);
    }
    return result;
}

// BuildTooltip splits the two upper ranges in half: 300 to 349 are the target's own pop-up entries
// and 350 to 399 the selection's, 500 to 549 the command list and 550 to 599 the production list.
bool HasTooltip(int32_t id) {
    return (id >= 201 && id <= 240) || (id >= 300 && id <= 399) || (id >= 500 && id <= 599);
}

// Returns the x for the next icon on the row. At x = 0, an icon 16 wide puts the number at 19, and
// a number 20 wide makes the result 44. The number is measured in window.font, which must be set
// before.
int32_t AddCostIcon(int32_t sprite, PANEL_LAYOUT& window, int32_t x, int32_t y, int32_t value) {
    PANEL_PICTURE picture;
    picture.x = x;
    picture.y = y;
    picture.sprite = sprite;
    AddPanelPicture(window, picture);
    const int32_t textX = x + SpriteWidth(sprite) + 3;
    PANEL_TEXT_LINE line;
    line.x = textX;
    line.y = y;
    line.text = Number(value);
    line.colour = line.hoverColour = kWhite;
    AddPanelTextLine(line, window);
    return textX + TextWidth(window.font, line.text.c_str()) + 5;
}

void BuildTooltip(int32_t id, const SELECTION& selection, PANEL_LAYOUT& window, LANGUAGE_TEXTS& texts) {
    window.textLineCount = window.pictureCount = window.buttonCount = 0;
    const COMMAND_POPUP& p = CommandPopup;
    const POPUP_FRAME& frame = Frame();
    TOOLTIP_CONTENT content;
    // An entry of a production list is looked up by its value, a type index; any other by its
    // command code.
    auto entryContent = [&](const COMMAND_BUTTON* entry, bool asType) {
        if (entry == nullptr) return;
        if (asType)
            TypeContent(entry->value, texts, content);
        else
            CommandContent(entry->command, selection, texts, content);
    };
    if (id >= 550 && id <= 599) {
        entryContent(ListEntry(frame.productionList, id - 550), true);
    } else if (id >= 500 && id <= 549) {
        entryContent(ListEntry(frame.commandList, id - 500), false);
    } else if (id == 201) {
        CommandContent(0, selection, texts, content);
    } else if (id == 202) {
        CommandContent(38, selection, texts, content);
    } else if (id >= 300 && id <= 349) {
        const GAME_OBJECT* target = p.target.kind == kPickObject ? p.target.object : nullptr;
        const bool builder = target != nullptr && target->type != nullptr && IsBuilderType(*target->type);
        entryContent(ListEntry(&p.list, id - 300), builder);
    } else if (id >= 350 && id <= 399) {
        // The same condition under which BuildCommandPopup fills the list with production buttons.
        // If one changes, the other must follow, or type indices would be read as command codes.
        const bool asType = p.target.kind == kPickCell && p.builders;
        // Adds back the ownCount that was taken off when the id was given: with ownCount = 3, id
        // 352 is entry 5.
        entryContent(ListEntry(&p.list, p.ownCount + (id - 350)), asType);
    } else {
        ButtonContent(id, texts, content);
    }
    if (id >= 300 && id <= 399) {
        // The pop-up shows the names without their two leading characters.
        const std::string_view title = content.title.view();
        // A title of two characters or fewer becomes empty. The test is needed because substr
        // throws when its start lies past the end.
        content.title = String(title.size() > 2 ? title.substr(2) : std::string_view());
    }

    PANEL_TEXT_LINE line;
    line.text = content.title;
    line.colour = line.hoverColour = kWhite;
    AddPanelTextLine(line, window);
    const auto& sprites = InterfaceSprites.resources;
    // The order must match that of the resource sprites, as one index picks both the value and its
    // icon.
    const int32_t values[7] = {content.cost.wood,  content.cost.stone,        content.cost.mineral1,
                               content.cost.mineral2, content.cost.magic, content.cost.invisibility,
                               content.cost.population};
    int32_t shown = 0, x = 0, y = 0;
    for (int k = 0; k < 7; ++k) {
        if (values[k] == 0) continue;
        // Two costs to a row, and zero costs take no place. Wood, the first mineral and population
        // put wood and the mineral side by side at y = 20 and population at y = 40. The step comes
        // before the first icon, which keeps the title's line free.
        if (shown % 2 == 0) {
            x = 0;
            y += kCostRowPitch;
        }
        x = AddCostIcon(sprites[k], window, x, y, values[k]);
        ++shown;
    }
}

void DrawButtonTooltip(int32_t id, int32_t x, int32_t y) {
    if (!HasTooltip(id) || PanelWindows == nullptr) {
        LAST_TOOLTIP = 0;
        return;
    }
    LANGUAGE_TEXTS* texts = GetLanguageTexts();
    PANEL_WINDOW& window = PanelWindows[kTooltipWindow];
    if (texts == nullptr) {
        LAST_TOOLTIP = 0;
        return;
    }
    PANEL_LAYOUT layout;
    layout.flags = kPanelFillBackground | kPanelDrawBorder | kPanelFitToContent;
    layout.borderWidth = 1;
    layout.borderColour = 0xFF5000;
    layout.marginX = layout.marginY = 1;
    layout.font = Frame().textFont;
    // Set before BuildTooltip, which measures the cost numbers in this font to space the icons.
    window.font = layout.font;
    BuildTooltip(id, PlayerSelection(LOCAL_PLAYER), window, *texts);
    const int count_texts = window.textLineCount, pictures = window.pictureCount, buttons = window.buttonCount;
    LayoutPanel(window, x, y, -1, -1, layout);
    window.textLineCount = count_texts;
    window.pictureCount = pictures;
    window.buttonCount = buttons;
    // The tooltip stands above y, which can be worked out only once the layout has given the
    // height.
    window.y = y - window.height;
    DrawPanelWindow(window, nullptr, Frame().anyButtonHeld);
    int32_t right = Frame().screenWidth;
    // Without a screen width in the frame inputs, the frame surface's own width is the limit.
    if (right <= 0 && CurrentSpriteManager && CurrentSpriteManager->frame_surface)
        right = CurrentSpriteManager->frame_surface->GetWidth();
    // Pushes the tooltip back from the right edge: with right = 800, a window 100 wide at x = 750
    // moves to 700. It has been drawn into its panel surface by now, so the shift decides where
    // the copy below goes.
    if (right > 0 && window.x + window.width > right) window.x = right - window.width;
    if (window.panelSurface && CurrentSpriteManager && CurrentSpriteManager->frame_surface) {
        const G_RECT source{0, 0, window.panelSurface->GetWidth(), window.panelSurface->GetHeight()};
        const G_RECT destination{window.x, window.y, window.x + source.right, window.y + source.bottom};
        StretchBlit(source, CurrentSpriteManager->frame_surface, destination, window.panelSurface,
                    kStretchKeyed | kStretchApplyKey, false);
    }
    LAST_TOOLTIP = id;
}
