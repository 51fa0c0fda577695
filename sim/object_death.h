#pragma once
// The end of an object: its death and what it leaves, the statistics of made and lost objects,
// a change of owner, a move to another map layer, the effects of a research, and the object's
// screen position and sound.
#include <cstdint>

#include "sim/game_object.h"

struct PLAYER_STATE;

// Longest death countdown a death object gives; its first animation run is this long or longer.
constexpr int32_t kLongestDeathCountdown = 250;
constexpr int32_t kLongDeathAnimation = 502;

// Starts the object's death, or finishes it when the countdown has run; the death countdown.
// A living object (countdown 0) whose type leaves a death object places it and answers the
// countdown (at least 1) that the object tick counts down; at 1, or without a death object, or
// when the death object cannot be placed, the object dies at once. An object already dead
// answers 0 and nothing changes.
//
// A computer player's building whose queue the hit has already refunded carries a non-zero
// queueRefunded: its queue is not refunded a second time here.
int32_t KillGameObject(GAME_OBJECT& object);
// The loss of the victim: the killer owner's destroyed pair (full value) and the victim owner's
// lost pair (half the value). The victim comes first, the killer's owner second (-1 none).
void RecordLoss(GAME_OBJECT& victim, int killer_owner);
// Counts a made object in its owner's statistics; the owner's record (null for none).
PLAYER_STATE* CountInPlayerStats(GAME_OBJECT& object);
// Hands the object, and everything it carries, to the player.
void ChangeOwner(GAME_OBJECT& object, int player);
// Takes the object off its map's cells (a pool-0 object that stands on cells) and its sight off
// the fog.
void TakeOffMap(GAME_OBJECT& object);
// Puts the object at (x, y) of the layer's map, out of any carrier.
void MoveToLayer(GAME_OBJECT& object, int32_t x, int32_t y, int layer);
// The research object created last takes effect for its owner.
void ApplyResearchEffects();
// Whether a research has let the player build the special buildings; cleared by
// ResetObjectDeathState. Not part of the player record, so not saved with it.
bool PlayerHasSpecialBuildings(int player);
void ResetObjectDeathState();
// The centre of the object's footprint on the map picture.
void GetScreenCentre(const GAME_OBJECT& object, int32_t& x, int32_t& y);
// The selection sound: an incomplete object's construction sound, a producer's the produced
// type's, any other object's its own; the entry by the game tick.
void PlayObjectSound(GAME_OBJECT& object);

// Puts the death, owner change and layer move into the object update's and the animation
// machine's hooks, the statistics count into production's and the special-building flag into
// the type database's; clears the flags a research set in the last session.
void InstallObjectDeath();
