#pragma once
// Short strings of the binary files: an 8-bit length and the bytes.
#include "engine/base/byte_io.h"
#include "engine/text/string.h"

// Reads a length byte and that many bytes into the one shared short-string buffer and answers
// it; the text stays valid until the next call, so callers copy it. A length of 0, or bytes
// missing at the end of the input (the reader then fails), leave the buffer empty.
const String& ReadShortString(kl::ByteReader& in);

// Writes the low 8 bits of the length and that many bytes, as the files have it: a text of
// 256 bytes is stored as an empty one, one of 300 as its first 44 bytes. Answers false when
// the text was not stored whole, so a caller can tell.
bool WriteShortString(kl::ByteWriter& out, const String& text);
