#pragma once
// A small process-wide writer of mark-up elements: name an element, add attributes, and write
// it as one indented line in the form of an empty XML element, "<name a="v"/>", into an open
// file. Spaces in names and values become "__"; nothing else is escaped. Lines start with
// CR LF and `depth` tabs.
#include <cstdio>

#include "engine/text/string.h"

constexpr int kMaxTagAttributes = 20;

struct TAG_WRITER {
    std::FILE* file = nullptr;  // set by the writer's user
    String name;
    int attributeCount = 0;
    String attributes[kMaxTagAttributes][2];  // name, value
    int depth = 0;
};

extern TAG_WRITER TagWriter;

void InitTagWriter();
// Closes the file when one is open.
void FreeTagWriter();
void SetTagName(const String& name);
// False (nothing added, one "error.log" line) when the element already has 20 attributes.
bool AddTagAttribute(const String& name, const String& value);
// Writes the line break, the indentation and the element; the attributes are used up, the
// name stays. False when no file is open.
bool WriteTag();
void WriteTagIndent();
