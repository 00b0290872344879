// qdv_effectcompiler <source folder> <output folder>
//   Compiles every effect source "<name>.fx" into its binary form "<name>.fxb".
// qdv_effectcompiler <source.fx> <output.fxb>
//   Compiles one file.
// Errors go to standard error as "file(line,column): message"; the exit code is 1 when any
// file failed.

#include "effectcompiler/EffectCompiler.h"

#include <cstdio>
#include <filesystem>

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <source.fx | source folder> <output.fxb | output folder>\n", argv[0]);
        return 2;
    }
    std::vector<std::string> errors;
    bool ok;
    if (std::filesystem::is_directory(argv[1])) {
        ok = effectcompiler::CompileEffectFolder(argv[1], argv[2], errors);
    } else {
        std::string error;
        ok = effectcompiler::CompileEffectFile(argv[1], argv[2], error);
        if (!ok)
            errors.push_back(error);
    }
    for (const std::string& error : errors)
        std::fprintf(stderr, "%s\n", error.c_str());
    return ok ? 0 : 1;
}
