/*
 * Draws chat lines over the game view, keeps the message history and turns both into saved form
 * and back. AddChatMessage queues a pending line in MESSAGE_LOG; once a frame DrawMessages places
 * the shown lines, starts their expiry times, hands expired ones to the fading list and then draws
 * that list. Text is rendered when a drawing pass first finds an entry without a surface, so new
 * and loaded lines take the same path. Loading replaces the whole log, or leaves it empty when the
 * data is refused.
 */
#include "view/message_log.h"

#include <algorithm>
#include <limits>

#include "data/game_tables.h"
#include "data/sound_samples.h"
#include "engine/base/byte_io.h"
#include "engine/device/device.h"
#include "engine/surface/stretch_blit.h"
#include "engine/theme/theme.h"
#include "sim/game_speed.h"
#include "sim/player_state.h"
#include "sim/session.h"

MESSAGE_LOG_RECORD MESSAGE_LOG;

// The outline shape is built once here and shared by the rendering of all lines.
MESSAGE_LOG_RECORD::MESSAGE_LOG_RECORD() { outline.Build(3); }

namespace {

constexpr int kKeyedCopy = kStretchKeyed | kStretchApplyKey;
constexpr int kOutlineColour = 0x000000;
constexpr int kFullOpacity = 100;
// time, pending, sender, x, y, width, height and an empty text.
constexpr size_t kSmallestEntryBytes = 4 + 1 + 4 * 5 + 2;

// One colour set for a rendering pass; `other` also covers a sender that has no player record.
struct LINE_COLOURS {
    int local, allied, other;
};
constexpr LINE_COLOURS kShownColours{0x00FF00, 0xFFFF00, 0x0000FF};
// Needed when a fading line has no surface, as after a load. A line that expires during play keeps
// the surface rendered in kShownColours.
constexpr LINE_COLOURS kFadingColours{0x00FF00, 0xC0C000, 0xFF0000};

bool IsPlayerRecord(int32_t player) { return player >= 0 && player < kPlayerRecordCount; }

// Clears the pointer even without a device, so a second call on the same entry does nothing.
void ReleaseSurface(MESSAGE_ENTRY& entry) {
    if (entry.surface != nullptr && CurrentDevice != nullptr) CurrentDevice->DeleteSurface(entry.surface);
    entry.surface = nullptr;
}

// The sender's name before the text unless the local player sent it; the colour by how the
// sender stands towards the local player.
void RenderEntry(MESSAGE_ENTRY& entry, const LINE_COLOURS& colours) {
    // Without a surface the entry stays unrendered: DrawShownLines and DrawFadingLines then remove
    // it instead of drawing it.
    GSurface* surface = CurrentDevice != nullptr ? CurrentDevice->NewSurface() : nullptr;
    if (surface == nullptr) return;
    String text = entry.text;
    int colour = colours.local;
    if (entry.sender != LOCAL_PLAYER) {
        // AddChatMessage takes any sender number, so the range is checked before it indexes
        // PLAYERS. An unknown sender gets an empty name before the colon.
        const bool known = IsPlayerRecord(entry.sender);
        const bool allied = known && IsPlayerRecord(LOCAL_PLAYER) && PLAYERS[entry.sender].allied[LOCAL_PLAYER] != 0;
        text = (known ? PLAYERS[entry.sender].name : String()) + String(": ") + entry.text;
        colour = allied ? colours.allied : colours.other;
    }
    MakeTextSurface(text.c_str(), surface, GetThemeCaptionFont(), colour, MESSAGE_LOG.outline, kOutlineColour, false);
    entry.surface = surface;
    entry.width = surface->GetWidth();
    entry.height = surface->GetHeight();
}

// The entry's rectangle cut to left, top, right and bottom (exclusive).
struct VISIBLE_PART {
    G_RECT source, destination;
    bool empty = true;
    bool whole = false;
};
// The arithmetic is 64-bit because x and y may come from a saved game with no range check. With y
// 90, height 16 and bottom 100, the destination covers rows 90 to 100, the source rows 0 to 10,
// and `whole` is false.
VISIBLE_PART ClipEntry(const MESSAGE_ENTRY& entry, int32_t left, int32_t top, int32_t right, int32_t bottom) {
    VISIBLE_PART part;
    const int64_t x0 = std::max<int64_t>(entry.x, left), y0 = std::max<int64_t>(entry.y, top);
    const int64_t x1 = std::min<int64_t>(int64_t{entry.x} + entry.width, right);
    const int64_t y1 = std::min<int64_t>(int64_t{entry.y} + entry.height, bottom);
    if (x1 - x0 < 1 || y1 - y0 < 1) return part;
    part.empty = false;
    part.whole = x0 == entry.x && y0 == entry.y && x1 - x0 == entry.width && y1 - y0 == entry.height;
    part.destination = {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1), static_cast<int>(y1)};
    part.source = {static_cast<int>(x0 - entry.x), static_cast<int>(y0 - entry.y), static_cast<int>(x1 - entry.x),
                   static_cast<int>(y1 - entry.y)};
    return part;
}

// Keeps the list dense and in order; index must lie below count. Callers that loop over the list
// must not advance after a removal, since the next entry has moved into the freed index.
void RemoveEntry(MESSAGE_ENTRY* list, int32_t& count, int32_t index) {
    ReleaseSurface(list[index]);
    for (int32_t i = index; i + 1 < count; ++i) list[i] = list[i + 1];
    // After the shift the last slot still holds a copy of its neighbour's surface pointer. It is
    // reset without a release, because the slot before it now owns that surface.
    list[count - 1] = MESSAGE_ENTRY();
    --count;
}

void RemoveShownMessage(int32_t index) { RemoveEntry(MESSAGE_LOG.shown, MESSAGE_LOG.shownCount, index); }
void RemoveFadingMessage(int32_t index) { RemoveEntry(MESSAGE_LOG.fading, MESSAGE_LOG.fadingCount, index); }

// Copies the line to the fading list but leaves its slot in `shown`; the caller must call
// RemoveShownMessage right after. The scroll correction assumes that removal: a line at index 3
// drops to index 2, 20 pixels less, and the scroll reduced by 20 cancels it.
void FadeOutMessage(int32_t index, uint32_t now) {
    MESSAGE_LOG_RECORD& log = MESSAGE_LOG;
    log.scroll -= kMessageLineStep;  // the lines below keep their place
    // A full fading list (after a load whose lines had all expired) lets its oldest line go,
    // the one nearest to gone.
    if (log.fadingCount >= kMessageListCapacity) RemoveFadingMessage(0);
    MESSAGE_ENTRY& faded = log.fading[log.fadingCount++];
    faded = log.shown[index];
    faded.time = now;
    // The spare value holds the opacity already applied to the surface; DrawFadingLines works out
    // its changes from it.
    if (faded.surface != nullptr) faded.surface->SetSpare(kFullOpacity);
    // The fading entry owns the surface now. Without this, removing the shown entry would delete
    // it under the fading line.
    log.shown[index].surface = nullptr;
}

void DrawShownLines(GSurface* frame, const G_RECT& view, int32_t lower, uint32_t now) {
    MESSAGE_LOG_RECORD& log = MESSAGE_LOG;
    bool scroll_wanted = false;
    for (int32_t i = 0; i < log.shownCount;) {
        MESSAGE_ENTRY& entry = log.shown[i];
        entry.x = view.left + 3;
        entry.y = lower + kMessageLineStep * i - log.scroll;
        if (entry.surface == nullptr) RenderEntry(entry, kShownColours);
        // A text that renders to nothing could never show: waiting for it would scroll forever.
        if (entry.surface == nullptr || entry.width < 1 || entry.height < 1) {
            RemoveShownMessage(i);
            continue;
        }
        const VISIBLE_PART part = ClipEntry(entry, view.left, view.top, view.right, lower);
        if (part.empty) {
            // A line that has been drawn before and is now outside the view is dropped without
            // fading. A pending one is still waiting below the edge, so it asks for more scroll.
            if (!entry.pending) {
                RemoveShownMessage(i);
                continue;
            }
            scroll_wanted = true;
            ++i;
            continue;
        }
        StretchBlit(part.source, frame, part.destination, entry.surface, kKeyedCopy, false);
        if (entry.pending) {
            // Each line's time counts from the line before, so the lines leave one by one.
            const uint32_t from = i == 0 ? now : log.shown[i - 1].time;
            // If the first line appears at 5000 with a reading time of 3000, it expires at 8000. A
            // second line with a reading time of 2000 then expires at 10000, whenever it came into
            // view.
            entry.time = from + static_cast<uint32_t>(GetReadingTime(entry.text));
            entry.pending = 0;
        }
        // A partly visible line keeps the scroll moving and cannot expire yet, even if its time
        // has passed.
        if (!part.whole) {
            scroll_wanted = true;
        } else if (entry.time < now) {
            FadeOutMessage(i, now);
            RemoveShownMessage(i);
            continue;
        }
        ++i;
    }
    // One pixel a frame, however many lines asked for it.
    if (scroll_wanted) ++log.scroll;
}

void DrawFadingLines(GSurface* frame, const G_RECT& view, uint32_t now) {
    MESSAGE_LOG_RECORD& log = MESSAGE_LOG;
    for (int32_t i = 0; i < log.fadingCount;) {
        MESSAGE_ENTRY& entry = log.fading[i];
        if (entry.surface == nullptr) {
            RenderEntry(entry, kFadingColours);
            // The new surface is at full opacity, so the fade step below brings it to the right
            // level in one go, however far the fade had got.
            if (entry.surface != nullptr) entry.surface->SetSpare(kFullOpacity);
        }
        const VISIBLE_PART part = entry.surface != nullptr
                                      ? ClipEntry(entry, view.left, view.top, view.right, view.bottom)
                                      : VISIBLE_PART{};
        if (part.empty) {
            RemoveFadingMessage(i);
            continue;
        }
        int32_t elapsed = static_cast<int32_t>(now - entry.time);
        // A start time later than the present can come from a saved game, as the tick count
        // restarts with the system. The fade then begins again from now.
        if (elapsed < 0) {
            entry.time = now;
            elapsed = 0;
        }
        // One percent for each 10 ms: 250 ms gives 75, 990 ms gives 1, and at 1000 ms the line is
        // removed.
        const int32_t opacity = static_cast<int32_t>(100.0 - elapsed / 10.0);
        if (opacity < 1) {
            RemoveFadingMessage(i);
            continue;
        }
        const int32_t old = entry.surface->GetSpare();
        if (opacity != old) {
            entry.surface->SetSpare(opacity);
            // FadeAlpha gets the change since the last applied opacity, not the opacity itself:
            // going from 100 to 75 passes -0.25.
            entry.surface->FadeAlpha(static_cast<float>(opacity - old) / 100.0f);
        }
        StretchBlit(part.source, frame, part.destination, entry.surface, kKeyedCopy, false);
        entry.y -= 2;  // a fading line rises
        ++i;
    }
}

bool ReadEntries(kl::ByteReader& in, int32_t count, MESSAGE_ENTRY* list) {
    for (int32_t i = 0; i < count; ++i)
        if (!ReadMessageEntry(in, list[i])) return false;
    return true;
}

// Adapter that lets the saved game reach the log through the SavedMessageLog interface; it holds
// no state of its own.
class MessageLogSaving : public SavedMessageLog {
public:
    void Write(kl::ByteWriter& out) const override { WriteMessageLog(out); }
    bool Read(kl::ByteReader& in) override { return ReadMessageLog(in); }
};
MessageLogSaving message_log_saving;

}  // namespace

// Walks the full capacity instead of the counts, so it also cleans up after ReadMessageLog has
// stored a count it then refuses.
void MESSAGE_LOG_RECORD::ReleaseSurfaces() {
    for (int32_t i = 0; i < kMessageListCapacity; ++i) {
        ReleaseSurface(shown[i]);
        ReleaseSurface(fading[i]);
        shown[i] = MESSAGE_ENTRY();
        fading[i] = MESSAGE_ENTRY();
    }
    shownCount = fadingCount = 0;
    history.clear();
    historyCount = 0;
    scroll = 0;
}

void AddChatMessage(const String& line, int32_t sender) {
    MESSAGE_LOG_RECORD& log = MESSAGE_LOG;
    // Tested before the sound, so a dropped line is not heard either.
    if (log.shownCount >= kMessageListCapacity) return;
    GetSoundManager().Play(GameSounds.chat, nullptr);
    MESSAGE_ENTRY& entry = log.shown[log.shownCount++];
    entry = MESSAGE_ENTRY();
    // A placeholder: DrawShownLines overwrites it with a real expiry when the line's first row
    // becomes visible.
    entry.time = kNewMessageTime;
    entry.pending = 1;
    entry.sender = sender;
    entry.text = line;
}

void AppendMessageHistory(const MESSAGE_ENTRY& entry) {
    MESSAGE_LOG_RECORD& log = MESSAGE_LOG;
    if (log.historyCount >= log.historyCapacity) {
        // At the limit of the 32-bit capacity the message is dropped instead of letting the sum
        // overflow. Otherwise room grows in steps, so the 21st message takes it from 20 to 40.
        if (log.historyCapacity > std::numeric_limits<int32_t>::max() - kMessageHistoryStep) return;
        log.historyCapacity += kMessageHistoryStep;
        log.history.reserve(static_cast<size_t>(log.historyCapacity));
    }
    MESSAGE_ENTRY copy = entry;
    // The history must not share a surface that a list entry owns and will delete.
    copy.surface = nullptr;
    log.history.push_back(copy);
    ++log.historyCount;
}

void DrawMessages(GSurface* frame, const G_RECT& view, int32_t text_base_y) {
    if (frame == nullptr || CurrentDevice == nullptr) return;
    // Both passes use one time, so a line that expires in the first pass enters the second with 0
    // ms elapsed and full opacity.
    const uint32_t now = GetTickCount();
    DrawShownLines(frame, view, text_base_y - 100, now);
    DrawFadingLines(frame, view, now);
}

void WriteMessageEntry(kl::ByteWriter& out, const MESSAGE_ENTRY& entry) {
    out.U32(entry.time);
    out.U8(entry.pending);
    for (int32_t v : {entry.sender, entry.x, entry.y, entry.width, entry.height}) out.I32(v);
    // A text too long for its length field is saved empty rather than breaking the file.
    if (!WriteString(out, entry.text)) WriteString(out, String());
}

// Reads into a local entry, so a refused one leaves the caller's entry and its surface untouched.
// The field order must match WriteMessageEntry.
bool ReadMessageEntry(kl::ByteReader& in, MESSAGE_ENTRY& entry) {
    MESSAGE_ENTRY read;
    read.time = in.U32();
    read.pending = in.U8();
    read.sender = in.I32();
    read.x = in.I32();
    read.y = in.I32();
    read.width = in.I32();
    read.height = in.I32();
    if (!in.ok() || !read.text.Read(in) || !in.ok()) return false;
    if (!IsPlayerRecord(read.sender)) return false;
    ReleaseSurface(entry);
    entry = read;
    return true;
}

// The order, history room and count, history, shown, fading, scroll, is the format ReadMessageLog
// expects; change both together.
void WriteMessageLog(kl::ByteWriter& out) {
    const MESSAGE_LOG_RECORD& log = MESSAGE_LOG;
    out.I32(log.historyCapacity);
    out.I32(log.historyCount);
    for (int32_t i = 0; i < log.historyCount; ++i) WriteMessageEntry(out, log.history[static_cast<size_t>(i)]);
    out.I32(log.shownCount);
    for (int32_t i = 0; i < log.shownCount; ++i) WriteMessageEntry(out, log.shown[i]);
    out.I32(log.fadingCount);
    for (int32_t i = 0; i < log.fadingCount; ++i) WriteMessageEntry(out, log.fading[i]);
    out.I32(log.scroll);
}

bool ReadMessageLog(kl::ByteReader& in) {
    MESSAGE_LOG_RECORD& log = MESSAGE_LOG;
    log.ReleaseSurfaces();
    const auto refuse = [&] {
        log.ReleaseSurfaces();
        return false;
    };
    // Checks a count before anything is read with it: within its list, and small enough for the
    // bytes left. An entry takes at least 27 bytes, so 270 remaining bytes allow at most 10
    // entries.
    const auto fits = [&](int32_t count, int32_t bound) {
        return in.ok() && count >= 0 && count <= bound && in.remaining() / kSmallestEntryBytes >= size_t(count);
    };
    const int32_t capacity = in.I32();
    if (!in.ok() || capacity < 0) return refuse();
    log.historyCapacity = capacity;
    const int32_t history_count = in.I32();
    if (!fits(history_count, capacity)) return refuse();
    for (int32_t i = 0; i < history_count; ++i) {
        MESSAGE_ENTRY entry;
        if (!ReadMessageEntry(in, entry)) return refuse();
        log.history.push_back(entry);
        // The count follows each push, so it agrees with the vector's size throughout the loop.
        log.historyCount = i + 1;
    }
    log.shownCount = in.I32();
    if (!fits(log.shownCount, kMessageListCapacity) || !ReadEntries(in, log.shownCount, log.shown)) return refuse();
    log.fadingCount = in.I32();
    if (!fits(log.fadingCount, kMessageListCapacity) || !ReadEntries(in, log.fadingCount, log.fading))
        return refuse();
    log.scroll = in.I32();
    if (!in.ok()) return refuse();
    return true;
}

// The registered object has static storage, so its address stays valid while the program runs.
void InstallMessageLogSaving() { SetSavedMessageLog(&message_log_saving); }
