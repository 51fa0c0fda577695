// A world file over a small map and a few types: two header bytes give the map's size, the
// rest is the file. Reading must never leave its input or the map; the list stays within its
// capacity, every record kept lies on the map, and the placed objects written back read back
// the same.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "data/sprite_binding.h"
#include "engine/base/byte_io.h"
#include "engine/base/error_sink.h"
#include "engine/base/random.h"
#include "map/world_file.h"

namespace {

constexpr int kTreeSprite = 100;

bool Lookup(int32_t sprite, LANDSCAPE_SPRITE& out) {
    if (sprite < kTreeSprite || sprite >= kTreeSprite + 4) return false;
    out = {0x10, sprite % 2 + 1, 1, -1};
    return true;
}

OBJECT_TYPE_LIST& Types() {
    static OBJECT_TYPE_LIST list = [] {
        OBJECT_TYPE_LIST l;
        l.types.resize(4);
        const char* names[4] = {"A", "B", "Tree", "Start"};
        const uint8_t kinds[4] = {3, 4, 0, 4};
        for (int i = 0; i < 4; ++i) {
            l.types[i].name = names[i];
            l.types[i].kind = kinds[i];
        }
        l.typeCount = 4;
        l.sides.resize(1);
        l.sides[0].mainBuilding = 3;
        return l;
    }();
    return list;
}

void Install() {
    TreeFamilies[2].kinds[2] = {kTreeSprite, 4};
    GroundTextureFamilies[2].groups[0] = {1000, 4};
    WORLD_FILE_SETUP& s = GetWorldFileSetup();
    s.types = &Types();
    s.landscape.sprites = Lookup;
    s.spriteType = [](int32_t sprite) { return sprite >= kTreeSprite && sprite < kTreeSprite + 4 ? 2 : -1; };
    kl::SetErrorLineSink([](const char*) {});
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const bool installed = (Install(), true);
    (void)installed;
    if (size < 2) return 0;
    RANDOM_STATE = 1;
    const int32_t rows = 2 * (data[0] % 8 + 1), columns = 2 * (data[1] % 8 + 1);
    const std::vector<uint8_t> input(data + 2, data + size);  // exactly the bytes, for ASan
    // Kept between inputs: a list of 1200 records is costly to make.
    static WORLD_MAP map, back;
    CreateWorldMapLayer(map, rows, columns);
    kl::ByteReader in(input.data(), input.size());
    ReadMapFileBytes(in, map, "fuzz");
    if (in.position() > input.size()) std::abort();
    if (map.objects.count < 0 || map.objects.count > kMapObjectCapacity) std::abort();
    for (int32_t i = 0; i < map.objects.count; ++i) {
        const MAP_OBJECT& r = map.objects.records[static_cast<size_t>(i)];
        if (!map.layer->InMap(r.row, r.column) || r.owner < 0 || r.owner > kNeutralOwner) std::abort();
    }
    World world;
    CountMapObjects(map.objects, world);

    // What is written reads back to the same stored records.
    kl::ByteWriter out;
    WriteMapFileBytes(map, out);
    CreateWorldMapLayer(back, rows, columns);
    kl::ByteReader again(out.bytes().data(), out.size());
    if (!ReadMapFileBytes(again, back, "fuzz")) std::abort();
    kl::ByteWriter twice;
    WriteMapFileBytes(back, twice);
    // The landscape body has its own target; the placed objects must come out the same.
    const size_t body = static_cast<size_t>(rows) * static_cast<size_t>(columns) * kLandscapeRecordBytes;
    if (out.size() < body || twice.size() < body) std::abort();
    if (!std::equal(out.bytes().begin() + static_cast<std::ptrdiff_t>(body), out.bytes().end(),
                    twice.bytes().begin() + static_cast<std::ptrdiff_t>(body), twice.bytes().end()))
        std::abort();
    return 0;
}
