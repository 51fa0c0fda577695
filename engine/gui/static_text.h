#pragma once
// Holds GStatic with its TEXT_RUN and MARKUP_VALUE records.
// GStatic: a caption text with a small mark-up, laid out in runs of one colour and font.
//
// Mark-up: "<" starts a tag that ends at the next ">". A tag is a sequence of items: the word
// "default" (colour and font back to the painter's) or key "=" value with the keys "font" (a
// boolean, character or integer value: the font index) and "color" (a boolean, character or
// integer value 0xRRGGBB, or a double-quoted colour name of HTML_COLOR_NAMES; a float value is
// skipped). Any other key, a missing "=" or value, or a value that does not fit ends the tag,
// keeping what was set. A line feed ends the line; two in a row make one break.
//
// A fixed width wraps the text at the last blank that keeps the line below it (a word wider
// than the line is cut); a fixed height, or a fixed width smaller than the text, gives scroll
// bars. Without fixed sizes the static takes the size of its text. Lines are aligned by the
// component's alignment: 0 left, 1 centred, other values right.
#include <vector>

#include "engine/gui/scroller.h"
#include "engine/text/magic_string.h"

struct TEXT_RUN {
    CMagicString text;
    int colour = 0;
    int font = 0;
    int x = 0;  // content coordinates of the run's top-left corner
    int y = 0;
};

enum MARKUP_KIND {
    MARKUP_BOOLEAN = 0,
    MARKUP_CHARACTER = 1,
    MARKUP_STRING = 2,
    MARKUP_INTEGER = 3,
    MARKUP_FLOAT = 4,
    MARKUP_DOUBLE = 5,
    MARKUP_NONE = 6,
};

struct MARKUP_VALUE {
    int kind = MARKUP_NONE;
    int integer = 0;
    int fraction_digits = 0;
    int sign = 0;  // 0 none, 1 minus, 2 plus; never applied to the value
    bool has_string = false;
    CMagicString string;
};

// A tag value: "true", "false", "NULL", "..." (string), '.' or '\.' (character, value 0), an
// optional sign and decimal digits or "0x" and hexadecimal digits (integer), digits "." digits
// "f" (float). False for anything else, a double (no final "f") included.
bool ParseMarkupValue(MARKUP_VALUE& value, const CMagicString& token);

// The sixteen colour names of the mark-up and their values, in table order.
constexpr int kHtmlColorCount = 16;
extern const char* const HTML_COLOR_NAMES[kHtmlColorCount];
extern const int HTML_COLOR_VALUES[kHtmlColorCount];
// The value of a colour name, any letter case; false when it is not in the table.
bool FindHtmlColor(const char* name, int& colour);

class GStatic : public GScroller {
public:
    // Takes the theme's static painter.
    GStatic();

    // Creates the static with the text (control bytes other than line feeds are dropped). A
    // width or height of 0 sizes the static to its text; otherwise the outer size is fixed and
    // the content area inside it is the wrap width and the view height.
    virtual bool Create(GComponent* parent, uint32_t style, int x, int y, int width, int height,
                        int identifier, const char* text);
    using GScroller::Create;

    void GetContentSize(int& width, int& height) override {
        width = content_width_;
        height = content_height_;
    }
    void PaintContent() override;
    // Lays the new caption out, then the hook.
    void HandleTextChanged() override;

    // Builds the runs from the caption, sizes the static and aligns the lines.
    void ParseText();
    int GetRunCount() const { return static_cast<int>(runs_.size()); }
    const TEXT_RUN& GetRun(int index) const { return runs_[index]; }
    int GetLaidOutWidth() const { return content_width_; }
    int GetLaidOutHeight() const { return content_height_; }
    int GetFixedWidth() const { return fixed_width_; }
    int GetFixedHeight() const { return fixed_height_; }

protected:
    struct PENDING_RUN {
        std::vector<char> text;
        int colour = 0;
        int font = 0;
        bool new_line = true;
    };
    void ClearRuns();
    void ApplyTag(const char* tag, int length, PENDING_RUN& pending);
    void FlushRun(PENDING_RUN& pending);
    void AddRun(const char* text, int length, const PENDING_RUN& pending, int x);
    void LayOutLines();
    void AlignLines();

    std::vector<TEXT_RUN> runs_;
    int content_width_ = 0;
    int content_height_ = 0;
    int fixed_width_ = 0;
    int fixed_height_ = 0;
};
