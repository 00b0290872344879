// qdv_samplebuilder: builds the sample game's files from its text sources.
//
//   qdv_samplebuilder source-folder output-folder
//
// Exit status: 0 built, 1 a source is wrong or a file cannot be written, 2 bad arguments.

#include "samplebuilder/SampleBuilder.h"

#include <cstdio>
#include <string>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: qdv_samplebuilder source-folder output-folder\n");
        return 2;
    }
    sample::BuildResult result;
    std::string error;
    if (!sample::BuildSample(argv[1], argv[2], &result, &error)) {
        std::fprintf(stderr, "qdv_samplebuilder: %s\n", error.c_str());
        return 1;
    }
    std::printf("qdv_samplebuilder: %zu files\n", result.files.size());
    return 0;
}
