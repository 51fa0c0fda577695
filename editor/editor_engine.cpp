/*
 * Starts the editor's engine in stages and takes it down again. CreatePlatformAndDevice must come
 * first, since the later stages use the platform and device it makes; StartEngine then reads
 * settings and language and loads the resources, with or without a splash, and StartSessionState
 * builds on those. Shutdown releases what the stages left behind, and the flags and lists they
 * fill tell it what there is to release.
 */
#include "editor/editor_engine.h"

#include "data/error_log.h"
#include "data/first_run_setup.h"
#include "data/game_config.h"
#include "editor/law_pictures.h"
#include "editor/view_switches.h"
#include "engine/base/cp1251.h"
#include "engine/game/first_run.h"
#include "engine/platform/language_files.h"
#include "engine/platform/platform_windows.h"
#include "engine/text/language_texts.h"
#include "map/game_resources.h"
#include "map/minimap.h"
#include "sim/session.h"
#include "sim/type_database_hooks.h"
#include "view/building_cursor.h"
#include "view/help_panel.h"
#include "view/interface_screens.h"
#include "view/mouse_cursors.h"
#include "view/panel_layout.h"

EditorEngine* CurrentEditorEngine = nullptr;

namespace {

// The program file of the splash: the only message of the start-up.
constexpr const char* kSplashPicture = "start2.jpg";

}  // namespace

EditorEngine::EditorEngine(EDITOR_ENGINE_OPTIONS options) : options_(std::move(options)) {
    CurrentEditorEngine = this;
    // A run's first message is sent without waiting for an echo.
    LastSplashMessage = kSplashEnd;
}

EditorEngine::~EditorEngine() {
    Shutdown();
    // Cleared only after Shutdown, so code run by the release can still reach the engine, and only
    // if no newer engine has taken the pointer.
    if (CurrentEditorEngine == this) CurrentEditorEngine = nullptr;
}

bool EditorEngine::CreatePlatformAndDevice(const G_RECT& frame_window) {
    platform_ = std::make_unique<GPlatformWindows>(nullptr, "Karvonia",
                                                   options_.programFolder.empty() ? nullptr : options_.programFolder.c_str(),
                                                   options_.clock);
    platform_->Init();
    SetErrorLogFolder(platform_->GetDataFolder());
    program_os_folder_ = platform_->GetOsPath(platform_->GetProgramFolder());
    settings_os_folder_ = platform_->GetOsPath(platform_->GetSettingsFolder());
    // The device's Init reads its font files "arial15" from the current folder, so the folder is
    // set before it.
    platform_->SetCurrentFolder(platform_->GetProgramFolder());

    device_ = std::make_unique<GDeviceKarvoniaEditorDX9>(nullptr, options_.displayWidth, options_.displayHeight, &sink_);
    // The device answers GetScreenRect from this rectangle, so it is set before Init.
    SetEditorRenderWindow(frame_window);
    return device_->Init();
}

bool EditorEngine::CheckFirstRun() {
    // The "::" reaches the free function, which this method's own name hides.
    if (!::CheckFirstRun(platform_.get())) return false;
    RunFirstRunSetup(platform_.get(), nullptr);
    return true;
}

void EditorEngine::LoadLanguage() {
    LANGUAGE_TEXTS* texts = GetLanguageTexts();
    // The chosen language comes from the settings folder, the texts themselves from the program
    // folder.
    const String language = ReadLanguageControl(platform_->GetSettingsFolder());
    LNG_FILES files;
    ReadLanguageFiles(platform_->GetProgramFolder(), files);
    texts->Load(files, language);
}

void EditorEngine::CheckLanguageFont(const ENGINE_START_HOOKS& hooks) {
    const LANGUAGE_RESOURCE* resource = GetLanguageTexts()->GetResource();
    if (!resource || !hooks.fontInstalled || !hooks.addFont) return;
    const std::string face = kl::Cp1251ToUtf8(resource->Current().FONT.c_str());
    // Nothing to do when the language names no font or the system already has it; otherwise the
    // program folder's fonts are added, whatever their face.
    if (face.empty() || hooks.fontInstalled(face)) return;
    const char* folder = platform_->GetProgramFolder();
    // Only what the list can hold is added: every font added must be removed again at exit.
    for (const std::string& name : ListNamedFiles(folder, "ttf")) {
        if (added_fonts_.size() >= kAddedFontCapacity) break;
        const int handle = hooks.addFont(platform_->GetOsPath(NameInFolder(folder, name.c_str()).c_str()));
        // A negative handle is recorded too and takes up a place in the list; Shutdown skips it.
        added_fonts_.push_back({name, handle});
    }
    // The hooks are only borrowed for this call, so the one needed at exit is copied.
    remove_font_ = hooks.removeFont;
}

void EditorEngine::LoadResources() {
    InstallTypeDatabaseHooks();
    GAME_RESOURCE_OPTIONS options;
    options.platform = platform_.get();
    options.device = device_.get();
    options.editor = true;
    // The callbacks from here on are run by LoadGameResourceData at its own points in the loading,
    // not here.
    options.helpTexts = [] { HelpPanel.LoadHelpTexts(); };
    options.menuLayouts = [] {
        CreatePanelWindows();
        BuildMenuLayouts();
    };
    options.cursorFamilies = LoadCursorFamilies;
    options.afterObjectTypes = FillLawActionTable;
    options.operandPictures = LookUpOperandPictures;
    LoadGameResourceData(options);
    // The loading leaves the Object folder current.
    platform_->SetCurrentFolder(platform_->GetProgramFolder());
}

void EditorEngine::StartEngine(const ENGINE_START_HOOKS& hooks) {
    if (!platform_ || !device_) return;
    // The settings first: the splash switch is one of them.
    ReadGameConfig(platform_->GetProgramFolder());
    LoadLanguage();
    CheckLanguageFont(hooks);
    // Both ways below load the resources, so the flag is raised once for both; without it Shutdown
    // would free neither session nor resources.
    resources_loaded_ = true;
    if (!GAME_CONFIG.useSplash) {
        LoadResources();
        return;
    }
    const SPLASH_EXCHANGE exchange{settings_os_folder_};
    SendSplashMessage(exchange, kSplashPicture);
    SplashReceiver receiver(exchange);
    CSplashScreen splash;
    auto job = [this] { LoadResources(); };
    splash_shown_ = true;
    // The job must run once whichever way is taken: showSplash is handed it to run, and when
    // StartSplash returns false it has still to be run here.
    if (hooks.showSplash) {
        hooks.showSplash(receiver, splash, job);
    } else if (!splash.StartSplash(job)) {
        job();
    }
    splash.StopSplash();
    // A timeout is only logged; the start goes on with the resources loaded.
    if (receiver.TimedOut()) WriteErrorLog(String("Splash: the message files could not be exchanged in time"));
}

void EditorEngine::StartSessionState() {
    StartSession();
    // The new session's minimap takes over the view switch as it stands now; there may be no
    // minimap.
    if (MAIN_MINIMAP) MAIN_MINIMAP->diagnostic = DiagnosticMapShown ? 1 : 0;
}

void EditorEngine::Shutdown() {
    // Session, panels, cursor surfaces and resources go while device and platform still exist.
    // Clearing the flag makes a second call harmless, as when the destructor follows an explicit
    // Shutdown.
    if (resources_loaded_) {
        FreeSession();
        FreePanelWindows();
        ReleaseBuildingCursorSurfaces();
        FreeGameResources();
        resources_loaded_ = false;
    }
    for (const ADDED_FONT& font : added_fonts_)
        if (remove_font_ && font.handle >= 0) remove_font_(font.handle);
    added_fonts_.clear();
    // Closed before it is destroyed, and the platform goes last, the reverse of the order in which
    // they were made.
    if (device_) device_->Close();
    device_.reset();
    platform_.reset();
}
