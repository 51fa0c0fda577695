#pragma once
// sim_run --trace laws: one line for every action of every law that fires,
//   law tick T mission "M" law L action C RESULT
// where RESULT is what the action left in the session (a trigger's value, the players' states,
// the selection, the view request, a sample played, ...). The trace listens to the laws'
// samples through a sound manager of its own, which counts sound as on.
#include <string>

struct LAW_ACTION;

// The result text of an action that has just run in the running session.
std::string DescribeLawAction(const LAW_ACTION& action);
// Puts the trace and its sound manager in; StopLawTrace takes both out again.
void StartLawTrace();
void StopLawTrace();
