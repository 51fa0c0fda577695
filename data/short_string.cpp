/*
 * Reads and writes length-prefixed strings, with reads sharing one static buffer, so a second read
 * overwrites the text a caller still refers to.
 */
#include "data/short_string.h"

namespace {

String& SharedShortString() {
    static String buffer;
    return buffer;
}

}  // namespace

const String& ReadShortString(kl::ByteReader& in) {
    String& buffer = SharedShortString();
    const uint8_t length = in.U8();
    if (length == 0 || !in.ok() || in.remaining() < length) {
        in.Skip(length);  // fails and moves to the end when the bytes are not all there
        buffer = String();
        return buffer;
    }
    buffer = String(reinterpret_cast<const char*>(in.Current()), length);
    // Skipped only after the text is taken, because Current follows the read position.
    in.Skip(length);
    return buffer;
}

bool WriteShortString(kl::ByteWriter& out, const String& text) {
    const uint8_t length = static_cast<uint8_t>(text.length);
    out.U8(length);
    out.Bytes(text.text, length);
    return text.length == length;
}
