#pragma once
// Binary forms of the math value types in the engine's files: their floats in order,
// little-endian, no padding. Vec2 8 bytes, Vec3 12, XColorFloat 16 (r, g, b, a), Mat4 64 (row
// by row), XPlacement 88 (matrix, scale, rotation in radians). XColorDWord is one 4-byte value
// through ReadDWord / WriteDWord. A read that runs out of bytes throws the stream's file error
// (kind 1) and leaves the value as it was.

#include "core/XColor.h"
#include "core/XFile.h"
#include "core/XMatrix.h"
#include "core/XPlacement.h"
#include "core/XVector.h"

void WriteVec2(XFile& file, const Vec2& v);
void WriteVec3(XFile& file, const Vec3& v);
void WriteXColorFloat(XFile& file, const XColorFloat& c);
void WriteMat4(XFile& file, const Mat4& m);
void WriteXPlacement(XFile& file, const XPlacement& p);

void ReadVec2(XFile& file, Vec2& v);
void ReadVec3(XFile& file, Vec3& v);
void ReadXColorFloat(XFile& file, XColorFloat& c);
void ReadMat4(XFile& file, Mat4& m);
void ReadXPlacement(XFile& file, XPlacement& p);
