// Language files and "language.ctl". The input is split at each "\n@@\n" into up to three
// files; the first byte picks the asked language. Every section name found is then looked up.
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "engine/text/language_texts.h"

// Splits the input into language files, loads the texts for the asked language and checks that two
// lookups agree on each well-formed section name. The control-file parser gets the whole input
// separately, selector byte included.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) return 0;
    static const char* const kNames[] = {"RUSSIAN", "ENGLISH", "", "NOT_LABEL"};
    // The remainder keeps the index in the table: byte 6 picks entry 2, the empty name.
    const String asked(kNames[data[0] % 4]);
    const std::string_view input(reinterpret_cast<const char*>(data + 1), size - 1);

    LNG_FILES files;
    size_t start = 0;
    for (int n = 0; n < 3 && start <= input.size(); ++n) {
        size_t end = input.find("\n@@\n", start);
        // The third file takes all that is left, further separators included.
        if (n == 2 || end == std::string_view::npos) end = input.size();
        files.AddFile({reinterpret_cast<const uint8_t*>(input.data()) + start, end - start});
        // Skips the 4-byte separator. After the last file, start passes the input's size and ends
        // the loop; a trailing separator instead leaves start equal to it, adding an empty file.
        start = end + 4;
    }

    LANGUAGE_TEXTS texts;
    texts.Load(files, asked);
    texts.GetLanguageName();
    texts.TextOrDefault(nullptr);
    for (int f = 0; f < files.Count(); ++f) {
        long pos = 0;
        String name;
        bool well_formed = false;
        // Each returned position feeds the next search; a negative one ends it.
        while ((pos = files.ReadSectionName(f, pos, name, well_formed)) >= 0) {
            if (!well_formed) continue;
            const char* found = texts.FindText(name.view());
            const char* text = texts.GetText(name.view());
            if (found && std::string_view(found) != text) __builtin_trap();
        }
    }
    if (const LANGUAGE_RESOURCE* resource = texts.GetResource()) {
        if (resource->LanguageCount() < 1 || resource->LanguageCount() > kLngMaxLanguages) __builtin_trap();
    }

    ParseLanguageControl({data, size});
    return 0;
}
