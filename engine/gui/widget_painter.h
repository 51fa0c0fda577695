#pragma once
// Holds GWidgetPainter, GEditState, GTableColumns and GPainterSource.
// The painter a component holds: the frame and size questions of GThemeComponent plus what the
// widgets ask for beyond them: colours, fonts, border and caption bar, scroll bars, content
// drawing and the rectangles of list items. The theme's painters (engine/theme) implement them;
// the bodies here are what a component without theme gets. A component's painter is never null:
// without one of its own it has the shared default painter (GetDefaultPainter). Widgets take
// theirs, when they are made, from the painter source of the component host (the game object's
// theme).
#include "engine/gui/theme_component.h"

class GComponent;
class GDialog;
class GEdit;
class GItem;
class GListBase;
class GPicture;
class GScroller;
class GStatic;

class GWidgetPainter : public GThemeComponent {
public:
    // Drawn at the client origin after the margins; false keeps the content from being painted.
    virtual bool PaintDecoration(GComponent*) { return true; }
    // Drawn at the content origin after the background.
    virtual void PaintContent(GComponent*) {}
    // The content of the widgets whose painters read their state, at the content origin: the
    // visible items of a list; the runs of a static text (in their own colours here); the
    // current image of a picture; the text, selection and caret of an edit field.
    virtual void PaintItems(GListBase*) {}
    virtual void PaintText(GStatic* text);
    virtual void PaintPicture(GPicture*) {}
    virtual void PaintEdit(GEdit*) {}
    // The background of a dialog; the plain background here.
    virtual void PaintDialogBackground(GDialog* dialog);
    // The bars of a GScroller, at its client origin.
    virtual void PaintScrollBars(GScroller*) {}
    virtual int GetScrollBarSize() { return 18; }
    // Visible, enabled and inside the component's rectangle (parent content coordinates).
    virtual bool IsInside(GComponent* component, int x, int y);

    virtual int GetBorderWidth(GComponent*) { return 0; }
    virtual int GetBorderColor(GComponent*) { return 0xFFFFFF; }
    virtual void PaintBorder(GComponent*) {}
    virtual int GetCaptionHeight(GComponent*) { return 0; }
    virtual void PaintCaption(GComponent*) {}

    // Colours are 0xRRGGBB; fonts are indexes of the device's font list. A component without
    // theme reads as white behind the text painted on it.
    virtual int GetBackgroundColor(GComponent*) { return 0xFFFFFF; }
    virtual int GetTextColor(GComponent*) { return 0xFFFFFF; }
    virtual int GetSelectedTextColor(GComponent*) { return 0x000000; }
    virtual int GetSelectionColor(GComponent*) { return 0xFFFFFF; }
    virtual int GetFont(GComponent*) { return 0; }
    virtual int GetFrameFillColor(GComponent*) { return 0x000000; }
    virtual int GetCaptionTextColor(GComponent*) { return 0xFFFFFF; }
    virtual int GetCaptionFont(GComponent*) { return 0; }

    // Item rectangles in the item's own coordinates; false when the item has no such part.
    virtual bool GetItemTextRect(GItem*, G_RECT&) { return false; }
    virtual bool GetItemImageRect(GItem*, G_RECT&) { return false; }
    virtual bool GetItemButtonRect(GItem*, G_RECT&) { return false; }
    virtual void GetItemPadding(GItem*, G_RECT& padding) { padding = G_RECT{}; }
    // The combo box's drop button in its client area; false for every other painter.
    virtual bool GetDropButtonRect(GComponent*, G_RECT&) { return false; }
    // True: the selection is filled over the whole row; false: over the text only.
    virtual bool HighlightsFullRow() { return true; }
    virtual int GetSeparatorHeight() { return 1; }
};

// What the edit and combo-box painters read of an edit field besides its caption (the edit
// field implements it): the text scrolled out at the left, the selection as first and last
// index (false without one), and the caret.
class GEditState {
public:
    virtual int GetTextScrollOffset() = 0;
    virtual bool GetSelectionRange(int& first, int& last) = 0;
    virtual bool IsCaretShown() = 0;
    virtual int GetCaretX() = 0;

protected:
    ~GEditState() = default;
};

// What the grid painter reads of a table for its column captions (the table implements it and
// answers itself from GComponent::GetTableColumns).
class GTableColumns {
public:
    // -1 or 0: no columns.
    virtual int GetColumnCount() = 0;
    virtual const char* GetColumnCaption(int column) = 0;
    virtual int GetColumnWidth(int column) = 0;

protected:
    ~GTableColumns() = default;
};

// The painter of components that have none of their own: no frame, no padding, no size
// limits, nothing drawn. Shared and never deleted.
GWidgetPainter* GetDefaultPainter();

// The component's painter; the default painter for a null component.
GWidgetPainter* GetWidgetPainter(const GComponent* component);

// The painters a theme makes, one per kind of widget.
enum PAINTER_KIND {
    PAINTER_BUTTON,
    PAINTER_LIST_BOX,
    PAINTER_COMBO_BOX,
    PAINTER_STATIC,
    PAINTER_MENU,
    PAINTER_EDIT,
    PAINTER_TREE,
    PAINTER_PICTURE,
    PAINTER_GRID,
    PAINTER_DIALOG,
    PAINTER_KIND_COUNT
};

// Where widgets take their painters from: the game object's theme, offered by the component
// host (the toolkit cannot see the theme's layer).
class GPainterSource {
public:
    // Null when the source has no painter of that kind.
    virtual GWidgetPainter* GetPainter(int kind) = 0;

protected:
    ~GPainterSource() = default;
};

// The current host's painter of that kind; the default painter without host, source or painter.
GWidgetPainter* GetThemePainter(int kind);

// The surface components paint into (the current host's); null when there is none.
GSurface* GetPaintSurface();
