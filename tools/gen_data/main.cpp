// gen_data PROGRAM_FOLDER SOURCE_FOLDER: writes the sample data set (tools/gen_data/*.cpp).
#include <cstdio>

#include "tools/gen_data/generator.h"

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: gen_data PROGRAM_FOLDER SOURCE_FOLDER\n");
        return 2;
    }
    const GEN_CONTEXT ctx{argv[1], argv[2]};
    if (!GenerateSampleData(ctx)) return 1;
    std::printf("gen_data: sample data written to %s\n", ctx.program_folder.c_str());
    return 0;
}
