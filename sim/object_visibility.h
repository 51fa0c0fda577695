#pragma once
// Who may see an object: the local player's view, the minimap, the attack alert; and the small
// object steps of the cell effects and the transformation ticks that touch sight and the
// computer players' commands.
#include <cstdint>
#include <functional>

#include "sim/game_object.h"

class MapGrid;

// The map of an object's layer, or none.
MapGrid* MapOfLayer(int layer);

// Whether the local player sees the object. Asked about a building itself, it keeps the
// building's fog state (0 some footprint cell visible, 1 all explored, 2 some unexplored).
bool IsVisibleToLocalPlayer(GAME_OBJECT& object);

// Whether the object shows on the minimap of the current layer.
bool IsVisibleOnMinimap(const GAME_OBJECT& object);

// Plots the object on the shown minimap, and on its own layer's minimap when the world has
// more than one map.
void PlotOnMinimap(const GAME_OBJECT& object);

// An object of the local player under attack: fills the alert slots of its layer's map.
void ReportAttackedObject(const GAME_OBJECT& object);

// The services these steps call that belong to other parts; each does nothing until filled.
struct VISIBILITY_SERVICES {
    // The seen test of one player for the half-cells (r0, c0) .. (r1, c1) of an object.
    std::function<void(int player, GAME_OBJECT& object, int r0, int c0, int r1, int c1)> updateUnitSeenBy =
        [](int, GAME_OBJECT&, int, int, int, int) {};
};
VISIBILITY_SERVICES& GetVisibilityServices();

// Creates an effect of the type on the target (the object the last cell test found), sitting
// on it at the given height. Nothing for type -1 or when the object cannot be created.
void SpawnEffectOnTarget(GAME_OBJECT& target, int effect_type, int height);

// Puts the object into camouflage; a player it was shown to runs its seen test again.
void Camouflage(GAME_OBJECT& object);

// A computer player's commands as the object steps ask about them. A player without a
// computer player has none: the null provider answers "no command" to everything.
class AiCommandProvider {
public:
    virtual ~AiCommandProvider() = default;
    // The type of the player's command at index (3 create, 13 point, 14 store, ...), -1 for
    // an empty slot or a player without a computer player.
    virtual int CommandType(int player, int index) {
        (void)player;
        (void)index;
        return -1;
    }
    // Whether the command is a staged (complex) command.
    virtual bool IsStaged(int player, int index) {
        (void)player;
        (void)index;
        return false;
    }
    // The stage word of a staged command.
    virtual int Stage(int player, int index) {
        (void)player;
        (void)index;
        return 0;
    }
    virtual void Deactivate(int player, int index) {
        (void)player;
        (void)index;
    }
    virtual void ClearStorePlanned(int player) { (void)player; }
};
// Null puts the null provider back; the caller keeps ownership.
void SetAiCommandProvider(AiCommandProvider* provider);
AiCommandProvider& GetAiCommandProvider();

// The first four command indexes are standing commands that no object releases.
constexpr int kFirstReleasableAiCommand = 4;

// Ends the object's computer-player command by its type; see the cases in the source.
void ReleaseAICommand(GAME_OBJECT& object);
// Sets the object's AI point flag: 1 when its command is a staged point command.
void IsInAIPointCommand(GAME_OBJECT& object);
