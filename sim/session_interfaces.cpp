/*
 * Keeps the current view, computer players, command stream and service table for the simulation.
 * Each pointer starts at a null provider and goes back to it when a setter gets null, so callers
 * need no null test.
 */
#include "sim/session_interfaces.h"

namespace {

SessionView null_view;
ComputerPlayers null_players;
CommandStream null_stream;
SessionView* view = &null_view;
ComputerPlayers* players = &null_players;
CommandStream* stream = &null_stream;
SESSION_SERVICES services;

}  // namespace

void SetSessionView(SessionView* v) { view = v ? v : &null_view; }
SessionView& GetSessionView() { return *view; }
void SetComputerPlayers(ComputerPlayers* p) { players = p ? p : &null_players; }
ComputerPlayers& GetComputerPlayers() { return *players; }
void SetCommandStream(CommandStream* s) { stream = s ? s : &null_stream; }
CommandStream& GetCommandStream() { return *stream; }
SESSION_SERVICES& GetSessionServices() { return services; }
void ResetSessionServices() { services = SESSION_SERVICES{}; }
