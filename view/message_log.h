#pragma once
// The chat lines at the lower left of the game view and the history of chat messages. A line
// enters `shown` pending, gets its expiry when first drawn (each line counting from the one
// before it, so they leave one after the other), scrolls up into view a pixel a frame, then
// moves to `fading`, rises and fades out for one second. The history keeps every complete
// message for the tasks menu and the saved game.
//
// Rendered texts are surfaces of the display device, released through it; without a device
// nothing is drawn and nothing is released.
#include <cstdint>
#include <vector>

#include "engine/surface/text_draw.h"
#include "engine/text/string.h"
#include "sim/saved_game.h"

namespace kl {
class ByteReader;
class ByteWriter;
}  // namespace kl

class GSurface;

constexpr int32_t kMessageHistoryStep = 20;  // the history's first room and its growth
constexpr uint32_t kNewMessageTime = 800;    // a new line's time until it is first drawn
constexpr int32_t kMessageLineStep = 20;     // pixels between two shown lines

// A copy shares the surface pointer: the lists hand a surface on by copying the entry and
// clearing the old one, so exactly one entry owns it.
struct MESSAGE_ENTRY {
    // Shown: the moment it expires; fading: the moment it started to fade.
    uint32_t time = 0;
    uint8_t pending = 0;  // not drawn yet, so no expiry yet
    int32_t sender = 0;
    String text;
    int32_t x = 0, y = 0, width = 0, height = 0;  // where last drawn, the rendered size
    GSurface* surface = nullptr;                   // owned; never saved
};

struct MESSAGE_LOG_RECORD {
    MESSAGE_LOG_RECORD();

    MESSAGE_ENTRY shown[kMessageListCapacity];  // oldest first
    int32_t shownCount = 0;
    MESSAGE_ENTRY fading[kMessageListCapacity];
    int32_t fadingCount = 0;
    // historyCount entries; historyCapacity is the room the log has made for them.
    std::vector<MESSAGE_ENTRY> history;
    int32_t historyCount = 0;
    int32_t historyCapacity = kMessageHistoryStep;
    int32_t scroll = 0;  // upward scroll of the shown lines, pixels
    DISC_POINTS outline;

    // Releases both lists' surfaces and empties the log; the history's room stays.
    void ReleaseSurfaces();
};

extern MESSAGE_LOG_RECORD MESSAGE_LOG;

// Appends a pending line with the chat sound; a full list drops it silently.
void AddChatMessage(const String& line, int32_t sender);
// Appends a copy (without a surface) to the history, making room for kMessageHistoryStep more
// when it is full.
void AppendMessageHistory(const MESSAGE_ENTRY& entry);

// The shown and fading lines over the game view, once a drawn frame. `view` is the game view's
// rectangle (right and bottom exclusive); the shown lines end at text_base_y - 100.
void DrawMessages(GSurface* frame, const G_RECT& view, int32_t text_base_y);

void WriteMessageEntry(kl::ByteWriter& out, const MESSAGE_ENTRY& entry);
// False for a cut-short entry or a sender that is no player record.
bool ReadMessageEntry(kl::ByteReader& in, MESSAGE_ENTRY& entry);
void WriteMessageLog(kl::ByteWriter& out);
// False, the log left empty, for a cut-short log or counts beyond their lists (32 shown, 32
// fading, the history within its stored room).
bool ReadMessageLog(kl::ByteReader& in);

// Puts the log's saved form into the saved game.
void InstallMessageLogSaving();
