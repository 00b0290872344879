// qdv_soundbuilder SOURCE_FOLDER OUTPUT_FOLDER: builds the sound content files from their text
// sources (see SoundBankSource.h).

#include "soundbuilder/SoundBankSource.h"

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qdv_soundbuilder SOURCE_FOLDER OUTPUT_FOLDER\n");
        return 2;
    }
    std::string error;
    if (!soundbuilder::BuildFolder(argv[1], argv[2], error)) {
        std::fprintf(stderr, "qdv_soundbuilder: %s\n", error.c_str());
        return 1;
    }
    return 0;
}
