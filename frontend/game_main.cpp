#include <memory>

#include "data/catalogue.h"
#include "frontend/game_karvonia.h"

namespace {

// The game build's stand-in for the editor's view: no data of its own.
class CEditKLView {
public:
    virtual ~CEditKLView() = default;
};

CEditKLView* CurrentView = nullptr;

}  // namespace

int WinMain(void* instance, void*, const char*, int) {
    CurrentDocument = new CEditKLDoc();
    CurrentDocument->writeMenuCtlOnExit = true;
    CurrentView = new CEditKLView();
    {
        GGameKarvonia_DX9 game;
        game.Init(&instance);
        if (game.GetPlatform()) game.GetPlatform()->RunLoop();
        delete CurrentView;
        CurrentView = nullptr;
        delete CurrentDocument;
        CurrentDocument = nullptr;
    }
    return 0;
}
