#pragma once
// Work that the main loop does on every pass, after the window events and before it waits for
// the next tick: the socket layer polls its sockets here. Handlers run on the main thread in the
// order they were added; a handler may remove itself while it runs.
class GLoopHandler {
public:
    virtual ~GLoopHandler() = default;
    virtual void OnLoopPass() = 0;
};

void AddLoopHandler(GLoopHandler* handler);
void RemoveLoopHandler(GLoopHandler* handler);
// Runs every handler once (the main loop calls it; tests may call it directly).
void RunLoopHandlers();
