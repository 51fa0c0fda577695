/*
 * Releases what a game object owns and finds its current command, which is the last queue entry.
 */
#include "sim/game_object.h"

namespace {
RouteDeleter route_deleter = nullptr;
}

void SetRouteDeleter(RouteDeleter deleter) { route_deleter = deleter; }

GAME_OBJECT::GAME_OBJECT() = default;

GAME_OBJECT::~GAME_OBJECT() { ReleaseOwned(); }

void GAME_OBJECT::ReleaseOwned() {
    queue.reset();
    queueCount = 0;
    // Without a deleter set, the route is only forgotten.
    if (route != nullptr && route_deleter != nullptr) route_deleter(route);
    route = nullptr;
    name = String();
}

const QUEUED_COMMAND& GAME_OBJECT::GetCurrentCommand() const {
    if (queue == nullptr || queueCount <= 0) return DefaultCommand;
    // Keeps the index inside the queue when the count exceeds its capacity.
    int32_t top = queueCount > kObjectQueueCapacity ? kObjectQueueCapacity : queueCount;
    return queue[top - 1];
}
