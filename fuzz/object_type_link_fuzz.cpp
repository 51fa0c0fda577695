// One ".que" file read and then linked: whatever the file names, the linking pass must leave
// only indexes inside the database (or -1) and never read outside it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "data/object_type_link.h"
#include "data/object_type_reader.h"
#include "data/sound_samples.h"
#include "engine/base/file_io.h"

namespace {

// The process id in the name keeps fuzzing processes that run side by side from overwriting each
// other's "t.que". The folder is made on the first call only; later inputs reuse it.
const std::string& Folder() {
    static const std::string folder = [] {
        std::string f = (std::filesystem::temp_directory_path() / ("link_fuzz_" + std::to_string(getpid()))).string();
        std::filesystem::create_directories(f);
        return f + "/";
    }();
    return folder;
}

// Traps instead of using assert, so a broken rule still stops the run when NDEBUG is defined.
void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// -1 stands for "no type"; with typeCount 5 the accepted values are -1 to 4.
bool TypeOrNone(const OBJECT_TYPE_LIST& list, int index) { return index >= -1 && index < list.typeCount; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string path = Folder() + "t.que";
    // A failed write says nothing about the loader, so the input is skipped.
    if (!kl::WriteFileReplacing(path, data, size)) return 0;
    OBJECT_TYPE_LIST list;
    AllocateObjectTypes(list, 64);
    QUE_LOAD_OPTIONS options;
    options.allowFixUps = false;
    // No check stands between loading and linking, so the linker has to cope with whatever the
    // loader leaves in the list.
    LoadQueFile(list, path.c_str(), options);
    OBJECT_TYPE_LINKS links;
    LinkObjectTypes(list, links, GetSoundManager());
    // Together with the range check in the loop, this total shows that the sides split the list
    // without overlap: ranges 0-2 and 2-4 hold every index of five types, but add up to 6.
    int total = 0;
    for (const SIDE_TYPE_RANGE& s : list.sides) total += s.count;
    Check(total == list.typeCount);
    for (int i = 0; i < list.typeCount; ++i) {
        const OBJECT_TYPE& t = list.types[static_cast<size_t>(i)];
        Check(i >= list.sides[t.side].first && i < list.sides[t.side].first + list.sides[t.side].count);
        for (int index : {t.requiredType, t.linkB20Type, t.linkB21Type, t.linkC7Type, t.linkC8Type, t.producerType,
                          t.becomesType, t.mutationTarget, t.mutationTarget2})
            Check(TypeOrNone(list, index));
        Check(t.producerCount <= kMaxProducers);
        for (const TYPE_COMMAND& c : t.commands) Check(TypeOrNone(list, c.producedType));
    }
    for (const auto& side : links.roles.sides)
        for (const auto& role : side) Check(role.size() <= static_cast<size_t>(kRoleListPlaces));
    return 0;
}
