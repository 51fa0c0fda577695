#pragma once
// What the start-up prepares for the law windows: the sprites of the four operand kinds, looked
// up once after the fixed triggers' pictures, and the law action table.
#include <cstdint>

class SpriteManager;

// Sprite numbers, -1 while missing.
struct OPERAND_PICTURES {
    int32_t empty = -1;     // "Trigger Empty"
    int32_t digit = -1;     // "Trigger Digit"
    int32_t location = -1;  // "Trigger Location"
    int32_t text = -1;      // "Trigger Text"
};
extern OPERAND_PICTURES OperandPictures;
void LookUpOperandPictures(SpriteManager& sprites);

// Fills the law action table from the language texts, right after the object types load. The
// table and its 31 rows come with the law pane; until then there is nothing to fill.
void FillLawActionTable();
