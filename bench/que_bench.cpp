// Loading 1,000 object types from ten ".que" files (each type with four rows and two
// extension records of two picture sequences), against reading the same bytes from the same
// files; and the same load followed by the linking pass (types of three sides and two kinds,
// each naming its producer). Target: load and link within 50 ms.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "data/object_type_link.h"
#include "data/object_type_reader.h"
#include "data/que_writer.h"
#include "data/sound_samples.h"
#include "engine/platform/platform.h"

namespace {

// Ten files of a hundred types give the 1,000 that BM_LoadObjectTypes checks for after each load.
constexpr int kFiles = 10;
constexpr int kTypesPerFile = 100;

// The index picks one of seven picture paths and one of five frame values, so sequences repeat
// across types: Sequence(9) uses "Object\picture2" and gives all three of its frames the value 4.
QUE_SEQUENCE Sequence(int i) {
    QUE_SEQUENCE s;
    s.flags = (1u << 7) | (1u << 3);
    s.picture.path = String(("Object\\picture" + std::to_string(i % 7)).c_str());
    s.frames.resize(3);
    for (QUE_FRAME& f : s.frames) {
        f.frameFlags = 1u | 8u;
        f.value = i % 5;
    }
    return s;
}

// Owns a temporary folder: the constructor writes all the files and the destructor deletes the
// folder with everything in it.
class QueFolder {
public:
    QueFolder() {
        // The process id keeps concurrent runs out of each other's folder. The trailing slash is
        // needed because file names are appended to path_ directly.
        path_ = (std::filesystem::temp_directory_path() / ("que_bench_" + std::to_string(::getpid()))).string() + "/";
        std::filesystem::create_directories(path_);
        for (int f = 0; f < kFiles; ++f) {
            kl::QueWriter w;
            for (int t = 0; t < kTypesPerFile; ++t) {
                const std::string name = "type " + std::to_string(f) + "." + std::to_string(t);
                QUE_TYPE_RECORD r;
                r.name = name.c_str();
                r.Set(3, 100 + t);
                r.Set(7, 30);
                r.Set(32, 10);
                // The remainders by 3 and 2 spread the types over all six pairs of side and kind;
                // t = 4 gives side 1, kind 3.
                r.side = t % 3;
                r.kind = 3 + t % 2;
                // Names the first type of the first file, so the name exists in the set whichever
                // file a type is in.
                r.SetText(27, "type 0.0");
                w.AddType(r);
                for (int a = 0; a < 2; ++a) {
                    QUE_EXTENSION_RECORD e;
                    e.setName = "set0";
                    // Repeats the name given to the type record above, which ties both extensions
                    // to that type.
                    e.typeName = name.c_str();
                    e.listName = "list";
                    e.actionNumber = a + 1;
                    e.animation = a + 1;
                    e.sequences = {Sequence(t), Sequence(t + 1)};
                    w.AddExtension(e);
                }
            }
            const std::string file = path_ + "f" + std::to_string(f) + ".que";
            w.WriteTo(file.c_str());
            files_.push_back(file);
        }
    }
    ~QueFolder() {
        // With an error code, remove_all reports a failed deletion here instead of throwing out of
        // the destructor; the result is ignored.
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    const std::string& Path() const { return path_; }
    const std::vector<std::string>& Files() const { return files_; }

private:
    std::string path_;
    std::vector<std::string> files_;
};

QueFolder& Folder() {
    // Built on the first call and destroyed at normal program exit, so all the benchmarks use one
    // set of files.
    static QueFolder folder;
    return folder;
}

void BM_ReadSameBytes(benchmark::State& state) {
    std::vector<uint8_t> bytes;
    for (auto _ : state)
        for (const std::string& file : Folder().Files()) {
            ReadNamedFile(file.c_str(), bytes);
            benchmark::DoNotOptimize(bytes.data());
        }
}
BENCHMARK(BM_ReadSameBytes)->Unit(benchmark::kMillisecond);

void BM_LoadObjectTypes(benchmark::State& state) {
    QUE_LOAD_OPTIONS options;
    options.allowFixUps = false;
    for (auto _ : state) {
        // A new list for each iteration makes every load start from empty; its construction and
        // destruction fall within the timed loop.
        OBJECT_TYPE_LIST list;
        LoadObjectTypes(list, Folder().Path().c_str(), options);
        if (list.typeCount != kFiles * kTypesPerFile) state.SkipWithError("types missing");
        benchmark::DoNotOptimize(list.picturePool.data());
    }
}
BENCHMARK(BM_LoadObjectTypes)->Unit(benchmark::kMillisecond);

void BM_LoadAndLinkObjectTypes(benchmark::State& state) {
    QUE_LOAD_OPTIONS options;
    options.allowFixUps = false;
    // Made once outside the loop, so unlike the list and links it is carried from one iteration to
    // the next.
    SoundManager sounds;
    for (auto _ : state) {
        OBJECT_TYPE_LIST list;
        OBJECT_TYPE_LINKS links;
        LoadObjectTypes(list, Folder().Path().c_str(), options);
        LinkObjectTypes(list, links, sounds);
        // The writer stored sides 0, 1 and 2, hence three.
        if (list.sideCount != 3) state.SkipWithError("not linked");
        benchmark::DoNotOptimize(list.types.data());
    }
}
BENCHMARK(BM_LoadAndLinkObjectTypes)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
