// qdv_fontbuilder: renders a TrueType font into a bitmap font's ".tga" and ".abc".
//
//   qdv_fontbuilder face.ttf pixel-size output-name
//
// writes output-name.tga and output-name.abc. Exit status: 0 built, 1 the face cannot be
// rendered or a file cannot be written, 2 bad arguments.

#include "fontbuilder/FontBuilder.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>

namespace {

bool WriteFile(const std::string& path, const std::vector<uint8_t>& bytes)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream out(temporary, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        if (!out)
            return false;
    }
    return std::rename(temporary.c_str(), path.c_str()) == 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 4) {
        std::fprintf(stderr, "usage: qdv_fontbuilder face.ttf pixel-size output-name\n");
        return 2;
    }
    fontbuild::FontSpec spec;
    spec.facePath = argv[1];
    spec.pixelSize = std::atoi(argv[2]);
    fontbuild::BuiltFont font;
    std::string error;
    if (!fontbuild::BuildFont(spec, font, &error)) {
        std::fprintf(stderr, "qdv_fontbuilder: %s\n", error.c_str());
        return 1;
    }
    const std::string name = argv[3];
    if (!WriteFile(name + ".tga", font.tga) || !WriteFile(name + ".abc", font.abc)) {
        std::fprintf(stderr, "qdv_fontbuilder: %s: cannot be written\n", name.c_str());
        return 1;
    }
    std::printf("qdv_fontbuilder: %d glyphs on a %d x %d page\n", font.glyphCount, font.pageWidth, font.pageHeight);
    return 0;
}
