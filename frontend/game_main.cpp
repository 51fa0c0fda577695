#include <cstdio>
#include <memory>

#include "data/catalogue.h"
#include "frontend/game_karvonia.h"
#include "frontend/script_player.h"

namespace {

// The game build's stand-in for the editor's view: no data of its own.
class CEditKLView {
public:
    virtual ~CEditKLView() = default;
};

CEditKLView* CurrentView = nullptr;

constexpr int kStartFailed = 1;
constexpr int kScriptFailed = 3;

}  // namespace

int WinMain(void* instance, void*, const char*, int) {
    std::unique_ptr<GScriptPlayer> script;
    if (!MakeScriptPlayerFromEnvironment(script)) return kScriptFailed;
    int status = 0;
    CurrentDocument = new CEditKLDoc();
    CurrentDocument->writeMenuCtlOnExit = true;
    CurrentView = new CEditKLView();
    {
        GGameKarvonia_DX9 game;
        if (script) game.SetFrameSink(&script->GetSink());
        if (!game.Init(&instance)) {
            std::fprintf(stderr, "GameKL: the game did not start (no window, display or start-up data)\n");
            status = kStartFailed;
            if (script) script->Fail("the game did not start");
        } else if (!script || script->Begin(game)) {
            game.GetPlatform()->RunLoop();
        }
        if (status == 0 && script && script->Failed()) status = kScriptFailed;
        // The loop also ends when the window closes in a game: the session goes first, without a
        // result, while the catalogue it reads still exists.
        game.EndRunningGame();
        script.reset();
        delete CurrentView;
        CurrentView = nullptr;
        delete CurrentDocument;
        CurrentDocument = nullptr;
    }
    return status;
}
