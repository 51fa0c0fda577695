// The generator's steps in order, the file writer every step uses and the program folders.
#include <cstdio>
#include <string>
#include <system_error>
#include <vector>

#include "engine/base/file_io.h"
#include "tools/gen_data/generator.h"

// The steps, in order; a new loader's sample files come from a step added here.
bool GenerateProgramFolders(const GEN_CONTEXT& ctx);
bool GenerateFonts(const GEN_CONTEXT& ctx);
bool GenerateTheme(const GEN_CONTEXT& ctx);
bool GenerateLanguages(const GEN_CONTEXT& ctx);
bool GenerateGameConfig(const GEN_CONTEXT& ctx);
bool GenerateSprites(const GEN_CONTEXT& ctx);
bool GenerateTextures(const GEN_CONTEXT& ctx);
bool GeneratePanels(const GEN_CONTEXT& ctx);
bool GenerateTreePictures(const GEN_CONTEXT& ctx);
bool GenerateObjectTypes(const GEN_CONTEXT& ctx);
bool GenerateMaps(const GEN_CONTEXT& ctx);
bool GenerateStartupFiles(const GEN_CONTEXT& ctx);
bool GenerateSounds(const GEN_CONTEXT& ctx);
bool GenerateMusic(const GEN_CONTEXT& ctx);

namespace {

// Run from top to bottom by GenerateSampleData; the text of each entry is what a failure message
// shows, so it can differ from the function's name.
const GEN_STEP kSteps[] = {
    {"program folders", GenerateProgramFolders},
    {"fonts", GenerateFonts},
    {"theme", GenerateTheme},
    {"languages", GenerateLanguages},
    {"game.cfg", GenerateGameConfig},
    {"sprites", GenerateSprites},
    {"terrain textures", GenerateTextures},
    {"bottom panels", GeneratePanels},
    {"tree pictures", GenerateTreePictures},
    {"object types", GenerateObjectTypes},
    {"maps", GenerateMaps},
    {"start-up files", GenerateStartupFiles},
    {"sounds", GenerateSounds},
    {"music", GenerateMusic},
};

}  // namespace

bool WriteGeneratedFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative,
                        const void* data, size_t size) {
    const auto path = ctx.program_folder / relative;
    std::error_code ec;
    // The error_code overload keeps a failure here from throwing. ec is not looked at, since the
    // result rests on the write that follows.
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

namespace {

// One list for the whole process, created on first use. NoteKeptFile adds to it and
// GenerateSampleData empties it, then reports it.
std::vector<std::string>& KeptFiles() {
    static std::vector<std::string> kept;
    return kept;
}

}  // namespace

// False means there is no player's file to respect: with ctx.defaults set the disk is not even
// looked at, and a missing path or a folder of that name counts the same. bytes is emptied first,
// so old contents never pass for the file's.
bool ReadPlayerFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative, std::vector<uint8_t>& bytes) {
    bytes.clear();
    std::error_code ec;
    const auto path = ctx.program_folder / relative;
    return !ctx.defaults && std::filesystem::is_regular_file(path, ec) && kl::ReadWholeFile(path, bytes);
}

// The generic form has forward slashes on every platform, so the report reads the same everywhere.
void NoteKeptFile(const std::filesystem::path& relative) { KeptFiles().push_back(relative.generic_string()); }

// Keeps the file already there if it can be read and fits accepts it; a null fits accepts whatever
// was read. For "Init/language.ctl" the check wants 2 length bytes plus the name: a 9-byte file
// starting 7, 0 stays, while the same file cut to 8 bytes is written anew. Both outcomes return
// true; only a failed write returns false.
bool WritePlayerFile(const GEN_CONTEXT& ctx, const std::filesystem::path& relative, std::string_view bytes,
                     FitsBuild fits) {
    std::vector<uint8_t> there;
    if (ReadPlayerFile(ctx, relative, there) && (!fits || fits(there))) {
        NoteKeptFile(relative);
        return true;
    }
    return WriteGeneratedFile(ctx, relative, bytes);
}

bool GenerateProgramFolders(const GEN_CONTEXT& ctx) {
    std::error_code ec;
    for (const char* folder : {"Maps", "Music", "Sound", "Init", "Image", "Object", "windows"}) {
        std::filesystem::create_directories(ctx.program_folder / folder, ec);
        // A folder that already exists sets no error, so a repeated run passes here.
        if (ec) {
            std::fprintf(stderr, "gen_data: cannot make %s\n", (ctx.program_folder / folder).c_str());
            return false;
        }
    }
    return true;
}

bool GenerateSampleData(const GEN_CONTEXT& ctx) {
    // The list outlives a run, so without this a second call would report the first one's files
    // too.
    KeptFiles().clear();
    for (const GEN_STEP& step : kSteps) {
        // The first failure ends the run: later steps are skipped, files already written stay, and
        // the kept files go unreported.
        if (!step.run(ctx)) {
            std::fprintf(stderr, "gen_data: step \"%s\" failed\n", step.name);
            return false;
        }
    }
    if (!KeptFiles().empty()) {
        std::string names;
        for (const std::string& name : KeptFiles()) names += (names.empty() ? "" : ", ") + name;
        std::printf("gen_data: kept %s as the player left them (gen_data --defaults writes them anew)\n",
                    names.c_str());
    }
    return true;
}
