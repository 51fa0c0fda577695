// Pictures of the "Image" folder read into surfaces, a sprite drawn into a surface by number,
// and screenshots of the frame surface.
#include <cstdio>
#include <string>
#include <vector>

#include "engine/base/cp1251.h"
#include "engine/base/error_sink.h"
#include "engine/platform/platform.h"
#include "engine/sprite/drawing_support.h"
#include "engine/sprite/sprite_manager.h"
#include "engine/surface/surface_kl.h"
#include "engine/text/language_texts.h"

namespace {

// Numbers of more than eight digits are written as they are.
constexpr long long kMaxScreenshotNumber = 999999999LL;

// Null until SetScreenshotStatusHook is called; Announce then does nothing.
StatusTextHook status_hook = nullptr;

// Falls back to "Image/" when there is no platform or it names no folder.
bool ReadImageFile(const char* file_name, std::vector<uint8_t>& bytes) {
    if (file_name == nullptr) return false;
    const char* folder = CurrentPlatform ? CurrentPlatform->GetImageFolder() : nullptr;
    const std::string name = NameInFolder(folder ? folder : "Image/", file_name);
    return ReadNamedFile(name.c_str(), bytes);
}

bool CanOpenForReading(const std::string& name) {
    std::FILE* file = std::fopen(OsPathOfName(name.c_str()).c_str(), "rb");
    if (file == nullptr) return false;
    std::fclose(file);
    return true;
}

// The hook gets a pointer into a local string, so it must copy the text if it wants to keep it.
void Announce(const char* label, const std::string& path) {
    if (status_hook == nullptr) return;
    const std::string text = std::string(label) + path;
    status_hook(text.c_str());
}

}  // namespace

// Decodes into a temporary surface first, so a picture that cannot be read or decoded leaves the
// target untouched.
bool LoadImageToSurface(const char* file_name, GSurface* surface) {
    if (surface == nullptr) return false;
    std::vector<uint8_t> bytes;
    if (!ReadImageFile(file_name, bytes)) return false;
    GSurfaceKL decoded;
    if (!decoded.LoadImage(bytes.data(), bytes.size())) return false;
    surface->CopyFrom(&decoded, 0, 0);
    return true;
}

// Null only when no surface can be made. A picture that cannot be read still gives a surface, so a
// non-null result does not prove that the picture was loaded. The caller has to free it, with
// DeleteSpriteSurface as the counterpart of NewSpriteSurface.
GSurface* LoadImageSurface(const char* file_name) {
    GSurface* surface = kl::NewSpriteSurface(0, 0);
    if (surface == nullptr) return nullptr;
    std::vector<uint8_t> bytes;
    if (ReadImageFile(file_name, bytes)) surface->LoadImage(bytes.data(), bytes.size());
    return surface;
}

bool DrawSpriteIndexToSurface(int sprite_number, GSurface* surface, int y) {
    SpriteManager* manager = CurrentSpriteManager;
    Sprite* sprite = manager ? manager->GetSprite(sprite_number) : nullptr;
    if (surface == nullptr || sprite == nullptr) return false;
    // Drawing to the screen goes on in the target and window that were current.
    const kl::RasterTargetScope keep;
    // This must come after keep is constructed, which records the old target and window. The
    // window is then widened to the whole surface, as the previous one belonged to another target.
    kl::SelectTargetSurface(manager, surface);
    manager->SetClipWindow(0, 0, surface->GetWidth(), surface->GetHeight());
    sprite->Draw(0, 0, y, 0);
    return true;
}

void SetScreenshotStatusHook(StatusTextHook hook) { status_hook = hook; }

// Returns the name of the written file, or an empty string on failure. Failures are reported as
// error lines whatever announce says; it only governs the messages sent to the status hook.
std::string SaveScreenshot(bool announce) {
    SpriteManager* manager = CurrentSpriteManager;
    GSurface* frame = manager ? manager->frame_surface : nullptr;
    const char* folder = CurrentPlatform ? CurrentPlatform->GetUserFolder() : nullptr;
    if (frame == nullptr || folder == nullptr || *folder == '\0') {
        kl::ReportErrorLine("Screenshot not written: no frame or no player folder");
        return std::string();
    }
    std::string path;
    // Takes the first number without a readable file: with 00000000.tga and 00000001.tga present,
    // the loop stops at 00000002.tga. A gap left by a deleted picture is filled before higher
    // numbers are used.
    for (long long k = 0; k <= kMaxScreenshotNumber; ++k) {
        char name[32];
        std::snprintf(name, sizeof name, "%08lld.tga", k);
        path = NameInFolder(folder, name);
        if (!CanOpenForReading(path)) break;
    }
    // A new player's folder may not be there yet.
    CreateFolderPath(folder);
    if (!frame->SaveTga(OsPathOfName(path.c_str()).c_str())) {
        kl::ReportErrorLine(("Screenshot not written: " + path).c_str());
        if (announce)
            Announce(GetLanguageTexts()->GetText("Не удалось сохранить снимок экрана: "_cp), path);
        return std::string();
    }
    if (announce) Announce(GetLanguageTexts()->GetText("Снимок экрана сохранён: "_cp), path);
    return path;
}
