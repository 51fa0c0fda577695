/*
 * Turns a caption with inline tags into positioned runs of text and sizes the widget around them.
 * ParseText drives the work: it walks the caption byte by byte, lets ApplyTag change the colour
 * and font of the pending run, and has FlushRun wrap and store each finished piece. LayOutLines
 * then sets the vertical places and AlignLines shifts the lines sideways. That order matters,
 * because both find the start of a line by an x of 0 and the shift destroys that mark. Create and
 * HandleTextChanged both go through ParseText, so the runs follow the caption.
 */
#include "engine/gui/static_text.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "engine/gui/button.h"
#include "engine/gui/widget_painter.h"
#include "engine/surface/bitmap_font.h"
#include "engine/surface/text_draw.h"
#include "engine/text/text_tokens.h"

const char* const HTML_COLOR_NAMES[kHtmlColorCount] = {
    "black", "silver", "gray",  "white",  "maroon", "red",  "purple", "fuchsia",
    "green", "lime",   "olive", "yellow", "navy",   "blue", "teal",   "aqua",
};

const int HTML_COLOR_VALUES[kHtmlColorCount] = {
    0x000000, 0xC0C0C0, 0x808080, 0xFFFFFF, 0x800000, 0xFF0000, 0x800080, 0xFF00FF,
    0x008000, 0x00FF00, 0x808000, 0xFFFF00, 0x000080, 0x0000FF, 0x008080, 0x00FFFF,
};

namespace {

char LowerAscii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

bool SameIgnoringCase(const char* a, const char* b) {
    for (; *a && *b; ++a, ++b) {
        if (LowerAscii(*a) != LowerAscii(*b)) return false;
    }
    // At least one string has ended here, so they match only if both have: "red" against "reds"
    // compares the terminator with 's' and fails.
    return *a == *b;
}

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

const BITMAP_FONT* FontOf(int font) { return CurrentFontList ? CurrentFontList->GetFont(font) : nullptr; }

int FontHeight(int font) {
    const BITMAP_FONT* f = FontOf(font);
    return f ? f->height : 0;
}

int GlyphWidth(const BITMAP_FONT* font, char c) {
    if (!font) return 0;
    const SYMBOL* glyph = font->GetGlyph(static_cast<unsigned char>(c));
    return glyph ? glyph->GetWidth() : 0;
}

int TextWidth(int font, const CMagicString& text) {
    const BITMAP_FONT* f = FontOf(font);
    int width = 0;
    for (int i = 0; i < text.Length(); ++i) width += GlyphWidth(f, text.text[i]);
    return width;
}

}  // namespace

bool FindHtmlColor(const char* name, int& colour) {
    if (!name) return false;
    for (int i = 0; i < kHtmlColorCount; ++i) {
        if (SameIgnoringCase(name, HTML_COLOR_NAMES[i])) {
            colour = HTML_COLOR_VALUES[i];
            return true;
        }
    }
    return false;
}

// Tries the literal words first, then quotes, then numbers, and resets the value before any test.
// A false return can still leave fields filled: "1.5" sets MARKUP_DOUBLE and one fraction digit,
// so callers must go by the result and not by the kind.
bool ParseMarkupValue(MARKUP_VALUE& value, const CMagicString& token) {
    value = MARKUP_VALUE{};
    const char* s = token.c_str();
    const int n = token.Length();
    if (std::strcmp(s, "true") == 0 || std::strcmp(s, "false") == 0) {
        value.kind = MARKUP_BOOLEAN;
        value.integer = s[0] == 't' ? 1 : 0;
        return true;
    }
    if (std::strcmp(s, "NULL") == 0) {
        value.kind = MARKUP_INTEGER;
        return true;
    }
    if (n >= 2 && s[0] == '"' && s[n - 1] == '"') {
        value.kind = MARKUP_STRING;
        if (n > 2) {
            value.has_string = true;
            value.string = CMagicString(s + 1, n - 2);
        }
        return true;
    }
    if (n >= 2 && s[0] == '\'' && s[n - 1] == '\'') {
        if (n == 3 || (n == 4 && s[1] == '\\')) {
            value.kind = MARKUP_CHARACTER;
            return true;
        }
        return false;
    }
    int i = 0;
    if (s[0] == '+' || s[0] == '-') {
        value.sign = s[0] == '-' ? 1 : 2;
        i = 1;
    }
    // A signed number does not take this branch: "-0x10" reads the 0 as decimal, meets the x and
    // is refused, and so is a bare "0x".
    if (value.sign == 0 && n > 2 && s[0] == '0' && (s[1] == 'x' || s[1] == 'X')) {
        uint32_t number = 0;
        for (i = 2; i < n; ++i) {
            const int digit = HexDigit(s[i]);
            if (digit < 0) return false;
            // Unsigned arithmetic wraps at 32 bits, so only the last eight digits count:
            // "0x100000005" becomes 5.
            number = number * 16 + static_cast<uint32_t>(digit);
        }
        value.kind = MARKUP_INTEGER;
        value.integer = static_cast<int>(number);
        return true;
    }
    if (i >= n || !IsDigit(s[i])) return false;
    uint32_t number = 0;
    for (; i < n && IsDigit(s[i]); ++i) number = number * 10 + static_cast<uint32_t>(s[i] - '0');
    if (i == n) {
        value.kind = MARKUP_INTEGER;
        value.integer = static_cast<int>(number);
        return true;
    }
    if (s[i] != '.') return false;
    ++i;
    int digits = 0;
    for (; i < n && IsDigit(s[i]); ++i) ++digits;
    value.fraction_digits = digits;
    if (i == n) {
        value.kind = MARKUP_DOUBLE;
        return false;
    }
    if (s[i] == 'f' && i + 1 == n) {
        value.kind = MARKUP_FLOAT;
        return true;
    }
    return false;
}

GStatic::GStatic() { painter_ = GetThemePainter(PAINTER_STATIC); }

// The fixed fields pass through two meanings: first they hold the outer width and height, then
// those of the content area inside, which is what wrapping uses. A 0 stays 0 and means that this
// side follows the text.
bool GStatic::Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                     int identifier, const char* text) {
    if (!GComponent::Create(parent, style, x, y, 100, 100, identifier)) return false;
    std::vector<char> kept;
    for (const char* p = text ? text : ""; *p; ++p) {
        // Compared as unsigned, bytes above 127 count as text; as signed char they would be
        // negative and dropped.
        const unsigned char c = static_cast<unsigned char>(*p);
        if (c > 31 || c == '\n') kept.push_back(*p);
    }
    caption_ = CMagicString(kept.data(), static_cast<int32_t>(kept.size()));
    fixed_width_ = width;
    if (width != 0) width_ = width;
    fixed_height_ = height;
    if (height != 0) height_ = height;
    G_RECT content;
    // The outer size must already be in place, since the content rectangle is read from it. The
    // qualified call bypasses any override.
    GComponent::GetContentRect(content);
    // A width too small for any content still wraps, one character a line.
    if (fixed_width_ != 0) fixed_width_ = std::max(1, content.right - content.left);
    // A 0 would read as "not fixed", hence the lower limit of 1.
    if (fixed_height_ != 0) fixed_height_ = std::max(1, content.bottom - content.top);
    ParseText();
    return true;
}

void GStatic::PaintContent() {
    painter_->PaintText(this);
    OnPaint();
}

void GStatic::HandleTextChanged() {
    ParseText();
    OnTextChanged();
}

// LayOutLines only ever raises content_width_, so without this reset a shorter caption would keep
// the old width.
void GStatic::ClearRuns() {
    runs_.clear();
    content_width_ = 0;
    content_height_ = 0;
}

void GStatic::ParseText() {
    ClearRuns();
    PENDING_RUN pending;
    pending.colour = painter_->GetTextColor(this);
    pending.font = painter_->GetFont(this);
    pending.new_line = true;

    const char* text = caption_.c_str();
    const int length = caption_.Length();
    int i = 0;
    while (i < length) {
        const char c = text[i];
        if (c == '<') {
            // Text before the tag must be stored with the old colour and font, before ApplyTag
            // changes them.
            FlushRun(pending);
            const void* end = std::memchr(text + i + 1, '>', static_cast<size_t>(length - i - 1));
            if (end) {
                const int close = static_cast<int>(static_cast<const char*>(end) - text);
                ApplyTag(text + i + 1, close - i - 1, pending);
                i = close + 1;
            } else {
                // Without ">" the rest is still tried as a tag, and then shown as text.
                ApplyTag(text + i + 1, length - i - 1, pending);
                // Stepping over the "<" alone keeps the loop moving: "a<b" shows "a" and then "b".
                i += 1;
            }
        } else if (c == '\n') {
            FlushRun(pending);
            pending.new_line = true;
            ++i;
        } else {
            // Control bytes (a caption set after Create, a CR of a language file) are not text.
            if (static_cast<unsigned char>(c) > 31) pending.text.push_back(c);
            ++i;
        }
    }
    FlushRun(pending);
    LayOutLines();

    G_RECT frame;
    G_RECT padding;
    painter_->GetFrameSize(this, frame);
    painter_->GetPadding(padding);
    // The content size comes first, then frame and padding outside it: an inner width of 90 with a
    // frame of 1 and padding of 4 on each side gives 100.
    const int inner_width = fixed_width_ != 0 ? fixed_width_ : content_width_;
    const int inner_height = fixed_height_ != 0 ? fixed_height_ : content_height_;
    width_ = inner_width + frame.left + frame.right + padding.left + padding.right;
    height_ = inner_height + frame.top + frame.bottom + padding.top + padding.bottom;
    UpdateLayout();
    AlignLines();
}

// Works through the items from left to right and writes each to the pending run at once, so a bad
// item ends the tag but not the effects before it: color=255 font="a" sets the colour, then stops
// at the font.
void GStatic::ApplyTag(const char* tag, int length, PENDING_RUN& pending) {
    CText tokens(tag, length);
    CMagicString token;
    while (tokens.NextToken(token)) {
        if (SameIgnoringCase(token.c_str(), "default")) {
            pending.colour = painter_->GetTextColor(this);
            pending.font = painter_->GetFont(this);
            continue;
        }
        const bool is_font = SameIgnoringCase(token.c_str(), "font");
        const bool is_colour = SameIgnoringCase(token.c_str(), "color");
        if (!is_font && !is_colour) return;
        if (!tokens.NextToken(token) || std::strcmp(token.c_str(), "=") != 0) return;
        if (!tokens.NextToken(token)) return;
        MARKUP_VALUE value;
        // A double fails here, so MARKUP_DOUBLE does not reach the switch.
        if (!ParseMarkupValue(value, token)) return;
        switch (value.kind) {
            case MARKUP_BOOLEAN:
            case MARKUP_CHARACTER:
            case MARKUP_INTEGER:
                if (is_font) {
                    pending.font = value.integer;
                } else {
                    pending.colour = value.integer;
                }
                break;
            case MARKUP_STRING: {
                if (is_font || !value.has_string) return;
                int colour = 0;
                if (!FindHtmlColor(value.string.c_str(), colour)) return;
                pending.colour = colour;
                break;
            }
            case MARKUP_FLOAT:
                if (is_font) return;
                break;
            default:
                return;
        }
    }
}

void GStatic::AddRun(const char* text, int length, const PENDING_RUN& pending, int x) {
    TEXT_RUN run;
    run.text = CMagicString(text, length);
    run.colour = pending.colour;
    run.font = pending.font;
    run.x = x;
    runs_.push_back(std::move(run));
}

// Places the pending text after the last run, or at x 0 after a break, and splits it when the
// width is fixed. With a width of 50 and glyphs of 10, "ab cdef" reaches 50 at the d; the search
// back finds the blank at index 2, so "ab" is stored, the blank is dropped and "cdef", 40 wide,
// fits the next line.
void GStatic::FlushRun(PENDING_RUN& pending) {
    // With nothing to store, new_line stays as it is, so a break before a tag still holds for the
    // text after it.
    if (pending.text.empty()) return;
    int x = 0;
    if (!pending.new_line && !runs_.empty()) {
        const TEXT_RUN& last = runs_.back();
        x = last.x + TextWidth(last.font, last.text);
    }
    const char* text = pending.text.data();
    int length = static_cast<int>(pending.text.size());
    if (fixed_width_ == 0) {
        AddRun(text, length, pending, x);
    } else {
        const BITMAP_FONT* font = FontOf(pending.font);
        while (length > 0) {
            int sum = x;
            int over = -1;
            for (int k = 0; k < length; ++k) {
                sum += GlyphWidth(font, text[k]);
                if (sum >= fixed_width_) {
                    over = k;
                    break;
                }
            }
            if (over < 0) {
                AddRun(text, length, pending, x);
                break;
            }
            int blank = over;
            while (blank >= 0 && text[blank] != ' ') --blank;
            if (blank >= 0) {
                // An empty piece before a leading blank makes no run.
                if (blank > 0) AddRun(text, blank, pending, x);
                text += blank + 1;
                length -= blank + 1;
                x = 0;
            } else if (x != 0) {
                // There is no blank to break at, so the whole piece is tried again from a fresh
                // line. With x then 0, the next pass must use up some of the text, which keeps the
                // loop finite.
                x = 0;
            } else {
                // At least one character goes onto every line.
                const int cut = std::max(over, 1);
                AddRun(text, cut, pending, 0);
                text += cut;
                length -= cut;
            }
        }
    }
    pending.text.clear();
    pending.new_line = false;
}

void GStatic::LayOutLines() {
    int top = 0;
    size_t first = 0;
    while (first < runs_.size()) {
        size_t end = first + 1;
        while (end < runs_.size() && runs_[end].x != 0) ++end;
        int line_height = 0;
        for (size_t i = first; i < end; ++i) line_height = std::max(line_height, FontHeight(runs_[i].font));
        for (size_t i = first; i < end; ++i) {
            TEXT_RUN& run = runs_[i];
            // Runs of one line share their bottom edge: beside a font 16 high, one 10 high starts
            // 6 lower.
            run.y = top + line_height - FontHeight(run.font);
            content_width_ = std::max(content_width_, run.x + TextWidth(run.font, run.text));
        }
        top += line_height;
        first = end;
    }
    content_height_ = top;
}

void GStatic::AlignLines() {
    if (align_ == 0) return;
    G_RECT padding;
    painter_->GetPadding(padding);
    // A fixed width is the content area's own: lines align in it, not in the widest line.
    const int available = fixed_width_ != 0 ? fixed_width_ : content_width_ - padding.left - padding.right;
    size_t first = 0;
    while (first < runs_.size()) {
        size_t end = first + 1;
        while (end < runs_.size() && runs_[end].x != 0) ++end;
        int line_width = 0;
        for (size_t i = first; i < end; ++i) line_width += TextWidth(runs_[i].font, runs_[i].text);
        int shift = align_ == 1 ? (available - line_width) / 2 : available - line_width;
        // The widest line would move left of the content origin and lose its first pixels.
        shift = std::max(0, shift);
        // Lines further down still begin at x 0 while this one moves, so the search for the next
        // start holds. A second call on shifted runs would take several lines for one.
        for (size_t i = first; i < end; ++i) runs_[i].x += shift;
        first = end;
    }
}
