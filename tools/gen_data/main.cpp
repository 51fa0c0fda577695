#include <cstdio>
#include <system_error>

#include "engine/base/file_io.h"
#include "tools/gen_data/generator.h"

// The steps, in order. Each issue that adds a loader adds its step here.
bool GenerateProgramFolders(const GEN_CONTEXT& ctx);
bool GenerateFonts(const GEN_CONTEXT& ctx);
bool GenerateTheme(const GEN_CONTEXT& ctx);
bool GenerateLanguages(const GEN_CONTEXT& ctx);
bool GenerateGameConfig(const GEN_CONTEXT& ctx);

namespace {

const GEN_STEP kSteps[] = {
    {"program folders", GenerateProgramFolders},
    {"fonts", GenerateFonts},
    {"theme", GenerateTheme},
    {"languages", GenerateLanguages},
    {"game.cfg", GenerateGameConfig},
};

}  // namespace

bool WriteGeneratedFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative,
                        const void* data, size_t size) {
    const auto path = ctx.program_folder / relative;
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    if (!kl::WriteFileReplacing(path, data, size)) {
        std::fprintf(stderr, "gen_data: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

bool WriteGeneratedFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative,
                        std::string_view text) {
    return WriteGeneratedFile(ctx, relative, text.data(), text.size());
}

bool GenerateProgramFolders(const GEN_CONTEXT& ctx) {
    std::error_code ec;
    for (const char* folder : {"Maps", "Music", "Sound", "Init", "Image", "Object", "windows"}) {
        std::filesystem::create_directories(ctx.program_folder / folder, ec);
        if (ec) {
            std::fprintf(stderr, "gen_data: cannot make %s\n", (ctx.program_folder / folder).c_str());
            return false;
        }
    }
    return true;
}

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_data PROGRAM_FOLDER SOURCE_FOLDER\n");
        return 2;
    }
    const GEN_CONTEXT ctx{argv[1], argv[2]};
    for (const GEN_STEP& step : kSteps) {
        if (!step.run(ctx)) {
            std::fprintf(stderr, "gen_data: step \"%s\" failed\n", step.name);
            return 1;
        }
    }
    std::printf("gen_data: sample data written to %s\n", ctx.program_folder.c_str());
    return 0;
}
