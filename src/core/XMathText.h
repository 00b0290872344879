#pragma once
// Text forms of the math value types, as scripts, editors and the set-member message see them.
// Numbers are written with "%g" and read with the C library's "%g" conversion in the "C"
// locale. Angles are radians in memory and files and degrees in text, converted with exactly
// kRadiansToDegrees and kDegreesToRadians (so "90" read and written again stays "90").
// Writers fill the caller's buffer (always terminated, cut to its size) and return it.
// Readers never report an error: a text of several numbers stops at the first one it cannot
// read and the components it did not reach keep their values; a null text changes nothing.

#include "core/XColor.h"
#include "core/XMatrix.h"
#include "core/XPlacement.h"
#include "core/XVector.h"

#include <cstddef>

constexpr float kRadiansToDegrees = 57.2957763671875f;
constexpr float kDegreesToRadians = 0.01745329238474369f;

// Large enough for every text below.
constexpr size_t kMathTextSize = 256;

// writers
const char* FormatVec2Text(char* buffer, size_t size, const Vec2& v);              // "x y"
const char* FormatVec3Text(char* buffer, size_t size, const Vec3& v);              // "x y z"
const char* FormatAngleText(char* buffer, size_t size, float radians);             // degrees
const char* FormatAngleVectorText(char* buffer, size_t size, const Vec3& radians); // "x y z" degrees
const char* FormatColorFloatText(char* buffer, size_t size, const XColorFloat& c); // "r g b a"
const char* FormatColorDWordText(char* buffer, size_t size, XColorDWord c);        // "r g b a", 0-255
// "(position) (rotation in degrees) (scale)"
const char* FormatPlacementText(char* buffer, size_t size, const XPlacement& p);

// readers
void ParseVec2Text(const char* text, Vec2& v);
void ParseVec3Text(const char* text, Vec3& v);
// atof of the degrees, stored as float, times kDegreesToRadians; no digits give 0.
float ParseAngleText(const char* text);
// Only the components read are converted; the others keep their radians.
void ParseAngleVectorText(const char* text, Vec3& radians);
void ParseColorFloatText(const char* text, XColorFloat& c);
// The low 8 bits of each number become red, green, blue and alpha; the channels of numbers
// that are missing keep their values.
void ParseColorDWordText(const char* text, XColorDWord& c);
// "(x y z) (pitch yaw roll) (sx sy sz)", read group by group: the position goes into the
// translation row, then the rotation, then the scale; only when all three groups are there
// is the matrix rebuilt (UpdateMatrix). A text that does not start with "(" changes nothing.
void ParsePlacementText(const char* text, XPlacement& p);
// Sixteen numbers, row by row.
void ParseMat4Text(const char* text, Mat4& m);
