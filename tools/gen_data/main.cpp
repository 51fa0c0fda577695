// gen_data [--defaults] PROGRAM_FOLDER SOURCE_FOLDER: writes the sample data set
// (tools/gen_data/*.cpp). The files a player changes are kept unless --defaults is given.
#include <cstdio>
#include <cstring>

#include "tools/gen_data/generator.h"

int main(int argc, char** argv) {
    const bool defaults = argc > 1 && std::strcmp(argv[1], "--defaults") == 0;
    if (argc - defaults < 3) {
        std::fprintf(stderr, "usage: gen_data [--defaults] PROGRAM_FOLDER SOURCE_FOLDER\n");
        return 2;
    }
    const GEN_CONTEXT ctx{argv[1 + defaults], argv[2 + defaults], defaults};
    if (!GenerateSampleData(ctx)) return 1;
    std::printf("gen_data: sample data written to %s\n", ctx.program_folder.c_str());
    return 0;
}
