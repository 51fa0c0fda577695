#pragma once
// The end of an object: its death and what it leaves, the statistics of made and lost objects,
// a change of owner, a move to another map layer, the effects of a research, and the object's
// screen position and sound.
#include <cstdint>

#include "sim/game_object.h"

struct PLAYER_STATE;

// Starts the object's death, or finishes it when the countdown has run; the death countdown.
int32_t KillGameObject(GAME_OBJECT& object);
// The loss of the victim: the killer owner's destroyed pair and the victim owner's lost pair.
void RecordLoss(GAME_OBJECT& victim, int killer_owner);
// Counts a made object in its owner's statistics; the owner's record (null for none).
PLAYER_STATE* CountInPlayerStats(GAME_OBJECT& object);
void ChangeOwner(GAME_OBJECT& object, int player);
void MoveToLayer(GAME_OBJECT& object, int32_t x, int32_t y, int layer);
// The research object created last takes effect for its owner.
void ApplyResearchEffects();
void GetScreenCentre(const GAME_OBJECT& object, int32_t& x, int32_t& y);
void PlayObjectSound(GAME_OBJECT& object);

// Puts the death, owner change and layer move into the object update's and the animation
// machine's hooks.
void InstallObjectDeath();
