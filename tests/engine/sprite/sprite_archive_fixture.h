#pragma once
// Small archives and a manager started over them, for the sprite manager and lookup cache tests.
#include <memory>
#include <string>
#include <vector>

#include "engine/base/error_sink.h"
#include "engine/sprite/gia_writer.h"
#include "engine/sprite/sprite_manager.h"
#include "tests/harness/test_folder.h"

namespace kl::test {

// A width x height block of one palette's index.
inline CODE_IMAGE SolidImage(int width, int height, int palette, uint8_t index = 1) {
    CODE_IMAGE image;
    image.width = width;
    image.height = height;
    image.palette.assign(static_cast<size_t>(width) * height, static_cast<int16_t>(palette));
    image.index.assign(static_cast<size_t>(width) * height, index);
    return image;
}

// An archive of named solid sprites (each width x height, palette 0) and palettes of three
// colours.
inline GiaArchiveWriter NamedSprites(const std::vector<std::string>& names, int palettes = 1,
                                     int width = 2, int height = 2, uint8_t depth = 15) {
    GiaArchiveWriter writer(depth);
    for (const std::string& name : names) {
        GIA_SPRITE_HEADER h;
        h.name = name;
        writer.AddImage(h, SolidImage(width, height, 0));
    }
    for (int p = 0; p < palettes; ++p)
        writer.AddPalette({0x0000, static_cast<uint16_t>(0x1000 + p), 0x7FFF});
    return writer;
}

// Collects the error lines while it lives.
class ErrorLines {
public:
    ErrorLines() : saved_(GetErrorLineSink()) {
        Lines().clear();
        SetErrorLineSink([](const char* line) { Lines().emplace_back(line); });
    }
    ~ErrorLines() { SetErrorLineSink(saved_); }
    static std::vector<std::string>& Lines() {
        static std::vector<std::string> lines;
        return lines;
    }
    size_t Count() const { return Lines().size(); }

private:
    ErrorLineSink saved_;
};

// A start as the resource loading makes it: the cache opened over the data folder, the tables
// allocated, every archive of the archive folder registered.
inline std::unique_ptr<SpriteManager> StartManager(const std::string& archives,
                                                   const std::string& data, bool cache = true,
                                                   bool editor = false) {
    auto manager = std::make_unique<SpriteManager>();
    manager->SetArchiveFolder(archives);
    if (cache) manager->OpenLookupCache(data.c_str(), editor);
    manager->AllocateSpriteTables();
    manager->LoadSpriteArchives();
    return manager;
}

}  // namespace kl::test
