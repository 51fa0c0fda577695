#include "frontend/loading_progress.h"

#include <algorithm>
#include <cstdlib>
#include <string>

#include "engine/game/game.h"
#include "engine/game/scene.h"
#include "engine/platform/platform.h"
#include "engine/surface/text_draw.h"
#include "engine/theme/theme.h"
#include "data/game_config.h"
#include "frontend/game_karvonia.h"
#include "frontend/sound_manager.h"
#include "map/game_resources.h"
#include "sim/command_stream.h"
#include "sim/type_database_hooks.h"
#include "view/help_panel.h"
#include "view/interface_screens.h"
#include "view/message_log.h"
#include "view/mouse_cursors.h"
#include "view/panel_layout.h"
#include "view/radar.h"
#include "view/status_line.h"

namespace {

constexpr int kBarX = 373;
constexpr int kBarY = 224;
constexpr int kBarWidth = 212;
constexpr int kBlockWidth = 4;
constexpr int kBlockHeight = 6;
constexpr int kFigureX = 343;
constexpr int kFigureY = 219;
constexpr int kFigureBox = 30;
constexpr int kFigureColour = 0xECE4B4;

LoadingProgressObserver observer = nullptr;

}  // namespace

int LoadingBarWidth(int percent) { return std::clamp(percent, 0, 100) * kBarWidth / 100; }

void SetLoadingProgressObserver(LoadingProgressObserver callback) { observer = callback; }

bool LoadGameResources(GGame* game) {
    InstallTypeDatabaseHooks();
    // Every session of the game runs its orders through the lock-step stream.
    InstallCommandStream();
    // Made before the object types, which load their samples through it.
    CreateGameSoundManager();
    // The view's parts of the simulation's messages and saved games.
    static StatusSelectionOrderView status_orders;
    SetSelectionOrderView(&status_orders);
    InstallStatusLineHooks();
    InstallMessageLogSaving();
    InstallRadarSaving();
    GAME_RESOURCE_OPTIONS options;
    options.platform = game ? game->GetPlatform() : nullptr;
    options.device = game ? game->GetDevice() : nullptr;
    options.helpTexts = [] { HelpPanel.LoadHelpTexts(); };
    options.menuLayouts = [] {
        CreatePanelWindows();
        BuildMenuLayouts();
    };
    options.cursorFamilies = LoadCursorFamilies;
    options.progress = [game](const char* text) {
        game->SetShowFps(GAME_CONFIG.showFps);  // the settings are read by now
        ShowLoadingProgress(game, text);
    };
    return LoadGameResourceData(options);
}

void ShowLoadingProgress(GGame* game, const char* text) {
    if (!game || !text) return;
    // The window's focus is known only from its events, which nothing reads while loading.
    if (GPlatform* platform = game->GetPlatform()) platform->RefreshWindowState();
    GScene* scene = game->GetCurrentScene();
    if (text[0] < '0' || text[0] > '9') {
        if (scene && CurrentPlatform) scene->SetBackgroundImage(NameInFolder(CurrentPlatform->GetImageFolder(), text).c_str());
        game->Repaint();
        if (observer) observer(game, text);
        return;
    }
    // What is pending is painted first, so the scene does not cover the bar afterwards.
    game->PaintDirtyComponents();
    GSurface* surface = game->GetBackSurface();
    if (surface) {
        const int width = LoadingBarWidth(std::atoi(text));
        for (int x = 0; x < width; x += 2 * kBlockWidth) surface->FillRect(kBarX + x, kBarY, kBlockWidth, kBlockHeight, 0);
        surface->FillRect(kFigureX, kFigureY, kFigureBox, kFigureBox, 0);
        const std::string figure = std::string(text) + "%";
        const int font = game->GetTheme() ? game->GetTheme()->GetFont() : -1;
        DrawText(figure.c_str(), font, kFigureX, surface, kFigureY, kFigureColour);
    }
    if (auto* karvonia = dynamic_cast<GGameKarvonia*>(game)) karvonia->FrameChanged();
    game->Repaint();
    if (observer) observer(game, text);
}
