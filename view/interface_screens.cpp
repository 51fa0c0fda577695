/*
 * Builds the bottom panel for the local player's race and draws the menu pages shown over the
 * game. CreateInterfacePanels loads a picture, writes the caption on it, finds its background
 * colour and lays out the main panel window, whose background is then cut away. It leaves the size
 * and place in BottomPanel, which other views read. Menu pages are described once by
 * BuildMenuLayouts; DrawGameMenuPanel then refills the menu window on each call and lays it out
 * again just when the page has changed.
 */
#include "view/interface_screens.h"

#include <algorithm>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/stretch_blit.h"
#include "engine/surface/surface_kl.h"
#include "engine/surface/text_draw.h"
#include "engine/text/language_texts.h"
#include "engine/theme/theme.h"
#include "sim/player_state.h"
#include "sim/session.h"
#include "view/radar.h"

BOTTOM_PANEL BottomPanel;
PANEL_LAYOUT MENU_LAYOUTS[kMenuPageCount];
// The page the menu window was last laid out for; -1 makes the next page drawn go through
// LayoutPanel.
int32_t DrawnMenuPage = -1;

namespace {

// The top bit alone, outside the 15 bits in which pixels are compared with the key, so it can
// never equal a key.
constexpr uint16_t kClearPixel = 0x8000;
// Columns left of this hold the panel's art; key pixels from here on are background anywhere.
constexpr int kArtColumns = 810;
constexpr int kRadarRace = 2;

int LocalRace() {
    // Clamped, so a LOCAL_PLAYER of -1 reads the race of player 0 and not memory before the table.
    const int player = std::clamp<int>(LOCAL_PLAYER, 0, kPlayerRecordCount - 1);
    return PLAYERS[player].race;
}

void ScreenSize(int& width, int& height) {
    const SpriteManager* manager = CurrentSpriteManager;
    width = manager ? manager->screen_width : 0;
    height = manager ? manager->screen_height : 0;
}

uint16_t* Row(GSurface& surface, int y) { return kl::PixelRow(surface.Lock(), y); }

// The caption of the main-menu button, letter under letter on the picture.
void WriteMenuCaption(GSurface& picture, int race) {
    const std::string caption = GetLanguageTexts()->GetText("Главное меню"_cp);
    const DISC_POINTS disc(1);
    const bool second = race == kRadarRace;
    const int colour = second ? 0xADADB3 : 0x737B7B;
    static constexpr int kFirstRaceX[4] = {406, 418, 408, 417};
    int y = second ? 63 : 75;
    // Each byte is drawn as one letter, so the caption must be in a single-byte encoding.
    for (size_t i = 0; i < caption.size(); ++i) {
        const char letter[2] = {caption[i], 0};
        GSurfaceKL image;
        MakeTextSurface(letter, &image, GetThemeFont(), colour, disc, 0x303030, false);
        // For race 2 the column slants right by 5 a letter: the fourth stands at 412 + 15 = 427.
        // Otherwise the first four letters have places of their own and the rest stand at 406.
        const int x = second ? 412 + 5 * static_cast<int>(i) : i < 4 ? kFirstRaceX[i] : 406;
        const G_RECT source{0, 0, image.GetWidth(), image.GetHeight()};
        const G_RECT destination{x, y, x + image.GetWidth(), y + image.GetHeight()};
        if (image.GetWidth() > 0 && image.GetHeight() > 0)
            StretchBlit(source, &picture, destination, &image, kStretchKeyed | kStretchApplyKey,
                        false);
        // Less than the full height, so the letter images overlap: one 20 high moves the next down
        // by 13 for race 2 and by 9 otherwise.
        y += image.GetHeight() - (second ? 7 : 11);
    }
}

// The deepest run of key pixels down from the top edge among the art columns.
int TopBand(GSurface& picture, uint16_t key) {
    const int width = std::min(picture.GetWidth(), kArtColumns);
    int band = 0;
    for (int x = 0; x < width; ++x) {
        int y = 0;
        while (y < picture.GetHeight() && (Row(picture, y)[x] & 0x7FFF) == key) ++y;
        // Runs of 3, 12 and 0 give 12. A column of key pixels alone gives the picture's whole
        // height.
        band = std::max(band, y);
    }
    return band;
}

// Clears the panel where the picture shows background: the key pixels reached from the top
// edge within the band, every key pixel right of the art, and key pixels of the band joined to
// those. Key pixels enclosed by the art stay, black.
void ClearPanelBackground(GSurface& panel, GSurface& picture, uint16_t key, int band) {
    const int width = std::min(panel.GetWidth(), picture.GetWidth());
    const int height = std::min(panel.GetHeight(), picture.GetHeight());
    // The key is looked up in the picture while the marks are set in the panel, so clearing a
    // pixel does not change later tests.
    auto is_key = [&](int x, int y) { return (Row(picture, y)[x] & 0x7FFF) == key; };
    // Each column stops at its first art pixel; background below an overhang is left to the
    // joining pass.
    for (int x = 0; x < width; ++x)
        for (int y = 0; y < std::min(band, height) && is_key(x, y); ++y) Row(panel, y)[x] = kClearPixel;
    for (int y = 0; y < height; ++y)
        for (int x = kArtColumns; x < width; ++x)
            if (is_key(x, y)) Row(panel, y)[x] = kClearPixel;
    // Repeated until a pass changes nothing, because a pass runs down and to the right and carries
    // a mark up or left by one pixel at a time. Starting at 1 and ending before the last column
    // keeps the neighbours inside the surface.
    for (bool changed = true; changed;) {
        changed = false;
        for (int y = 1; y < std::min(band, height); ++y) {
            for (int x = 1; x < width - 1; ++x) {
                uint16_t& pixel = Row(panel, y)[x];
                if (pixel == kClearPixel || !is_key(x, y)) continue;
                const bool beside = Row(panel, y)[x - 1] == kClearPixel ||
                                    Row(panel, y)[x + 1] == kClearPixel ||
                                    Row(panel, y - 1)[x] == kClearPixel ||
                                    (y + 1 < height && Row(panel, y + 1)[x] == kClearPixel);
                if (beside) {
                    pixel = kClearPixel;
                    changed = true;
                }
            }
        }
    }
    panel.SetOpaqueFlag(false);
    // Key pixels not cleared by now become black. Cleared ones hold 0x8000 and do not match the
    // key, so this must come after the passes above.
    for (int y = 0; y < panel.GetHeight(); ++y) {
        uint16_t* row = Row(panel, y);
        for (int x = 0; x < panel.GetWidth(); ++x)
            if (row[x] == key) row[x] = 0;
    }
}

void FreeBottomPanel() {
    // The surface belongs to BottomPanel; the pointer is emptied so that a second call does not
    // free it twice.
    kl::DeleteSpriteSurface(BottomPanel.surface);
    BottomPanel.surface = nullptr;
    FreeRadar();
}

}  // namespace

void CreateInterfacePanels() {
    // Frees the radar too, so it has to run before CreateRadar.
    FreeBottomPanel();
    int screen_width = 0, screen_height = 0;
    ScreenSize(screen_width, screen_height);
    const int race = LocalRace();
    const char* name = race == kRadarRace ? "panel1b.bmp" : "panel1.bmp";
    if (race == kRadarRace) CreateRadar(screen_height - 207);

    GSurface* picture = LoadImageSurface(name);
    BottomPanel = BOTTOM_PANEL{};
    BottomPanel.surface = picture;
    if (picture && picture->GetWidth() > 0 && picture->GetHeight() > 0) {
        // Written before the picture goes to LayoutPanel as the overlay, so the caption is part of
        // it.
        WriteMenuCaption(*picture, race);
        BottomPanel.shown = 1;
        BottomPanel.width = picture->GetWidth();
        BottomPanel.height = picture->GetHeight();
        // The middle pixel of the top row is taken as background, so a panel picture must show
        // background there.
        const uint16_t key = Row(*picture, 0)[picture->GetWidth() / 2] & 0x7FFF;
        BottomPanel.keyColour = static_cast<int16_t>(key);
        BottomPanel.band = TopBand(*picture, key);

        if (PanelWindows) {
            PANEL_WINDOW& window = PanelWindows[kMainPanelWindow];
            PANEL_LAYOUT layout;
            layout.flags = kPanelFillBackground | kPanelDrawOverlay;
            layout.overlay = picture;
            layout.font = GetThemeFont();
            layout.windowAddX = 25;
            // Added to the window's top this gives 369 on any screen: with height 768 and a panel
            // of 200 the top is 568 and the value -199.
            layout.windowAddY = 369 - (screen_height - BottomPanel.height);
            window.textLineCount = window.pictureCount = window.buttonCount = 0;
            LayoutPanel(window, 0, screen_height - BottomPanel.height, BottomPanel.width,
                        BottomPanel.height, layout);
            // Only a GSurfaceKL takes a colour key; other surfaces are left as they are.
            if (auto* keyed = dynamic_cast<GSurfaceKL*>(picture)) {
                keyed->SetColourKey(key);
                keyed->SetKeyChanged(true);
            }
            if (window.panelSurface)
                ClearPanelBackground(*window.panelSurface, *picture, key, BottomPanel.band);
        }
    }
    BottomPanel.x = (screen_width - BottomPanel.width) / 2;
    BottomPanel.y = screen_height - BottomPanel.height;
    if (SpriteManager* manager = CurrentSpriteManager) {
        // The view reaches below the panel's top by the band, where the background was cut away.
        // With height 768, a panel of 200 and a band of 30 the last value is 596.
        manager->SetClipWindow(2, 2, screen_width - 4,
                               screen_height - BottomPanel.height + BottomPanel.band - 2);
        manager->SaveClipWindow();
    }
}

void ReleaseInterfacePanels() {
    // Before the reset below, which would lose the pointer to the surface.
    FreeBottomPanel();
    BottomPanel = BOTTOM_PANEL{};
    if (PanelWindows)
        for (int i = 0; i < kPanelWindowCount; ++i) PanelWindows[i].ReleaseSurfaces();
}

void BuildMenuLayouts() {
    struct PAGE {
        int index;
        const char* label;
        int32_t id;
    };
    // The first number is the slot in MENU_LAYOUTS, so slots not named here are left untouched.
    const PAGE pages[] = {{0, LngLabel("Меню - Поражение"_cp), 65},
                          {1, LngLabel("Меню - Победа"_cp), 65},
                          {4, LngLabel("Меню - История"_cp), 65},
                          {5, LngLabel("Меню - Пауза"_cp), 64}};
    const int texture = CurrentSpriteManager
                            ? CurrentSpriteManager->GetSpriteIndex("Текстура главного меню"_cp.c_str())
                            : -1;
    for (const PAGE& page : pages) {
        PANEL_LAYOUT& layout = MENU_LAYOUTS[page.index];
        layout = PANEL_LAYOUT{};
        // Only the text shows: no fill, no border, and the texture is kept but not drawn.
        layout.flags = kPanelCentreInView | kPanelFitToContent;
        layout.backgroundColour = 0;
        layout.borderColour = 0xFF0000;
        layout.borderWidth = 3;
        layout.textureSprite = texture;
        layout.marginX = layout.marginY = 5;
        layout.font = GetThemeCaptionFont();
        // No size of its own, as kPanelFitToContent takes it from the text.
        layout.width = layout.height = 0;
        PANEL_TEXT_LINE line;
        line.colour = 0xFFFFFF;
        line.hoverColour = 0xFFFF;
        AddLabelLine(page.label, layout, line, page.id);
    }
    // The layouts are new, so a page already on screen must be laid out again.
    DrawnMenuPage = -1;
}

int32_t DrawGameMenuPanel() {
    const int32_t page = OPEN_MENU;
    if (page < 0 || page >= kMenuPageCount || PanelWindows == nullptr) {
        // Forgets the page, so the same one opened again later gets a fresh layout.
        DrawnMenuPage = -1;
        return kPanelOutside;
    }
    PANEL_LAYOUT& layout = MENU_LAYOUTS[page];
    PANEL_WINDOW& window = PanelWindows[kPanelMenuWindow];
    // The elements are added anew on every call, so without this they would pile up in the window.
    window.textLineCount = window.pictureCount = window.buttonCount = 0;
    for (int i = 0; i < std::min(layout.textLineCount, kPanelTextLineCapacity); ++i)
        AddPanelTextLine(layout.textLines[i], window);
    for (int i = 0; i < std::min(layout.pictureCount, kPanelPictureCapacity); ++i)
        AddPanelPicture(window, layout.pictures[i]);
    for (int i = 0; i < std::min(layout.buttonCount, kPanelButtonCapacity); ++i)
        AddPanelButton(window, layout.buttons[i]);
    if (page != DrawnMenuPage) {
        // A new page is fitted to its elements and shows them in its first frame.
        const int texts = window.textLineCount, pictures = window.pictureCount,
                  buttons = window.buttonCount;
        LayoutPanel(window, layout.x, layout.y, layout.width, layout.height, layout);
        // The counts are put back so that the elements added above are drawn in this call,
        // whatever LayoutPanel leaves in them.
        window.textLineCount = texts;
        window.pictureCount = pictures;
        window.buttonCount = buttons;
    }
    const int32_t result = DrawPanelWindow(window, &layout, PanelLeftButton != 0);
    if (window.panelSurface && CurrentSpriteManager && CurrentSpriteManager->frame_surface) {
        const G_RECT source{0, 0, window.panelSurface->GetWidth(), window.panelSurface->GetHeight()};
        // As large as the source, so the panel is copied without scaling.
        const G_RECT destination{window.x, window.y, window.x + source.right,
                                 window.y + source.bottom};
        StretchBlit(source, CurrentSpriteManager->frame_surface, destination, window.panelSurface,
                    kStretchKeyed | kStretchApplyKey, false);
    }
    DrawnMenuPage = page;
    return result;
}
