/*
 * Shows the building that waits for its place and decides which look it gets.
 * PlacementPreviewState turns the marks and the listed cells into one of three states, and
 * DrawBuildingPlacement draws PLACE_SPRITE in the state it is given. With a separate graphics
 * thread, a coloured state first goes through SetSprite, which fills that colour's holder, and the
 * holder's surface is then copied to the frame. The holders delete their surfaces through the
 * current sprite manager's device, so they have to be released while that manager is still there.
 */
#include "view/building_cursor.h"

#include "data/game_config.h"
#include "engine/device/device.h"
#include "engine/raster/raster.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/stretch_blit.h"
#include "engine/surface/surface_kl.h"
#include "map/cell_queries.h"
#include "sim/player_state.h"
#include "sim/session.h"

uint16_t PLACE_SPRITE = 0xFFFF;

CURSOR_BUILDING_SURFACE RefusedBuildingCursor;
CURSOR_BUILDING_SURFACE AllowedBuildingCursor;

namespace {

// Colour references hold blue in the high byte and red in the low one. The 16-bit pixel values
// below are the other way round, with red on top.
constexpr int32_t kBlueColourRef = 0xFF0000;
constexpr int32_t kRedColourRef = 0x0000FF;
constexpr int kSingleColourMode = 112;
constexpr int kTextureMode = 56;
constexpr uint16_t kBlue = 0x001F;  // the same in 5:5:5 and 5:6:5
constexpr uint16_t kRed15 = 0x7C00;
constexpr uint16_t kRed16 = 0xF800;

GDevice* ManagerDevice() { return CurrentSpriteManager ? CurrentSpriteManager->GetDevice() : nullptr; }

uint16_t LocalColour() {
    return LOCAL_PLAYER >= 0 && LOCAL_PLAYER < kPlayerRecordCount ? PLAYERS[LOCAL_PLAYER].colour16 : 0;
}

// The split frame's texture preview of the plain sprite.
void DrawTexturePreview(SpriteManager& manager, Sprite& sprite, int32_t x, int32_t y, uint16_t team_colour) {
    // Preparing the runs draws through the work surface.
    if (manager.frame_surface_locked) manager.ReleaseFrameSurface();
    sprite.BuildMirroredTexture(false);
    if (team_colour != kTransparentColour) sprite.SetTextureTeamColour(false, team_colour);
    // Back to the frame surface, and not before the runs and their team colour are ready.
    manager.SelectFrameSurface();
    uint8_t placement[sizeof(IF_ON_WINDOW_DATA)] = {};
    if (IfOnWindow(0, &sprite.geometry, x, y, placement, 0) & 1) AsmLandscapeTexture(kTextureMode, nullptr, 0, 0);
}

}  // namespace

CURSOR_BUILDING_SURFACE::~CURSOR_BUILDING_SURFACE() { Release(); }

void CURSOR_BUILDING_SURFACE::Release() {
    if (surface != nullptr)
        if (GDevice* device = ManagerDevice()) device->DeleteSurface(surface);
    // Reset even when there was no device to delete the surface with, so a second Release finds
    // nothing to delete and the next SetSprite renders again.
    surface = nullptr;
    spriteIndex = -1;
}

void CURSOR_BUILDING_SURFACE::SetSprite(int32_t sprite, CURSOR_BUILDING_SURFACE& holder, uint16_t team_colour,
                                        int32_t silhouette_colour) {
    // The image is one colour whatever the team's: the team colour, a screen pixel rather than
    // the colour reference the renderer takes, is not handed on.
    (void)team_colour;
    // silhouette_colour is not compared. That works because DrawBuildingPlacement gives each
    // holder one fixed colour; to change a holder's colour, Release it first.
    if (sprite == holder.spriteIndex) return;
    Sprite* entry = CurrentSpriteManager ? CurrentSpriteManager->GetSprite(sprite) : nullptr;
    GDevice* device = ManagerDevice();
    if (entry == nullptr || device == nullptr) return;
    if (holder.surface == nullptr) holder.surface = device->NewSurface();
    if (holder.surface == nullptr) return;
    // Set after the checks that can return, so a failed attempt is tried again at the next call.
    holder.spriteIndex = sprite;
    if (entry->state != 1) entry->Unload();
    holder.surface->Allocate(entry->Width(), entry->Height());
    if (entry->state == 0) entry->LoadPixels();
    DrawSpriteOnSurface(0, holder.surface, entry, 0, 0, silhouette_colour, kNoColourRef);
    if (auto* keyed = dynamic_cast<GSurfaceKL*>(holder.surface)) {
        keyed->SetColourKey(0);
        keyed->SetKeyChanged(true);
        keyed->ApplyColourKey();
    }
    // The surface holds the image now. DrawBuildingPlacement loads the pixels again whenever it
    // finds the sprite in state 0.
    entry->Unload();
}

void DrawBuildingPlacement(int32_t x, int32_t y, uint16_t team_colour, int32_t state) {
    SpriteManager* manager = CurrentSpriteManager;
    if (manager == nullptr || state < kPreviewPlain || state > kPreviewRefused) return;
    Sprite* sprite = manager->GetSprite(PLACE_SPRITE);
    if (sprite == nullptr || sprite->IsEmpty()) return;
    if (sprite->state == 0) sprite->LoadPixels();
    if (!sprite->palette_refs.empty()) sprite->SetTeamColour(LocalColour(), false, false);

    if (GAME_CONFIG.separateGraphicsThread) {
        if (state == kPreviewPlain) {
            DrawTexturePreview(*manager, *sprite, x, y, team_colour);
            return;
        }
        // The copy goes where drawing the sprite would put its top-left corner.
        const int32_t left = x - sprite->geometry.anchor_x;
        // The lift raises the image: y = 300 with anchor_y = 40 and lift = 8 gives top = 252.
        const int32_t top = y - sprite->geometry.anchor_y - sprite->geometry.lift;
        CURSOR_BUILDING_SURFACE& holder = state == kPreviewAllowed ? AllowedBuildingCursor : RefusedBuildingCursor;
        CURSOR_BUILDING_SURFACE::SetSprite(PLACE_SPRITE, holder, team_colour,
                                           state == kPreviewAllowed ? kBlueColourRef : kRedColourRef);
        // SetSprite reports no failure; a holder left without a surface shows up here.
        if (holder.surface == nullptr || manager->frame_surface == nullptr) return;
        StretchBlitAt(G_RECT{0, 0, holder.surface->GetWidth(), holder.surface->GetHeight()}, 0, left, top,
                      manager->frame_surface, holder.surface);
        return;
    }
    int mode = 0;
    if (state == kPreviewAllowed) {
        CSetColor(kBlue);
        mode = kSingleColourMode;
    } else if (state == kPreviewRefused) {
        // Red's five bits start at bit 11 in 5:6:5 but at bit 10 in 5:5:5, so red depends on the
        // depth where blue does not.
        CSetColor(manager->depth == 16 ? kRed16 : kRed15);
        mode = kSingleColourMode;
    }
    sprite->Draw(mode, x, y, 0);
}

void ReleaseBuildingCursors() {
    RefusedBuildingCursor.Release();
    AllowedBuildingCursor.Release();
}

void ReleaseBuildingCursorSurfaces() {
    AllowedBuildingCursor.Release();
    RefusedBuildingCursor.Release();
}

int32_t PlacementPreviewState(int marks, const std::vector<PLACEMENT_CELL>& cells) {
    if ((marks & 3) != 3) return kPreviewRefused;
    // Tested before the loop, which would answer "allowed" for an empty list.
    if (cells.empty()) return kPreviewPlain;
    for (const PLACEMENT_CELL& cell : cells)
        if (!cell.good) return kPreviewRefused;
    return kPreviewAllowed;
}
