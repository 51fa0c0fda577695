#include "engine/platform/loop_handler.h"

#include <algorithm>
#include <vector>

namespace {

struct LoopHandlers {
    std::vector<GLoopHandler*> list;
    int running = 0;  // depth of RunLoopHandlers; removals while running only clear the entry
};

LoopHandlers& Handlers() {
    static LoopHandlers handlers;
    return handlers;
}

}  // namespace

void AddLoopHandler(GLoopHandler* handler) {
    if (handler) Handlers().list.push_back(handler);
}

void RemoveLoopHandler(GLoopHandler* handler) {
    LoopHandlers& handlers = Handlers();
    auto it = std::find(handlers.list.begin(), handlers.list.end(), handler);
    if (it == handlers.list.end()) return;
    if (handlers.running > 0)
        *it = nullptr;
    else
        handlers.list.erase(it);
}

void RunLoopHandlers() {
    LoopHandlers& handlers = Handlers();
    ++handlers.running;
    // By index: a handler may add or remove handlers while it runs.
    for (size_t i = 0; i < handlers.list.size(); ++i)
        if (GLoopHandler* handler = handlers.list[i]) handler->OnLoopPass();
    if (--handlers.running == 0)
        handlers.list.erase(std::remove(handlers.list.begin(), handlers.list.end(), nullptr), handlers.list.end());
}
