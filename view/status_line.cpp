/*
 * Keeps a single message as text, sound and remaining frames in three globals. Messages replace
 * all three together through SetStatus, and DrawStatusLine uses them up frame by frame. The forms
 * without a texts argument dereference GetLanguageTexts, so that table must exist before they are
 * called. The hooks and view classes at the end lead screenshot, map, order and session messages
 * to the same line.
 */
#include "view/status_line.h"

#include <string>

#include "data/game_tables.h"
#include "data/object_type.h"
#include "data/sound_samples.h"
#include "engine/base/cp1251.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/text_draw.h"
#include "engine/text/language_texts.h"
#include "map/map_grid.h"
#include "sim/player_state.h"
#include "sim/session.h"

String STATUS_TEXT;
int32_t STATUS_TIME = 0;
int32_t STATUS_SOUND = -1;

namespace {

constexpr int32_t kKarvonRace = 2;
constexpr int32_t kScreenshotTimeDivisor = 10;
constexpr int32_t kStatusLineRise = 85;

String Decimal(int32_t value) { return String(std::to_string(value)); }

void SetStatus(const String& text, int32_t sound, int32_t time) {
    STATUS_TEXT = text;
    STATUS_SOUND = sound;
    STATUS_TIME = time;
}

}  // namespace

void ShowStatusMessage(const char* text, int32_t sound, int32_t value, LANGUAGE_TEXTS& texts) {
    String shown(texts.TextOrDefault(text));
    // Only -1 means no number; a value of 0 is still appended.
    if (value != -1) shown = shown + ' ' + Decimal(value);
    SetStatus(shown, sound, kStatusTime);
}

void ShowStatusMessage(const char* text, int32_t sound, int32_t value) {
    ShowStatusMessage(text, sound, value, *GetLanguageTexts());
}

void ShowCannotBuildMessage(const OBJECT_TYPE& type, LANGUAGE_TEXTS& texts) {
    // GetText answers into one buffer: each answer is copied before the next lookup.
    const String refusal(texts.GetText("Нельзя строить"_cp));
    const String name(texts.GetText(type.name.view()));
    // A local player number outside the records counts as race 1 and so gets the sounds of side 0.
    const int race = LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount ? PLAYERS[LOCAL_PLAYER].race : 1;
    const int side = race == kKarvonRace ? 1 : 0;
    SetStatus(refusal + String(" '") + name + '\'', GameSounds.side[side][kSoundBuildingPlace], kStatusTime);
}

void ShowCannotBuildMessage(const OBJECT_TYPE& type) { ShowCannotBuildMessage(type, *GetLanguageTexts()); }

void ShowStatusText(const String& text, int32_t sound) {
    // With sound off the defeat sound is -1, as is every silent message's: those stay short.
    const bool defeat = sound != -1 && sound == GameSounds.command_dead;
    SetStatus(text, sound, defeat ? kLongStatusTime : kStatusTime);
}

void ShowGroupSelectedMessage(int32_t group, int32_t count, LANGUAGE_TEXTS& texts) {
    // Leaves the message already on the line alone when the group has no selectable members.
    if (count <= 0) return;
    const String first(texts.GetText("Группа выбрана1"_cp));
    const String second(texts.GetText("Группа выбрана2"_cp));
    // Group 3 with 5 members reads: first text, 3, two blanks, second text, 5.
    SetStatus(first + ' ' + Decimal(group) + String("  ") + second + ' ' + Decimal(count), -1, kGroupStatusTime);
}

void ShowGroupSelectedMessage(int32_t group, int32_t count) {
    ShowGroupSelectedMessage(group, count, *GetLanguageTexts());
}

// The countdown goes on and a sound still pending is played at the next drawing, though no text is
// left to see.
void ClearStatusText() { STATUS_TEXT = String(); }

void DrawStatusLine(GSurface* surface, int32_t view_x, int32_t view_width, int32_t text_base_y, int font) {
    if (STATUS_TIME == 0) return;
    // Counted down before drawing, so the frame that brings the time to 0 still shows the text: a
    // time of 300 gives 300 drawn frames.
    --STATUS_TIME;
    if (STATUS_SOUND != -1) {
        const int32_t sound = STATUS_SOUND;
        // Reset at once, so later frames of the same message stay silent.
        STATUS_SOUND = -1;
        GetSoundManager().Play(sound, nullptr);
    }
    int width = 0;
    int height = 0;
    if (CurrentFontList) CurrentFontList->MeasureText(font, STATUS_TEXT.c_str(), width, height);
    // A text 200 wide in a 640 wide view at 0 starts at 220. Without a font list the width stays 0
    // and the text starts at the middle.
    const int32_t x = view_x + (view_width - width) / 2;
    DrawText(STATUS_TEXT.c_str(), font, x, surface, text_base_y - kStatusLineRise, 0xFFFFFF, COLOR_DEFAULT);
}

void ShowStatusLabel(const char* label, LANGUAGE_TEXTS& texts) {
    if (label == nullptr || *label == '\0') {
        ClearStatusText();
        return;
    }
    // ShowStatusMessage expects a found text, not a label, so the lookup is done here in the same
    // table.
    ShowStatusMessage(texts.FindText(label), -1, -1, texts);
}

void ShowStatusLabel(const char* label) { ShowStatusLabel(label, *GetLanguageTexts()); }

void ShowScreenshotStatus(const char* text) {
    ShowStatusText(String(text), -1);
    // Must follow ShowStatusText, which sets the time: the silent message gets 300 frames, cut
    // here to 30.
    STATUS_TIME /= kScreenshotTimeDivisor;
}

namespace {

void ShowMapStatus(const char* text) { ShowStatusText(String(text), -1); }

}  // namespace

void InstallStatusLineHooks() {
    SetScreenshotStatusHook(ShowScreenshotStatus);
    MapHooks.status_message = ShowMapStatus;
}

// The leading :: picks the free function; without it the name would find this method, which would
// call itself without end.
void StatusSelectionOrderView::ShowCannotBuildMessage(const OBJECT_TYPE& type) { ::ShowCannotBuildMessage(type); }

String StatusMessageView::LanguageText(const char* label) {
    LANGUAGE_TEXTS& texts = *GetLanguageTexts();
    // Until the language texts are loaded, the label itself serves as the text.
    return texts.IsLoaded() ? String(texts.GetText(label)) : String(label);
}

// Kept long even with sound off, when the defeat sound is -1 like every silent message.
void StatusMessageView::ShowStatus(const String& text) { SetStatus(text, GameSounds.command_dead, kLongStatusTime); }
