// qdv_meshtool: runs the mesh processing tools on a mesh in the plain text form that
// ReadTextMesh reads and prints what they did, so the tools can be used and checked by hand.
// The vertex streams are completed first (normals, texture coordinates when the text has
// none, tangents and binormals); the strips are then built over the completed indices.
//
//   qdv_meshtool [options] mesh.txt
//     --seams           cut texture seams (copies of corners that wrap round u or v)
//     --split DEGREES   give edges sharper than this their own vertices
//     --unit-faces      every face adds a unit normal, whatever its corner angle
//     --whole           join whole strips (default: pieces of at most 18 triangles)
//     --list            return a triangle list in strip order instead of a strip
//     --vertex-size N   bytes per vertex for the page measure (default 32)
//     --dump            print the completed streams and the strip
//
// Exit status: 0 done, 1 the mesh could not be read or processed, 2 bad arguments.

#include "render/BuildTriangleStrips.h"
#include "render/MeasureIndexOrder.h"
#include "render/ProcessVertexStreams.h"
#include "render/ReadTextMesh.h"
#include "platform/os/File.h"
#include "platform/os/LastError.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace {

struct Options {
    int texCoordMode = 0;
    int normalMode = 0;
    int keepSharedVertices = 1;
    float smoothingDegrees = 0;
    int stripFlags = 0;
    int vertexSize = 32;
    bool dump = false;
    const char* path = nullptr;
};

int Usage(const char* reason)
{
    std::fprintf(stderr,
                 "qdv_meshtool: %s\nusage: qdv_meshtool [--seams] [--split DEGREES] [--unit-faces] [--whole] [--list]"
                 " [--vertex-size N] [--dump] mesh.txt\n",
                 reason);
    return 2;
}

bool ParseFloat(const char* text, float& value)
{
    const std::string_view view(text);
    auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    return ec == std::errc() && ptr == view.data() + view.size() && std::isfinite(value);
}

bool ParseInt(const char* text, int& value)
{
    const std::string_view view(text);
    auto [ptr, ec] = std::from_chars(view.data(), view.data() + view.size(), value);
    return ec == std::errc() && ptr == view.data() + view.size();
}

void PrintMeasures(const char* what, int primitiveType, int vertexSize, const uint16_t* indices, int count,
                   int triangles)
{
    int degenerates = 0, hits = 0, pages = 0;
    MeasureIndexOrder(primitiveType, vertexSize, indices, count, degenerates, hits, pages);
    std::printf("%-14s %8d indices  %8d cache hits  %6.3f misses per triangle  %6d page changes", what, count, hits,
                triangles ? double(count - hits) / triangles : 0.0, pages);
    if (primitiveType == kPrimitiveTriangleStrip)
        std::printf("  %d degenerate", degenerates);
    std::printf("\n");
}

void Dump(const XVertexStreamSet& mesh, const uint16_t* strip, int stripCount)
{
    for (int s = 0; s < mesh.GetStreamCount(); ++s) {
        const XVertexStream& stream = mesh.GetStream(s);
        std::printf("%s\n", stream.name.c_str());
        if (stream.name == kStreamIndices) {
            for (size_t i = 0; i + 2 < stream.integers.size(); i += 3)
                std::printf("  %u %u %u\n", stream.integers[i], stream.integers[i + 1], stream.integers[i + 2]);
            continue;
        }
        for (size_t i = 0; i + 2 < stream.floats.size(); i += 3)
            std::printf("  %4zu  %.6g %.6g %.6g\n", i / 3, stream.floats[i], stream.floats[i + 1], stream.floats[i + 2]);
    }
    std::printf("strip\n ");
    for (int i = 0; i < stripCount; ++i)
        std::printf(" %u", strip[i]);
    std::printf("\n");
}

} // namespace

int main(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--seams") {
            options.texCoordMode = kTexCoordModeCutSeams;
        } else if (arg == "--split") {
            if (++i == argc || !ParseFloat(argv[i], options.smoothingDegrees) || options.smoothingDegrees < 0)
                return Usage("--split needs an angle in degrees");
            options.keepSharedVertices = 0;
        } else if (arg == "--unit-faces") {
            options.normalMode = kNormalModeUnitFaces;
        } else if (arg == "--dump") {
            options.dump = true;
        } else if (arg == "--whole") {
            options.stripFlags |= kStripJoinWholeStrips;
        } else if (arg == "--list") {
            options.stripFlags |= kStripConvertToList;
        } else if (arg == "--vertex-size") {
            if (++i == argc || !ParseInt(argv[i], options.vertexSize) || options.vertexSize <= 0)
                return Usage("--vertex-size needs a positive number");
        } else if (!arg.empty() && arg[0] == '-') {
            return Usage(("unknown option " + arg).c_str());
        } else if (options.path) {
            return Usage("one mesh at a time");
        } else {
            options.path = argv[i];
        }
    }
    if (!options.path)
        return Usage("no mesh given");

    std::string text;
    if (!os::ReadWholeFile(options.path, text)) {
        std::fprintf(stderr, "qdv_meshtool: cannot read %s: %s\n", options.path, os::ErrorText(os::GetLastError()));
        return 1;
    }

    XVertexStreamSet input;
    std::string error;
    if (!ReadTextMesh(text, input, error)) {
        std::fprintf(stderr, "qdv_meshtool: %s: %s\n", options.path, error.c_str());
        return 1;
    }
    const size_t inputVertices = input.Find(kStreamPosition)->floats.size() / 3;

    XVertexStreamSet mesh;
    for (const char* name : {kStreamPosition, kStreamNormal, kStreamTex0, kStreamTangent, kStreamBinormal, kStreamIndices})
        mesh.Add(name);
    std::vector<std::string> errors;
    const float smoothingAngle = options.smoothingDegrees * kPi / 180.0f;
    if (!ProcessVertexStreams(errors, input, mesh, smoothingAngle, nullptr, options.keepSharedVertices,
                              options.texCoordMode, options.normalMode)) {
        for (const std::string& e : errors)
            std::fprintf(stderr, "qdv_meshtool: %s: %s\n", options.path, e.c_str());
        return 1;
    }
    const std::vector<uint32_t>& indices = mesh.Find(kStreamIndices)->integers;
    const size_t vertexCount = mesh.Find(kStreamPosition)->floats.size() / 3;
    const int triangles = int(indices.size() / 3);
    std::printf("mesh           %8zu vertices %8d triangles\n", inputVertices, triangles);
    std::printf("completed      %8zu vertices (%zu copies for seams and sharp edges)\n", vertexCount,
                vertexCount - inputVertices);

    if (vertexCount > 65536) {
        std::fprintf(stderr, "qdv_meshtool: the strip builder takes 16-bit indices; %zu vertices are too many\n",
                     vertexCount);
        return 1;
    }
    const std::vector<uint16_t> list(indices.begin(), indices.end());
    PrintMeasures("input order", kPrimitiveTriangleList, options.vertexSize, list.data(), int(list.size()), triangles);

    std::unique_ptr<uint16_t[]> ordered;
    int primitives = 0;
    const int count = BuildTriangleStrips(triangles, list.data(), &primitives, ordered, options.stripFlags);
    const bool asList = (options.stripFlags & kStripConvertToList) != 0;
    PrintMeasures(asList ? "strip order" : "strip", asList ? kPrimitiveTriangleList : kPrimitiveTriangleStrip,
                  options.vertexSize, ordered.get(), count, triangles);
    std::printf("%-14s %8d primitives to draw\n", "", primitives);
    if (options.dump)
        Dump(mesh, ordered.get(), count);
    return 0;
}
