/*
 * Copies the components of math values between memory and an XFile through plain float arrays,
 * which fixes their order in the file. Each reader fills a temporary and assigns only once the
 * read has succeeded, and the placement functions are built from the matrix and vector ones.
 */
#include "core/XMathStream.h"

#include <cstring>

namespace {

// Reads whole into a temporary first, so that a short read changes nothing.
template <size_t N>
void ReadFloats(XFile& file, float* out)
{
    float f[N];
    file.Read(f, sizeof f);
    std::memcpy(out, f, sizeof f);
}

} // namespace

void WriteVec2(XFile& file, const Vec2& v)
{
    const float f[2] = {v.x, v.y};
    file.Write(f, sizeof f);
}

void WriteVec3(XFile& file, const Vec3& v)
{
    const float f[3] = {v.x, v.y, v.z};
    file.Write(f, sizeof f);
}

void WriteXColorFloat(XFile& file, const XColorFloat& c)
{
    const float f[4] = {c.r, c.g, c.b, c.a};
    file.Write(f, sizeof f);
}

void WriteMat4(XFile& file, const Mat4& m) { file.Write(m.m, sizeof m.m); }

void WriteXPlacement(XFile& file, const XPlacement& p)
{
    WriteMat4(file, p.matrix);
    WriteVec3(file, p.scale);
    WriteVec3(file, p.rotation);
}

void ReadVec2(XFile& file, Vec2& v)
{
    float f[2];
    ReadFloats<2>(file, f);
    v = Vec2(f[0], f[1]);
}

void ReadVec3(XFile& file, Vec3& v)
{
    float f[3];
    ReadFloats<3>(file, f);
    v = Vec3(f[0], f[1], f[2]);
}

void ReadXColorFloat(XFile& file, XColorFloat& c)
{
    float f[4];
    ReadFloats<4>(file, f);
    c = XColorFloat(f[0], f[1], f[2], f[3]);
}

void ReadMat4(XFile& file, Mat4& m) { ReadFloats<16>(file, &m.m[0][0]); }

void ReadXPlacement(XFile& file, XPlacement& p)
{
    // The parts must be read in the order WriteXPlacement writes them. Collecting them in a local
    // keeps p whole if a later part throws after the matrix was read.
    XPlacement read;
    ReadMat4(file, read.matrix);
    ReadVec3(file, read.scale);
    ReadVec3(file, read.rotation);
    p = read;
}
