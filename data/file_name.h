#pragma once
// The file-name part of a path as the data files write it.
#include "engine/text/string.h"

// The part of a path after its last "\" (or "/"); the whole path when it has neither.
String GetFileName(const String& path);
