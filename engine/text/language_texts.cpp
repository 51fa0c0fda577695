/*
 * Turns language files into a table from section name to text in the asked language. LNG_FILES
 * holds the file bytes with comments cut out; its seeks return the offset just after a match or
 * -1, and ReadValue turns -1 into an empty string, so the calls chain without checks.
 * LANGUAGE_RESOURCE reads the languages first, then the defaults, then the texts, because the
 * texts are found by the language labels. LANGUAGE_TEXTS owns one resource and answers lookups,
 * several of them through the shared buffer result_.
 */
#include "engine/text/language_texts.h"

#include <algorithm>
#include <climits>
#include <string>

#include "engine/base/byte_io.h"

namespace {

bool IsBlank(uint8_t c) { return c == ' ' || c == '\t'; }
bool IsLineEnd(uint8_t c) { return c == '\r' || c == '\n'; }

// The view borrows the bytes, so it holds only while the vector is unchanged.
std::string_view View(const std::vector<uint8_t>& bytes) {
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

// Leading digits with an optional sign, like the C library's conversion, but saturating.
int32_t ParseDecimal(std::string_view s) {
    size_t i = 0;
    bool negative = false;
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) negative = s[i++] == '-';
    int64_t value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        value = value * 10 + (s[i] - '0');
        if (value > INT32_MAX) {
            // One above INT32_MAX is enough: negated it is exactly INT32_MIN, and otherwise the
            // clamp brings it down to INT32_MAX. Stopping here also keeps the 64-bit value from
            // overflowing.
            value = int64_t(INT32_MAX) + 1;
            break;
        }
    }
    if (negative) value = -value;
    return static_cast<int32_t>(std::clamp<int64_t>(value, INT32_MIN, INT32_MAX));
}

// Three bytes of a label that choose its place in the table: "EXIT" gives first E, last T and
// middle I (index 4 / 2 = 2).
struct LabelKeys {
    uint8_t first, last, middle;
};

// An empty label uses its terminating NUL for all three keys.
LabelKeys KeysOf(std::string_view label) {
    if (label.empty()) return {0, 0, 0};
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(label[i]); };
    return {byte(0), byte(label.size() - 1), byte(label.size() / 2)};
}

}  // namespace

// A semicolon cuts the rest of its line wherever it stands, even inside a value. The line end
// itself is kept: "A=1;note" before a newline becomes "A=1", a carriage return, then the newline.
// False when kLngMaxFiles files are already held.
bool LNG_FILES::AddFile(std::span<const uint8_t> bytes) {
    if (Count() >= kLngMaxFiles) return false;
    std::vector<uint8_t> filtered;
    filtered.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != ';') {
            filtered.push_back(bytes[i]);
            continue;
        }
        // The added carriage return ends a value even when the comment is the last thing in the
        // file.
        filtered.push_back('\r');
        while (i + 1 < bytes.size() && !IsLineEnd(bytes[i + 1])) ++i;
    }
    files_.push_back(std::move(filtered));
    return true;
}

// The file index is not checked here. A start equal to the text size is allowed and finds nothing
// for a non-empty key.
long LNG_FILES::Seek(int file, long start, std::string_view key) const {
    const std::string_view text = View(files_[file]);
    if (start < 0 || static_cast<size_t>(start) > text.size()) return -1;
    const size_t pos = text.find(key, static_cast<size_t>(start));
    return pos == std::string_view::npos ? -1 : static_cast<long>(pos + key.size());
}

long LNG_FILES::SeekInSection(int file, long start, std::string_view key) const {
    const std::string_view text = View(files_[file]);
    if (start < 0 || static_cast<size_t>(start) > text.size()) return -1;
    // The next "[" bounds the search, so a key missing from this section is not picked up from a
    // later one. It also means that a "[" inside a value ends the section.
    size_t end = text.find('[', static_cast<size_t>(start));
    if (end == std::string_view::npos) end = text.size();
    // Cutting only the tail keeps offsets counted from the start of the file, so the result can go
    // straight to ReadValue.
    const size_t pos = text.substr(0, end).find(key, static_cast<size_t>(start));
    return pos == std::string_view::npos ? -1 : static_cast<long>(pos + key.size());
}

// Returns where to resume, or -1 when no "[" is left. The name is written only when well_formed
// comes back true. Each result lies past the bracket found, so a caller that loops always moves
// on.
long LNG_FILES::ReadSectionName(int file, long start, String& name, bool& well_formed) const {
    const std::string_view text = View(files_[file]);
    well_formed = false;
    if (start < 0 || static_cast<size_t>(start) > text.size()) return -1;
    const size_t open = text.find('[', static_cast<size_t>(start));
    if (open == std::string_view::npos) return -1;
    size_t i = open + 1;
    while (i < text.size() && text[i] != ']' && text[i] != '[' && !IsLineEnd(static_cast<uint8_t>(text[i]))) ++i;
    // An unclosed bracket at the end of the file resumes at the end, where the next call finds
    // nothing and returns -1.
    if (i >= text.size()) return static_cast<long>(text.size());
    if (text[i] != ']') return static_cast<long>(i);  // resume at the line end or the next "["
    const size_t length = i - open - 1;
    // A name that is too long is skipped whole, and reading goes on after its "]".
    if (length <= static_cast<size_t>(kLngMaxSectionName)) {
        name = String(text.substr(open + 1, length));
        well_formed = true;
    }
    return static_cast<long>(i + 1);
}

String LNG_FILES::ReadValue(int file, long pos) const {
    const std::string_view text = View(files_[file]);
    if (pos < 0 || static_cast<size_t>(pos) > text.size()) return String();
    size_t i = static_cast<size_t>(pos);
    while (i < text.size() && IsBlank(static_cast<uint8_t>(text[i]))) ++i;
    const size_t begin = i;
    // Leading blanks are already passed and do not count towards the length limit. Trailing blanks
    // are trimmed after the cut, so the value may end up shorter.
    while (i < text.size() && !IsLineEnd(static_cast<uint8_t>(text[i])) &&
           i - begin < static_cast<size_t>(kLngValueBufferSize - 1))
        ++i;
    size_t end = i;
    while (end > begin && IsBlank(static_cast<uint8_t>(text[end - 1]))) --end;
    return String(text.substr(begin, end - begin));
}

// The pointer leads into entries and is good only until the group changes.
const TEXT_ENTRY* TEXT_GROUP::Find(std::string_view label) const {
    for (const TEXT_ENTRY& entry : entries)
        if (entry.label.view() == label) return &entry;
    return nullptr;
}

LANGUAGE_RESOURCE::LANGUAGE_RESOURCE(const LNG_FILES& files, const String& asked_name) {
    Build(files, asked_name);
}

void LANGUAGE_RESOURCE::Build(const LNG_FILES& files, const String& asked_name) {
    // These built-in values stay in current_ when no loaded language bears the asked name.
    current_.NAME = "ENGLISH";
    current_.INSTALL_NAME = "English";
    current_.FONT = "Times New Roman";
    current_.ITALIC = false;
    current_.WEIGHT = 300;
    current_.WIDTH = 6;
    current_.HEIGHT = 14;
    current_.COLOR = 0xFFFFFF;
    current_.LABEL = "ru";

    for (int f = 0; f < files.Count(); ++f) ReadLanguageSections(files, f);

    // The files are tried in order until one gives a non-empty value; a missing key reads as empty
    // and the loop goes on.
    for (int f = 0; f < files.Count() && default_language_.IsEmpty(); ++f)
        default_language_ = files.ReadValue(f, files.Seek(f, 0, "LANG_DEFAULT="));
    for (int f = 0; f < files.Count() && default_text_.IsEmpty(); ++f)
        default_text_ = files.ReadValue(f, files.Seek(f, 0, "TEXT_DEFAULT="));
    if (default_text_.IsEmpty()) default_text_ = "?";

    // An empty request means the language the files name as their default.
    const String asked = asked_name.IsEmpty() ? default_language_ : asked_name;
    if (languages_.empty()) return;  // nothing is loaded; the owner drops this resource
    ReadTexts(files, asked);
    for (const LANGUAGE_INFO& info : languages_)
        if (info.NAME.Equals(asked)) current_ = info;
}

// Each round starts just after a "[LANGUAGE]" header, and all keys are looked up from that same
// position up to the next "[". Seeking again from there leads to the following header.
void LANGUAGE_RESOURCE::ReadLanguageSections(const LNG_FILES& files, int file) {
    long pos = 0;
    while ((pos = files.Seek(file, pos, "[LANGUAGE]")) >= 0) {
        const auto value = [&](std::string_view key) { return files.ReadValue(file, files.SeekInSection(file, pos, key)); };
        LANGUAGE_INFO info;
        info.NAME = value("NAME=");
        info.INSTALL_NAME = value("INSTALL_NAME=");
        if (info.INSTALL_NAME.IsEmpty()) info.INSTALL_NAME = info.NAME;
        info.FONT = value("FONT=");
        if (info.FONT.IsEmpty()) info.FONT = "Times New Roman Cyr";
        const String width = value("WIDTH=");
        info.WIDTH = width.IsEmpty() ? 6 : ParseDecimal(width.view());
        const String height = value("HEIGHT=");
        info.HEIGHT = height.IsEmpty() ? 16 : ParseDecimal(height.view());
        info.ITALIC = value("ITALIC=").view() == "YES";
        // The integer division rounds to whole hundreds: 450 becomes 400, and 50 or a missing key
        // becomes 0.
        info.WEIGHT = ParseDecimal(value("WEIGHT=").view()) / 100 * 100;
        info.COLOR = ParseDecimal(value("COLOR=").view());
        // A missing COLOR parses as 0, so an explicit 0 also turns into white.
        if (info.COLOR == 0) info.COLOR = 0xFFFFFF;
        const String label = value("LABEL=");
        if (info.NAME.IsEmpty() || label.IsEmpty()) continue;
        if (LanguageCount() >= kLngMaxLanguages) continue;  // a 26th language is ignored
        // The colon makes the label the key that stands before a text: "ru" is searched for as
        // "ru:".
        info.LABEL = label + ':';
        languages_.push_back(std::move(info));
    }
}

void LANGUAGE_RESOURCE::ReadTexts(const LNG_FILES& files, const String& asked_name) {
    const auto label_of = [&](const String& name) {
        for (const LANGUAGE_INFO& info : languages_)
            if (info.NAME.Equals(name)) return info.LABEL;
        // This name is searched for like a label; where a section lacks it, the text of the
        // default language is used.
        return String("NOT_LABEL");
    };
    const String key = label_of(asked_name);
    const String default_key = label_of(default_language_);
    for (int f = 0; f < files.Count(); ++f) ReadFileTexts(files, f, key, default_key);
}

// After a section name is read, pos lies behind its "]", so the label searches cover just that
// section's body.
void LANGUAGE_RESOURCE::ReadFileTexts(const LNG_FILES& files, int file, const String& key,
                                      const String& default_key) {
    long pos = 0;
    String name;
    bool well_formed = false;
    while ((pos = files.ReadSectionName(file, pos, name, well_formed)) >= 0) {
        // pos has already moved past the bad bracket, so the loop still advances.
        if (!well_formed) continue;
        String text = files.ReadValue(file, files.SeekInSection(file, pos, key.view()));
        if (text.IsEmpty()) text = files.ReadValue(file, files.SeekInSection(file, pos, default_key.view()));
        // A section with neither text is not stored, which leaves the name free for a later
        // section or file.
        if (!text.IsEmpty()) AddText(name, text);
    }
}

// The table has three levels: an array slot by first byte, made on first use, then a list by last
// byte, then one by middle byte. Labels that share all three bytes sit in one group and are
// compared in full. Find must walk the same keys in the same order.
void LANGUAGE_RESOURCE::AddText(const String& label, const String& text) {
    const LabelKeys keys = KeysOf(label.view());
    std::unique_ptr<TEXT_BUCKET>& bucket = buckets_[keys.first];
    if (!bucket) bucket = std::make_unique<TEXT_BUCKET>();
    auto sub = std::find_if(bucket->subbuckets.begin(), bucket->subbuckets.end(),
                            [&](const TEXT_SUBBUCKET& s) { return s.key == keys.last; });
    if (sub == bucket->subbuckets.end()) {
        bucket->subbuckets.push_back({keys.last, {}});
        // push_back may move the elements, so the iterator is taken anew; the same holds for the
        // group below.
        sub = bucket->subbuckets.end() - 1;
    }
    auto group = std::find_if(sub->groups.begin(), sub->groups.end(),
                              [&](const TEXT_GROUP& g) { return g.key == keys.middle; });
    if (group == sub->groups.end()) {
        sub->groups.push_back({keys.middle, {}});
        group = sub->groups.end() - 1;
    }
    if (group->Find(label.view())) return;  // the first file and the first section win
    group->entries.push_back({label, text});
}

const TEXT_ENTRY* LANGUAGE_RESOURCE::Find(std::string_view label) const {
    const LabelKeys keys = KeysOf(label);
    const TEXT_BUCKET* bucket = buckets_[keys.first].get();
    if (!bucket) return nullptr;
    for (const TEXT_SUBBUCKET& sub : bucket->subbuckets) {
        if (sub.key != keys.last) continue;
        for (const TEXT_GROUP& group : sub.groups)
            if (group.key == keys.middle) return group.Find(label);
        // AddText makes at most one subbucket per last byte, so no later one can hold the label.
        return nullptr;
    }
    return nullptr;
}

void LANGUAGE_TEXTS::Load(const LNG_FILES& files, const String& language_name) {
    // A non-empty pattern_ marks a loaded resource. To change the language, Release must come
    // first, or this call does nothing.
    if (!pattern_.IsEmpty()) return;
    Adopt(std::make_unique<LANGUAGE_RESOURCE>(files, language_name));
}

void LANGUAGE_TEXTS::Release() {
    pattern_ = String();
    resource_.reset();
}

// The pointer must not be null. A resource without languages is dropped, and whatever was loaded
// before stays; otherwise the old resource is destroyed, and pointers from FindText with it.
void LANGUAGE_TEXTS::Adopt(std::unique_ptr<LANGUAGE_RESOURCE> resource) {
    if (resource->LanguageCount() == 0) return;
    pattern_ = "*.lng";
    resource_ = std::move(resource);
}

const char* LANGUAGE_TEXTS::GetText(const char* label) {
    return GetText(std::string_view(label ? label : ""));
}

// The answer sits in result_, which TextOrDefault and GetLanguageName overwrite too, so use or
// copy it before the next such call. An unknown label gives the resource's default text.
const char* LANGUAGE_TEXTS::GetText(std::string_view label) {
    if (!resource_) {
        result_ = kNoResourceText;
        return result_.c_str();
    }
    const TEXT_ENTRY* entry = resource_->Find(label);
    result_ = entry ? entry->text : resource_->DefaultText();
    return result_.c_str();
}

const char* LANGUAGE_TEXTS::FindText(const char* label) const {
    return FindText(std::string_view(label ? label : ""));
}

// This points straight at the stored entry, so later GetText calls do not disturb it; it lasts as
// long as the resource. Null tells a missing label apart from a default text.
const char* LANGUAGE_TEXTS::FindText(std::string_view label) const {
    if (!resource_) return nullptr;
    const TEXT_ENTRY* entry = resource_->Find(label);
    return entry ? entry->text.c_str() : nullptr;
}

// Takes a FindText result: null becomes the same fallback text that GetText would give.
const char* LANGUAGE_TEXTS::TextOrDefault(const char* text) {
    if (text)
        result_ = String(text);
    else if (!resource_)
        result_ = kNoResourceText;
    else
        result_ = resource_->DefaultText();
    return result_.c_str();
}

// Empty while no resource is loaded.
const char* LANGUAGE_TEXTS::GetLanguageName() {
    result_ = resource_ ? resource_->Current().NAME : String();
    return result_.c_str();
}

// The one instance is made on the first call and shared by all callers, its result buffer
// included.
LANGUAGE_TEXTS* GetLanguageTexts() {
    static LANGUAGE_TEXTS texts;
    return &texts;
}

String ParseLanguageControl(std::span<const uint8_t> bytes) {
    String name(kDefaultLanguageName);
    kl::ByteReader in(bytes);
    name.Read(in);  // leaves the name as it was when the file does not hold a whole String
    return name;
}
