#pragma once
// The names the interface shows for the fixed Latin names of campaign characters and teams, and
// the magic-defence pair of an object.
#include <cstdint>

#include "engine/text/string.h"

class LANGUAGE_TEXTS;
struct GAME_OBJECT;

// An object's own name as shown: Russian names while the language is "RUSSIAN", the Latin ones
// (with the two spellings of one name made one) otherwise; any other name unchanged.
String GetCharacterDisplayName(const String& key, LANGUAGE_TEXTS& texts);
String GetCharacterDisplayName(const String& key);
// A team's name as shown, whatever the language; any other name unchanged.
String GetTeamDisplayName(const String& key);

// The type's magic defence and its bonus for the object's owner; both 0 without a type.
void GetMagicDefence(const GAME_OBJECT& object, int32_t& base, int32_t& bonus);
