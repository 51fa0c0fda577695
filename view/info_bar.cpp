/*
 * Draws one player's name and stocks as a row of counters, then a caption for the thing under the
 * mouse. DrawTopInfoBar takes the counters as data from GetStockCounters and hands them one by one
 * to DrawResourceCounter, while GetHoverText picks the caption and its colour. Player records,
 * sprites and fonts are looked up on each call, so the bar keeps no state of its own. The one
 * thing it changes outside the surface is the hover target, whose kind is reset when its landscape
 * object is gone.
 */
#include "view/info_bar.h"

#include <string>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "engine/base/cp1251.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/text_draw.h"
#include "engine/text/language_texts.h"
#include "map/map_grid.h"
#include "sim/command_queue.h"
#include "sim/costs.h"
#include "sim/game_object.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "view/display_names.h"

namespace {

constexpr int32_t kKarvonRace = 2;
// The values of ORDER_TARGET::kind that have a caption; others give an empty text.
constexpr int32_t kHoverLandscape = 1;
constexpr int32_t kHoverObject = 2;
constexpr int32_t kLandscapeColour = 0xE0E0;
constexpr int32_t kOwnColour = 0xFF00;
constexpr int32_t kAllyColour = 0xC0C0;
constexpr int32_t kEnemyColour = 0xFF0000;
constexpr int32_t kWhite = 0xFFFFFF;
constexpr int32_t kBlack = 0x000000;
constexpr int32_t kHoverX = 40;
constexpr int32_t kHoverRise = 75;

// Indexes of InterfaceSprites.resources.
enum { kWoodSprite, kStoneSprite, kMineral1Sprite, kMineral2Sprite, kMagicSprite, kInvisibilitySprite, kPopulationSprite };

int TextWidth(int font, const char* text) {
    int width = 0;
    int height = 0;
    if (CurrentFontList) CurrentFontList->MeasureText(font, text, width, height);
    return width;
}

Sprite* FindSprite(int32_t number) {
    // A negative number, such as the default -1 of a counter, becomes null. DrawSpriteAt skips
    // null, so the counter still shows its value.
    return CurrentSpriteManager && number >= 0 ? CurrentSpriteManager->GetSprite(number) : nullptr;
}

void DrawSpriteAt(GSurface* surface, Sprite* sprite, int32_t x, int32_t y) {
    SpriteManager* manager = CurrentSpriteManager;
    if (surface == nullptr || sprite == nullptr || manager == nullptr) return;
    // The frame's own target and clip window go on after the bar.
    const kl::RasterTargetScope keep;
    kl::SelectTargetSurface(manager, surface);
    // Widened to the whole surface, so that the view's smaller clip window does not cut the bar's
    // sprites.
    manager->SetClipWindow(0, 0, surface->GetWidth(), surface->GetHeight());
    sprite->Draw(0, x, y, 0);
}

const PLAYER_STATE* PlayerRecord(int player) {
    // Player numbers outside the table give null, which callers must test.
    return player >= 0 && player < kPlayerRecordCount ? &PLAYERS[player] : nullptr;
}

const char* LandscapeLabel(int kind) {
    // Bits 4 to 6 alone choose the label: 0x23 becomes 0x20, the stone. Values other than the
    // three cases, 0 included, fall to the label of mineral 2.
    switch (kind & 0x70) {
        case 0x10:
            return LngLabel("Комментарий к выбранному дереву"_cp);
        case 0x20:
            return LngLabel("Комментарий к выбранному камню"_cp);
        case 0x30:
            return LngLabel("Комментарий к выбранному минералу1"_cp);
        default:
            return LngLabel("Комментарий к выбранному минералу2"_cp);
    }
}

String LandscapeHoverText(ORDER_TARGET& hover, LANGUAGE_TEXTS& texts) {
    const MapGrid* map = CurrentMap();
    const Sprite* sprite = nullptr;
    // InMap has to come before Cell, which is asked just for places on the map.
    if (map && map->InMap(hover.x, hover.y)) {
        const uint16_t number = map->Cell(hover.x, hover.y).object_sprite;
        if (number != kNoSprite) sprite = FindSprite(number);
    }
    if (sprite == nullptr) {
        // Written to the caller's target, so after this call it no longer counts as a landscape
        // hover. No map, a place off the map, an empty cell and an unknown sprite all end here.
        hover.kind = 0;
        return String();
    }
    return String(texts.GetText(LandscapeLabel(sprite->landscape_kind)));
}

String ObjectHoverText(const GAME_OBJECT& object, int32_t& colour, LANGUAGE_TEXTS& texts) {
    String text;
    // An object's own name goes before that of its type; with neither the text stays empty, but
    // the colour is still set.
    if (!object.name.IsEmpty())
        text = GAME_MODE == 0 ? GetCharacterDisplayName(object.name, texts) : object.name;
    else if (object.type)
        text = String(texts.GetText(object.type->name.view()));
    const PLAYER_STATE* owner = PlayerRecord(object.owner);
    // The owner's table is asked about the local player, not the other way round. An owner without
    // a record counts as not allied.
    const bool allied = owner && LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount && owner->allied[LOCAL_PLAYER];
    colour = object.owner == LOCAL_PLAYER ? kOwnColour : allied ? kAllyColour : kEnemyColour;
    return text;
}

void DrawOutlinedText(GSurface* surface, const char* text, int font, int32_t x, int32_t y, int32_t colour) {
    static constexpr int kOffsets[4][2] = {{-1, -1}, {1, -1}, {-1, 1}, {1, 1}};
    // The four black copies, one pixel off along the diagonals, go first so that the coloured text
    // lies on top.
    for (const auto& d : kOffsets) DrawText(text, font, x + d[0], surface, y + d[1], kBlack, COLOR_DEFAULT);
    DrawText(text, font, x, surface, y, colour, COLOR_DEFAULT);
}

}  // namespace

std::vector<RESOURCE_COUNTER> GetStockCounters(const PLAYER_STATE& player, int player_index) {
    const auto& sprites = InterfaceSprites.resources;
    std::vector<RESOURCE_COUNTER> counters;
    counters.push_back({sprites[kMineral1Sprite], player.minerals, -1, kWhite});
    if (player.race == kKarvonRace) counters.push_back({sprites[kMineral2Sprite], player.energy, -1, kWhite});
    counters.push_back({sprites[kWoodSprite], player.wood, -1, kWhite});
    counters.push_back({sprites[kStoneSprite], player.stone, -1, kWhite});
    // The free room is passed on as the counter's maximum, so the text reads used/free and not
    // used/total.
    const int32_t room = GetFreePopulation(player_index);
    counters.push_back({sprites[kPopulationSprite], player.populationUsed, room, room < 0 ? kOverPopulationColour : kWhite});
    return counters;
}

String GetHoverText(ORDER_TARGET& hover, int32_t& colour, LANGUAGE_TEXTS& texts) {
    colour = kWhite;
    if (hover.kind == kHoverLandscape) {
        colour = kLandscapeColour;
        return LandscapeHoverText(hover, texts);
    }
    if (hover.kind == kHoverObject && hover.object) return ObjectHoverText(*hover.object, colour, texts);
    return String();
}

int32_t DrawResourceCounter(GSurface* surface, int32_t sprite, int32_t x, int32_t y, int32_t value, int32_t maximum,
                            int32_t colour, int font) {
    Sprite* picture = FindSprite(sprite);
    DrawSpriteAt(surface, picture, x, y);
    std::string text = std::to_string(value);
    // Value 12 with maximum 20 reads "12/20" in white; with maximum -5 it reads "12/-5" in the
    // given colour.
    if (maximum != -1) text += "/" + std::to_string(maximum);
    const int32_t text_x = x + (picture ? picture->Width() : 0) + 3;
    DrawOutlinedText(surface, text.c_str(), font, text_x, y, maximum < 0 && maximum != -1 ? colour : kWhite);
    // At x 100 a picture 16 wide puts the text at 119, and a text 30 wide makes the answer 154.
    return text_x + TextWidth(font, text.c_str()) + 5;
}

void DrawTopInfoBar(ORDER_TARGET& hover, int player, const INFO_BAR_FRAME& frame) {
    const PLAYER_STATE* record = PlayerRecord(player);
    // Without a record the hover line is left out as well.
    if (record == nullptr) return;
    GSurface* surface = frame.surface;
    const int32_t x = frame.clipX + 20;
    const int32_t y = frame.clipY + 5;
    const String title = record->name + String(" :  ");
    // The black copies must be drawn before the white title, which covers their middle.
    DrawText(title.c_str(), frame.textFont, x - 1, surface, y + 1, kBlack, COLOR_DEFAULT);
    DrawText(title.c_str(), frame.textFont, x + 1, surface, y - 1, kBlack, COLOR_DEFAULT);
    DrawText(title.c_str(), frame.textFont, x - 1, surface, y - 1, kBlack, COLOR_DEFAULT);
    DrawText(title.c_str(), frame.textFont, x, surface, y, kWhite, COLOR_DEFAULT);

    int32_t counter_x = x + TextWidth(frame.textFont, title.c_str());
    for (const RESOURCE_COUNTER& c : GetStockCounters(*record, player)) {
        DrawResourceCounter(surface, c.sprite, counter_x, y, c.value, c.maximum, c.colour, frame.textFont);
        // A fixed step is used and not the answer of DrawResourceCounter, so the counters keep
        // their places while the numbers grow.
        counter_x += kCounterSpacing;
    }

    int32_t colour = kWhite;
    const String text = GetHoverText(hover, colour, *GetLanguageTexts());
    if (!text.IsEmpty())
        DrawText(text.c_str(), frame.captionFont, kHoverX, surface, frame.panelTop - kHoverRise, colour, COLOR_DEFAULT);
}
