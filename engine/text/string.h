#pragma once
// String: the 8-bit text of records and files. The buffer always holds `length` bytes and a NUL
// after them; the bytes themselves may be anything, NUL included.
#include <cstdint>
#include <string_view>

#include "engine/base/byte_io.h"
#include "engine/text/text_buffer.h"

class CMagicString;

class String : public kl::TextBuffer {
public:
    String() = default;  // empty: the NUL of the buffer every empty text shares
    explicit String(char c) : TextBuffer(&c, 1) {}
    String(const char* s) : TextBuffer(s) {}  // NUL-terminated; a null pointer gives an empty text
    String(const char* bytes, int32_t count) : TextBuffer(bytes, count) {}
    String(std::string_view bytes) : TextBuffer(bytes) {}
    String(const String& other) = default;
    String(String&& other) noexcept = default;
    String(const CMagicString& other);
    ~String() override = default;

    String& operator=(const String& other) { return Assign(other); }
    String& operator=(String&& other) noexcept {
        Swap(other);
        return *this;
    }
    String& operator=(const CMagicString& other) { return Assign(other); }
    String& operator=(const char* s) { return Assign(String(s)); }

    // Reads the file form: a 16-bit length and that many bytes. A negative length or one
    // beyond the bytes left fails the reader and leaves this string unchanged.
    bool Read(kl::ByteReader& in);
    // Writes the file form (WriteString): lengths above 32767 do not fit, nothing is written.
    bool Write(kl::ByteWriter& out) const;

    String& Assign(const String& other);
    String& Assign(const CMagicString& other);
    bool Equals(const String& other) const { return SameBytes(other); }
    bool operator==(const String& other) const { return SameBytes(other); }

    static String Concat(const String& left, const String& right) { return String(left.view(), right.view()); }
    static String ConcatChar(const String& left, char c) { return String(left.view(), {&c, 1}); }

    // Ranges are clamped to the text.
    String Mid(int32_t index, int32_t count) const { return String(Range(index, count)); }
    String LeftThrough(int32_t index) const;  // bytes 0 to index inclusive

    // The text up to and including the last "/" or "\"; empty when there is none.
    String GetFolder() const { return Mid(0, LastSeparator() + 1); }
    // Pads with spaces to width, the odd space behind; a text as long or longer is left alone.
    void CentreInWidth(int32_t width);
    String ReplaceAll(const String& search, const String& replacement) const;

private:
    // Copies into the present buffer when the lengths agree, else into a new one.
    void CopyIn(std::string_view bytes);
    String(std::string_view left, std::string_view right) : TextBuffer(left, right) {}
};

inline String operator+(const String& left, const String& right) { return String::Concat(left, right); }
inline String operator+(const String& left, char c) { return String::ConcatChar(left, c); }

// Writes the file form. Lengths above 32767 do not fit: nothing is written, false.
bool WriteString(kl::ByteWriter& out, const String& s);

// Milliseconds a message stays on screen: 1000 + 100 per byte that is not a space.
int32_t GetReadingTime(const String& s);
