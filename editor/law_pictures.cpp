/*
 * Looks the operand sprites up by name once and keeps their numbers in a global, so drawing code
 * needs no search by name.
 */
#include "editor/law_pictures.h"

#include "engine/sprite/sprite_manager.h"

OPERAND_PICTURES OperandPictures;

void LookUpOperandPictures(SpriteManager& sprites) {
    OperandPictures.empty = sprites.GetSpriteIndex("Trigger Empty");
    OperandPictures.digit = sprites.GetSpriteIndex("Trigger Digit");
    OperandPictures.location = sprites.GetSpriteIndex("Trigger Location");
    OperandPictures.text = sprites.GetSpriteIndex("Trigger Text");
}

void FillLawActionTable() {}
