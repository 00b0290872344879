// qdv_meshconvert: writes the engine's mesh files from mesh sources.
//
//   qdv_meshconvert <source> <output folder> [<material list>]
//
// A source ending in ".gltf" or ".glb" is a glTF 2.0 file; any other is a procedural shape's
// text (ProceduralShapes.h). Writes "<name>.bin" and, for animated sources, "<name>.qanm" into
// the folder; the materials the source names are described by the material list
// (MaterialList.h) when one is given. Exit status 0 on success, 1 with a message on the first
// error.

#include "GltfImport.h"
#include "MeshObjectWriter.h"
#include "ProceduralShapes.h"
#include "anim/XAnimTypes.h"
#include "render/XRenderTypes.h"

#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>

namespace {

int Convert(int argc, char** argv)
{
    if (argc != 3 && argc != 4) {
        std::fprintf(stderr, "usage: qdv_meshconvert <source> <output folder> [<material list>]\n");
        return 1;
    }
    RegisterAnimTypes();
    RegisterRenderTypes();
    const std::string path = argv[1];
    MeshSource source;
    std::string error;
    MaterialList materials;
    if (argc == 4) {
        if (!IsRegularFile(argv[3])) {
            std::fprintf(stderr, "%s: not a regular file\n", argv[3]);
            return 1;
        }
        std::ifstream file(argv[3], std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        if (!file || !ReadMaterialList(text.str(), materials, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[3], file ? error.c_str() : "cannot be read");
            return 1;
        }
    }
    bool read = false;
    const auto endsWith = [&](const char* end) {
        const std::string e = end;
        return path.size() > e.size() && path.compare(path.size() - e.size(), e.size(), e) == 0;
    };
    if (endsWith(".gltf") || endsWith(".glb")) {
        read = ImportGltfFile(path, source, error);
        source.sourcePath = path.substr(path.find_last_of('/') + 1);   // no build machine's folders
    } else if (!IsRegularFile(path)) {
        error = "not a regular file";
    } else {
        std::ifstream file(path, std::ios::binary);
        std::stringstream text;
        text << file.rdbuf();
        if (!file) {
            error = "cannot be read";
        } else {
            read = ReadShapeSource(text.str(), source, error);
            source.sourcePath = path.substr(path.find_last_of('/') + 1);
        }
    }
    if (!read || !WriteMeshFiles(source, argv[2], error, argc == 4 ? &materials : nullptr)) {
        std::fprintf(stderr, "%s: %s\n", path.c_str(), error.c_str());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return Convert(argc, argv);
    } catch (const std::exception& failure) {   // a file too large to hold, for one
        std::fprintf(stderr, "%s: %s\n", argc > 1 ? argv[1] : "qdv_meshconvert", failure.what());
        return 1;
    }
}
