#pragma once
// The status line: one text shown centred above the bottom of the game view for a while, with a
// sound played once when it is first drawn. A new message replaces the one shown, sound and
// time included. The game frame draws it (DrawStatusLine) once per drawn frame.
#include <cstdint>

#include "engine/text/string.h"
#include "sim/selection_orders.h"
#include "sim/session_interfaces.h"
#include "sim/session_messages.h"

class GSurface;
class LANGUAGE_TEXTS;
struct OBJECT_TYPE;

extern String STATUS_TEXT;
extern int32_t STATUS_TIME;   // drawn frames left; 0 nothing shown
extern int32_t STATUS_SOUND;  // played at the next drawing, -1 none

constexpr int32_t kStatusTime = 300;
constexpr int32_t kLongStatusTime = 600;  // a team's defeat
constexpr int32_t kGroupStatusTime = 40;

// text: a language text found by the caller, null for the default text. A value other than -1
// is appended after a blank.
void ShowStatusMessage(const char* text, int32_t sound, int32_t value, LANGUAGE_TEXTS& texts);
void ShowStatusMessage(const char* text, int32_t sound, int32_t value);
// "Нельзя строить" 'type name', with the local player's race's placement sound.
void ShowCannotBuildMessage(const OBJECT_TYPE& type, LANGUAGE_TEXTS& texts);
void ShowCannotBuildMessage(const OBJECT_TYPE& type);
// The side-defeat sound keeps the text twice as long.
void ShowStatusText(const String& text, int32_t sound);
// Nothing for a count of 0.
void ShowGroupSelectedMessage(int32_t group, int32_t count, LANGUAGE_TEXTS& texts);
void ShowGroupSelectedMessage(int32_t group, int32_t count);
// The text emptied (a session starts, a saved game is loaded); time and sound stay.
void ClearStatusText();

// One drawn frame: nothing while the time is 0; otherwise the time drops by one, a pending
// sound plays once and the text is drawn white in the font, centred in the view's width at
// text_base_y - 85.
void DrawStatusLine(GSurface* surface, int32_t view_x, int32_t view_width, int32_t text_base_y, int font);

// A status-line text by its language label, as the session and the price check give it: the
// label's text without a sound; the empty label empties the text.
void ShowStatusLabel(const char* label, LANGUAGE_TEXTS& texts);
void ShowStatusLabel(const char* label);
// A written screenshot's name, without a sound, for a tenth of the usual time.
void ShowScreenshotStatus(const char* text);
// Puts the status line behind the screenshot writer's and the map switch's hooks.
void InstallStatusLineHooks();

// The status calls of the selection orders and the session messages. The game view's own
// providers take these over or derive from them.
class StatusSelectionOrderView : public SelectionOrderView {
public:
    void ShowCannotBuildMessage(const OBJECT_TYPE& type) override;
};

class StatusSessionView : public SessionView {
public:
    void ShowStatusText(const char* label) override { ShowStatusLabel(label); }
};

class StatusMessageView : public SessionMessageView {
public:
    String LanguageText(const char* label) override;
    // With the side-defeat sound: the messages that use it announce a team leaving the game.
    void ShowStatus(const String& text) override;
};
