#include "core/XMathText.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

const char* FormatVec2Text(char* buffer, size_t size, const Vec2& v)
{
    std::snprintf(buffer, size, "%g %g", v.x, v.y);
    return buffer;
}

const char* FormatVec3Text(char* buffer, size_t size, const Vec3& v)
{
    std::snprintf(buffer, size, "%g %g %g", v.x, v.y, v.z);
    return buffer;
}

const char* FormatAngleText(char* buffer, size_t size, float radians)
{
    std::snprintf(buffer, size, "%g", radians * kRadiansToDegrees);
    return buffer;
}

const char* FormatAngleVectorText(char* buffer, size_t size, const Vec3& radians)
{
    return FormatVec3Text(buffer, size, radians * kRadiansToDegrees);
}

const char* FormatColorFloatText(char* buffer, size_t size, const XColorFloat& c)
{
    std::snprintf(buffer, size, "%g %g %g %g", c.r, c.g, c.b, c.a);
    return buffer;
}

const char* FormatColorDWordText(char* buffer, size_t size, XColorDWord c)
{
    std::snprintf(buffer, size, "%u %u %u %u", c.Red(), c.Green(), c.Blue(), c.Alpha());
    return buffer;
}

const char* FormatPlacementText(char* buffer, size_t size, const XPlacement& p)
{
    char position[kMathTextSize];
    char rotation[kMathTextSize];
    char scale[kMathTextSize];
    std::snprintf(buffer, size, "(%s) (%s) (%s)", FormatVec3Text(position, sizeof position, p.GetPosition()),
                  FormatAngleVectorText(rotation, sizeof rotation, p.rotation),
                  FormatVec3Text(scale, sizeof scale, p.scale));
    return buffer;
}

void ParseVec2Text(const char* text, Vec2& v)
{
    if (text)
        std::sscanf(text, "%g %g", &v.x, &v.y);
}

void ParseVec3Text(const char* text, Vec3& v)
{
    if (text)
        std::sscanf(text, "%g %g %g", &v.x, &v.y, &v.z);
}

float ParseAngleText(const char* text)
{
    const float degrees = text ? static_cast<float>(std::atof(text)) : 0.0f;
    return degrees * kDegreesToRadians;
}

void ParseAngleVectorText(const char* text, Vec3& radians)
{
    if (!text)
        return;
    Vec3 degrees = radians;
    const int read = std::sscanf(text, "%g %g %g", &degrees.x, &degrees.y, &degrees.z);
    // Components that were not read keep their radians rather than being scaled again.
    for (int i = 0; i < read; ++i)
        radians[i] = degrees[i] * kDegreesToRadians;
}

void ParseColorFloatText(const char* text, XColorFloat& c)
{
    if (text)
        std::sscanf(text, "%g %g %g %g", &c.r, &c.g, &c.b, &c.a);
}

void ParseColorDWordText(const char* text, XColorDWord& c)
{
    if (!text)
        return;
    // Missing numbers leave the channel's old byte.
    unsigned red = c.Red(), green = c.Green(), blue = c.Blue(), alpha = c.Alpha();
    std::sscanf(text, "%u %u %u %u", &red, &green, &blue, &alpha);
    c = XColorDWord::FromBytes(static_cast<uint8_t>(red), static_cast<uint8_t>(green), static_cast<uint8_t>(blue),
                               static_cast<uint8_t>(alpha));
}

void ParsePlacementText(const char* text, XPlacement& p)
{
    if (!text || text[0] != '(')
        return;
    Vec3 position = p.GetPosition();
    ParseVec3Text(text + 1, position);
    p.matrix.SetTranslation(position);
    const char* rotation = std::strchr(text + 1, '(');
    if (!rotation)
        return;
    ParseAngleVectorText(rotation + 1, p.rotation);
    const char* scale = std::strchr(rotation + 1, '(');
    if (!scale)
        return;
    ParseVec3Text(scale + 1, p.scale);
    p.UpdateMatrix();
}

void ParseMat4Text(const char* text, Mat4& m)
{
    if (!text)
        return;
    float* f[16];
    for (int i = 0; i < 16; ++i)
        f[i] = &m.m[i / 4][i % 4];
    std::sscanf(text, "%g %g %g %g %g %g %g %g %g %g %g %g %g %g %g %g", f[0], f[1], f[2], f[3], f[4], f[5], f[6],
                f[7], f[8], f[9], f[10], f[11], f[12], f[13], f[14], f[15]);
}
