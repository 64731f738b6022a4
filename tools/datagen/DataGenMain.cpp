// ovt_datagen <source folder> <output folder>
//
// Writes the default data archive (LINKDATA.IDX, LINKDATA.BIN) into the output folder
// from the readable sources. Any bad source fails with a message and writes nothing.
#include "tools/datagen/DefaultData.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv) {
    if (argc != 3) {
        std::fprintf(stderr, "usage: ovt_datagen <source folder> <output folder>\n");
        return 2;
    }
    std::string error;
    if (!datagen::GenerateDefaultData(argv[1], argv[2], error)) {
        std::fprintf(stderr, "ovt_datagen: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
