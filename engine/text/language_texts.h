#pragma once
// Interface texts looked up by label in the language files "*.lng" of the program folder. One
// table, loaded once at start-up for the language named in "language.ctl", answers every lookup
// until exit. A missing text falls back to the default language's text, then to the default
// text ("?"); with no table at all every lookup answers "Error of the resource file.".
//
// How code names a label, so that the label check (tests/tools/label_check_test.cpp) finds it:
// the literal stands directly as the only argument of GetText, FindText, FindTextByLastChar or
// LngLabel, e.g. GetText("Menu Single game") or GetText("Отмена"_cp). A label handed on to
// another routine (a button's caption key, a table of labels) is written LngLabel("Menu Exit").
// Russian labels always carry _cp. Labels built at run time ("Help_" + page + "_" + line) are
// not checked; their rows must be kept in the table by hand.
#include <cstdint>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "engine/text/string.h"

inline constexpr int kLngMaxFiles = 25;
inline constexpr int kLngMaxLanguages = 25;
inline constexpr int kLngValueBufferSize = 3000;  // a value holds at most 2999 bytes
inline constexpr int kLngMaxSectionName = 251;
inline constexpr const char* kDefaultLanguageName = "RUSSIAN";
inline constexpr const char* kNoResourceText = "Error of the resource file.";

// Marks a literal as a language label where it is not looked up on the spot.
constexpr const char* LngLabel(const char* label) { return label; }

struct LANGUAGE_INFO {
    String NAME;
    String INSTALL_NAME;
    String FONT;
    bool ITALIC = false;
    int32_t WEIGHT = 0;
    int32_t WIDTH = 6;
    int32_t HEIGHT = 16;
    int32_t COLOR = 0xFFFFFF;
    String LABEL;  // with ":" appended
};

struct TEXT_ENTRY {
    String label;
    String text;
};

struct TEXT_GROUP {
    uint8_t key = 0;  // the label's middle byte, at index length / 2
    std::vector<TEXT_ENTRY> entries;
    const TEXT_ENTRY* Find(std::string_view label) const;
};

struct TEXT_SUBBUCKET {
    uint8_t key = 0;  // the label's last byte
    std::vector<TEXT_GROUP> groups;
};

struct TEXT_BUCKET {
    std::vector<TEXT_SUBBUCKET> subbuckets;
};

// The contents of the language files while they are read. Comments are filtered out as the
// files are added: a ";" and the rest of its line read as one CR. The files themselves are
// found and read through the platform (ReadLanguageFiles, engine/platform/language_files.h).
class LNG_FILES {
public:
    // Adds one file's content; false (and nothing added) beyond kLngMaxFiles.
    bool AddFile(std::span<const uint8_t> bytes);

    int Count() const { return static_cast<int>(files_.size()); }
    // Position just after the first occurrence of key from start, or -1.
    long Seek(int file, long start, std::string_view key) const;
    // The same, but the search ends at the next "[" (-1 when the key is not before it).
    long SeekInSection(int file, long start, std::string_view key) const;
    // Finds the next "[" from start and reads the name up to "]". Returns the position after
    // the "]", or -1 when no section follows. A name broken by a line end or another "[", or
    // longer than kLngMaxSectionName, sets well_formed false; scanning goes on after it.
    long ReadSectionName(int file, long start, String& name, bool& well_formed) const;
    // The value from pos: blanks skipped, up to the line end, trailing blanks removed, at most
    // kLngValueBufferSize - 1 bytes.
    String ReadValue(int file, long pos) const;

private:
    std::vector<std::vector<uint8_t>> files_;
};

class LANGUAGE_RESOURCE {
public:
    // Keeps the texts of the asked language from the files read.
    LANGUAGE_RESOURCE(const LNG_FILES& files, const String& asked_name);

    int LanguageCount() const { return static_cast<int>(languages_.size()); }
    const LANGUAGE_INFO& Language(int index) const { return languages_[index]; }
    const LANGUAGE_INFO& Current() const { return current_; }
    const String& DefaultLanguage() const { return default_language_; }
    const String& DefaultText() const { return default_text_; }

    const TEXT_ENTRY* Find(std::string_view label) const;
    bool HasBucket(uint8_t first_byte) const { return buckets_[first_byte] != nullptr; }

private:
    void Build(const LNG_FILES& files, const String& asked_name);
    void ReadLanguageSections(const LNG_FILES& files, int file);
    void ReadTexts(const LNG_FILES& files, const String& asked_name);
    void ReadFileTexts(const LNG_FILES& files, int file, const String& key, const String& default_key);
    void AddText(const String& label, const String& text);

    String default_language_;
    String default_text_;
    std::vector<LANGUAGE_INFO> languages_;
    LANGUAGE_INFO current_;
    std::unique_ptr<TEXT_BUCKET> buckets_[256];
};

class LANGUAGE_TEXTS {
public:
    // Does nothing once a table is loaded. When the files hold no language section with NAME
    // and LABEL, no table is loaded.
    void Load(const LNG_FILES& files, const String& language_name);
    bool IsLoaded() const { return resource_ != nullptr; }
    // Forgets the table, so that a program started again in the same process (a benchmark, a
    // test) loads its language anew. Texts found before are no longer valid.
    void Release();

    // The label's text, else the default text; "Error of the resource file." with no table.
    // The answer stays valid until the next GetText, TextOrDefault or GetLanguageName.
    const char* GetText(const char* label);
    const char* GetText(std::string_view label);
    // The label's own text (valid until exit), or null with no table or no text.
    const char* FindText(const char* label) const;
    const char* FindText(std::string_view label) const;
    // Looks the label up through its first and last byte, then the whole label: FindText.
    const char* FindTextByLastChar(const char* label) const { return FindText(label); }
    // The text, or the default text for null (with no table, "Error of the resource file.").
    const char* TextOrDefault(const char* text);
    // The current language's NAME; empty with no table.
    const char* GetLanguageName();

    const LANGUAGE_RESOURCE* GetResource() const { return resource_.get(); }

private:
    void Adopt(std::unique_ptr<LANGUAGE_RESOURCE> resource);

    String pattern_;  // "*.lng" while a table is loaded
    std::unique_ptr<LANGUAGE_RESOURCE> resource_;
    String result_;
};

// The one table of the program, made on first use and destroyed at exit.
LANGUAGE_TEXTS* GetLanguageTexts();

// The language named by the bytes of "language.ctl" (one String in its file form); "RUSSIAN"
// when they do not hold a whole String. The platform reads the file (ReadLanguageControl).
String ParseLanguageControl(std::span<const uint8_t> bytes);
