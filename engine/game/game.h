#pragma once
// GGame: the application core. One object per program that owns the platform, the display
// device, the theme and the scenes, keeps the mouse and keyboard state, routes input to the
// widget tree, runs one tick on every timer period and repaints the screen through the back
// surface. Everything else reaches it through CurrentGame.
//
// Painting is incremental: only components on the repaint list are painted into the back
// surface; the whole picture is then copied into the locked frame, the cursor is drawn into the
// frame (never into the back surface, so moving the mouse repaints no widget) and presented.
#include <cstdint>
#include <memory>
#include <vector>

#include "engine/device/device.h"
#include "engine/game/frame_rate.h"
#include "engine/gui/component_host.h"
#include "engine/gui/scroller.h"
#include "engine/platform/key_numbers.h"
#include "engine/platform/platform.h"
#include "engine/platform/platform_client.h"
#include "engine/text/magic_string.h"

class GScene;
class GTheme;

class GGame : public GComponentHost, public GPlatformClient, public GDeviceClient, public GKeyRepeatSource {
public:
    static constexpr int kKeyCount = kKeyTableSize;
    // Modifier key numbers, Tab and Print Screen.
    static constexpr int kKeyCtrl = ::kKeyCtrl;
    static constexpr int kKeyRightCtrl = ::kKeyRightCtrl;
    static constexpr int kKeyShift = ::kKeyShift;
    static constexpr int kKeyRightShift = ::kKeyRightShift;
    static constexpr int kKeyAlt = ::kKeyAlt;
    static constexpr int kKeyRightAlt = ::kKeyRightAlt;
    static constexpr int kKeyTab = ::kKeyTab;
    static constexpr int kKeyPrintScreen = ::kKeyPrintScreen;
    // Buttons-and-modifiers bits.
    static constexpr int kBitLeft = 0x1;
    static constexpr int kBitRight = 0x2;
    static constexpr int kBitMiddle = 0x4;
    static constexpr int kBitAlt = 0x8;
    static constexpr int kBitCtrl = 0x10;
    static constexpr int kBitShift = 0x20;
    // Held keys repeat after the first delay, then every period.
    static constexpr uint32_t kRepeatDelay = 350;
    static constexpr uint32_t kRepeatPeriod = 75;

    // The identifier is kept and never read.
    explicit GGame(uint32_t id0 = 0, uint32_t id1 = 0, uint32_t id2 = 0, uint32_t id3 = 0);
    ~GGame() override;

    // Platform, device (window and presentation), back surface at the desktop size, the tick
    // timer at 15 ms, the random seed and the first-run check. False when the device could not
    // start (no window or no presentation).
    virtual bool Init(void* instance);
    // The cursor drawn where no component gives one; none by default.
    virtual IMAGE_HOTSPOT* GetDefaultCursor() { return nullptr; }
    virtual GDevice* CreateDevice(void* instance) = 0;
    virtual GPlatform* CreatePlatform(GGame* game, const CMagicString& program_name) = 0;
    // The network object: none in this program.
    virtual void* CreateNetwork() { return nullptr; }
    virtual void GetDesktopMode(DISPLAY_MODE& mode);
    // Writes the back surface as the first free "00000000.tga", "00000001.tga" ... of the
    // user folder and answers its path; empty without a user or when the picture could not be
    // written.
    virtual CMagicString TakeScreenshot();
    virtual void RunLoop();
    void QuitLoop() override;
    // The image with its hot spot at the mouse, on the back surface.
    virtual void DrawImageAtMouse(IMAGE_HOTSPOT* image);
    virtual void UpdateScene();
    virtual void Repaint();
    virtual void OnFirstRun() {}
    void OnResize(int width, int height) override;
    virtual void OnActivateHook(bool, bool) {}
    void OnActivate(int active, int minimised) override;
    void OnLeftDown(int bits) override;
    void OnLeftUp(int bits) override;
    void OnLeftDoubleClick() override;
    void OnRightDown(int bits) override;
    void OnRightUp(int bits) override;
    void OnRightDoubleClick() override;
    void OnMiddleDown(int bits) override;
    void OnMiddleUp(int bits) override;
    void OnMiddleDoubleClick() override;
    void OnWheel(int value) override;
    virtual void OnMouseMove(int bits);
    virtual void OnKeyDown(int key, int repeat, int bits);
    virtual void OnKeyUp(int key, int repeat, int bits);
    void OnChar(int character, int repeat, int bits) override;

    // The first scene added becomes current at once.
    void AddScene(GScene* scene);
    // False for an index beyond the scenes; the current index answers true and does nothing.
    bool SwitchScene(int index);
    GScene* GetCurrentScene() const;
    int GetCurrentSceneIndex() const { return current_scene_; }
    int GetSceneCount() const { return static_cast<int>(scenes_.size()); }
    GScene* GetScene(int index) const;
    void SetTickPeriod(int ms);
    // name + ".tga" and name + ".txt" through the platform, registered with the device; -1
    // when either is missing.
    int LoadFont(const char* name);
    void Tick() override;

    // Input routing.
    void OnKeyPressed(int key, int repeat) override;
    void OnKeyReleased(int key) override;
    bool IsKeyDown(int key) const;
    void SetMousePosition(int x, int y);
    void OnRawMouseMove(int dx, int dy) override;
    // The cursor goes to the picture position under the pointer, whatever the mouse speed.
    void OnMousePosition(int x, int y) override;
    // The component that gets a mouse event now and the event's position and hit part: the
    // capture component in client coordinates; else into the top modal component, wherever
    // the mouse is; else the component of the current scene under the mouse.
    GComponent* FindComponentAtMouse(int& x, int& y, int& part);
    // Forgets focus, hover, capture, the buttons and modifiers, the key table, the repaint list
    // and the key repeat (on scene switch and deactivation).
    void ResetInput();
    void StartKeyRepeat(int key) override;
    void StartCharRepeat(int character);
    void ResetKeyRepeat() override;
    void TickKeyRepeat();

    uint8_t* GetKeyTable() override { return key_table_; }
    int GetButtons() override { return buttons_; }
    void SetButtons(int bits) override { buttons_ = bits; }

    // GComponentHost
    GSurface* GetPaintSurface() override { return back_surface_; }
    GComponent* GetModalParent() override;

    GPlatform* GetPlatform() const { return platform_; }
    GDevice* GetDevice() const { return device_; }
    GSurface* GetBackSurface() const { return back_surface_; }
    // The surface the components paint into and the frame is made from (the game scene paints
    // into the sprite manager's frame); the device keeps owning both.
    void SetBackSurface(GSurface* surface) { back_surface_ = surface; }
    // Ticks run since the game object was made.
    uint32_t GetTickCount() const { return tick_count_; }
    GTheme* GetTheme() const { return theme_.get(); }
    // The game owns the theme (deleting the one it had) and offers it as the painter source.
    void SetTheme(GTheme* theme);
    const CMagicString& GetProgramName() const { return program_name_; }
    int GetMouseX() const { return mouse_x_; }
    int GetMouseY() const { return mouse_y_; }
    float GetMouseSpeed() const { return mouse_speed_; }
    void SetMouseSpeed(float speed) { mouse_speed_ = speed; }
    IMAGE_HOTSPOT* GetCursorImage() const { return cursor_image_; }
    void SetCursorImage(IMAGE_HOTSPOT* image) { cursor_image_ = image; }
    bool IsCursorShown() const { return cursor_shown_ != 0; }
    void SetCursorShown(bool shown) { cursor_shown_ = shown ? 1 : 0; }
    TIMER_DATA& GetTimer() { return timer_; }
    int GetRepeatKey() const { return repeat_key_; }
    int GetRepeatChar() const { return repeat_char_; }
    int GetRepeatCount() const { return repeat_count_; }
    // The frame-rate figure drawn at (30, 100) with the frame-rate font while shown.
    bool GetShowFps() const { return show_fps_ != 0; }
    void SetShowFps(bool show) { show_fps_ = show ? 1 : 0; }
    int GetFpsFont() const { return fps_font_; }
    void SetFpsFont(int font) { fps_font_ = font; }
    int GetFpsFigure() const { return frame_rate_.GetFigure(); }

protected:
    // Key presses, first and repeated; repeats are not counted as keys down.
    void PressKey(int key, int repeat, bool is_repeat);
    // Clamps the position to the picture; a move event when the pixel position changed.
    void MoveMouseTo(float fx, float fy);
    void PressButton(int button, int bits);
    void ReleaseButton(int button, int bits);
    void DoubleClickButton(int button);
    // The cursor over the back surface, the device shows it, what the cursor covered back.
    void PresentFrame();
    // False when no cursor is drawn; else what it covers is kept in under_cursor_.
    bool DrawCursorOverBack();
    void RestoreUnderCursor();
    void ChooseCursorImage();
    void DeleteTheme();
    uint32_t Now() const;

    uint32_t identifier_[4];
    CMagicString program_name_;
    std::unique_ptr<GTheme> theme_;
    GSurface* back_surface_ = nullptr;
    int mouse_x_ = 100;
    int mouse_y_ = 100;
    float mouse_fx_ = 100.0f;
    float mouse_fy_ = 100.0f;
    float mouse_speed_ = 1.0f;
    IMAGE_HOTSPOT* cursor_image_ = nullptr;
    uint8_t cursor_shown_ = 1;
    // The back surface's pixels under the cursor while a frame is presented.
    std::vector<uint16_t> under_cursor_;
    G_RECT under_cursor_rect_{};
    TIMER_DATA timer_{};
    int buttons_ = 0;
    uint8_t key_table_[kKeyCount] = {};
    std::vector<GScene*> scenes_;
    int current_scene_ = -1;
    int repeat_key_ = -1;
    int repeat_char_ = -1;
    uint32_t repeat_time_ = 0;
    int repeat_count_ = 0;
    // The key whose press produced the repeating character; its release ends the repeat.
    int repeat_char_key_ = -1;
    // The last key pressed that is not a modifier, a button or a repeat.
    int last_key_ = -1;
    GDevice* device_ = nullptr;
    GPlatform* platform_ = nullptr;
    uint8_t show_fps_ = 1;
    int fps_font_ = -1;
    uint32_t tick_count_ = 0;
    GFrameRate frame_rate_;
};

// The game object while it exists (set by its constructor, cleared by its destructor).
extern GGame* CurrentGame;
