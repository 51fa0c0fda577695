#pragma once
// The shared engine inside the editor, brought up in its fixed order by the main frame: the
// platform, the display device, the first-run check, StartEngine (language, its font, the
// splash, the start-up loading in the editor's build) and the session state in which worlds can
// be loaded, drawn and edited; and taken down again in order.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "editor/editor_device.h"
#include "editor/splash.h"
#include "engine/device/frame_sink.h"

class GPlatformWindows;
class GTickClock;

struct EDITOR_ENGINE_OPTIONS {
    std::string programFolder;  // empty: the executable's folder
    GTickClock* clock = nullptr;  // none: the SDL clock; not owned
    int displayWidth = 1024;  // the display's resolution: the engine's picture
    int displayHeight = 768;
};

// What the window layer does for StartEngine.
struct ENGINE_START_HOOKS {
    // True when the system has a font of this face (UTF-8).
    std::function<bool(const std::string& face)> fontInstalled;
    // Adds a font file (an OS path) for this run; a handle for removeFont, -1 when refused.
    std::function<int(const std::string& os_path)> addFont;
    std::function<void(int handle)> removeFont;
    // Shows the splash while the splash's worker runs the job: makes the window (its first
    // refresh through the receiver), starts the job with CSplashScreen::StartSplash (running
    // it here when that fails), refreshes every 500 ms until the job is done, and closes the
    // window. None: the worker runs the job and the start-up waits for it.
    std::function<void(SplashReceiver& receiver, CSplashScreen& splash, std::function<void()> job)> showSplash;
};

// A font file that start-up added for this run.
struct ADDED_FONT {
    std::string name;  // in the program folder (code page 1251)
    int handle = -1;
};
constexpr int kAddedFontCapacity = 10;

class EditorEngine {
public:
    explicit EditorEngine(EDITOR_ENGINE_OPTIONS options);
    EditorEngine(const EditorEngine&) = delete;
    EditorEngine& operator=(const EditorEngine&) = delete;
    ~EditorEngine();

    // The platform (current from now on, the error log in its data folder) and the display
    // device, initialised on the frame window's rectangle. False when the device cannot start.
    bool CreatePlatformAndDevice(const G_RECT& frame_window);
    // The first-run check: on a first run the marker is written and the set-up runs without
    // the document (the profile part follows once the document exists). True on a first run.
    bool CheckFirstRun();
    // Language, language font, splash and the start-up loading, in that order.
    void StartEngine(const ENGINE_START_HOOKS& hooks);
    // StartSession's editor build: no map, the session objects made.
    void StartSessionState();
    // Frees the session, the loaded resources, the fonts added, the device and the platform.
    void Shutdown();

    GPlatformWindows* GetPlatform() const { return platform_.get(); }
    GDeviceKarvoniaEditorDX9* GetDevice() const { return device_.get(); }
    GMemoryFrameSink& GetFrameSink() { return sink_; }
    const std::vector<ADDED_FONT>& GetAddedFonts() const { return added_fonts_; }
    // The program and settings folders as OS paths.
    const std::string& GetProgramOsFolder() const { return program_os_folder_; }
    const std::string& GetSettingsOsFolder() const { return settings_os_folder_; }
    bool SplashShown() const { return splash_shown_; }

private:
    void LoadLanguage();
    void CheckLanguageFont(const ENGINE_START_HOOKS& hooks);
    void LoadResources();

    EDITOR_ENGINE_OPTIONS options_;
    GMemoryFrameSink sink_;
    std::unique_ptr<GPlatformWindows> platform_;
    std::unique_ptr<GDeviceKarvoniaEditorDX9> device_;
    std::vector<ADDED_FONT> added_fonts_;
    std::function<void(int)> remove_font_;
    std::string program_os_folder_;
    std::string settings_os_folder_;
    bool resources_loaded_ = false;
    bool splash_shown_ = false;
};

// The engine of this run while it exists.
extern EditorEngine* CurrentEditorEngine;
