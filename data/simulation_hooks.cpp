/*
 * Keeps one process-wide hook set; resetting assigns in place, so references stay valid.
 */
#include "data/simulation_hooks.h"

namespace kl {

SimulationHooks& GetSimulationHooks() {
    static SimulationHooks hooks;
    return hooks;
}

void ResetSimulationHooks() { GetSimulationHooks() = SimulationHooks(); }

}  // namespace kl
