/*
 * Converts vectors, colours, angles, placements and matrices to and from text. Writers pass their
 * numbers to an XTextWriter over the caller's buffer. The vector, colour and matrix readers load
 * the current values into an array, let the scan overwrite the numbers it finds and store the
 * array back, which is how missing components survive: "1 2" read over (7, 8, 9) gives (1, 2, 9).
 */
#include "core/XMathText.h"

#include "core/XNumberText.h"

#include <cstring>

namespace {

const char* FormatFloats(char* buffer, size_t size, const float* values, int count)
{
    XTextWriter(buffer, size).AppendGs(values, count);
    return buffer;
}

}  // namespace

const char* FormatVec2Text(char* buffer, size_t size, const Vec2& v)
{
    const float values[2] = {v.x, v.y};
    return FormatFloats(buffer, size, values, 2);
}

const char* FormatVec3Text(char* buffer, size_t size, const Vec3& v)
{
    const float values[3] = {v.x, v.y, v.z};
    return FormatFloats(buffer, size, values, 3);
}

const char* FormatAngleText(char* buffer, size_t size, float radians)
{
    XTextWriter(buffer, size).AppendG(radians * kRadiansToDegrees);
    return buffer;
}

const char* FormatAngleVectorText(char* buffer, size_t size, const Vec3& radians)
{
    return FormatVec3Text(buffer, size, radians * kRadiansToDegrees);
}

const char* FormatColorFloatText(char* buffer, size_t size, const XColorFloat& c)
{
    const float values[4] = {c.r, c.g, c.b, c.a};
    return FormatFloats(buffer, size, values, 4);
}

const char* FormatColorDWordText(char* buffer, size_t size, XColorDWord c)
{
    XTextWriter out(buffer, size);
    // Going through the accessors makes the text order independent of how the colour is packed.
    const uint8_t channels[4] = {c.Red(), c.Green(), c.Blue(), c.Alpha()};
    for (int i = 0; i < 4; ++i) {
        if (i > 0)
            out.AppendChar(' ');
        out.AppendUInt(channels[i]);
    }
    return buffer;
}

// The position comes from the matrix, the other two groups from their own fields. Position (1, 2,
// 3), a quarter turn in rotation.z and unit scale give "(1 2 3) (0 0 90) (1 1 1)".
const char* FormatPlacementText(char* buffer, size_t size, const XPlacement& p)
{
    char position[kMathTextSize];
    char rotation[kMathTextSize];
    char scale[kMathTextSize];
    XTextWriter out(buffer, size);
    out.AppendChar('(');
    out.Append(FormatVec3Text(position, sizeof position, p.GetPosition()));
    out.Append(") (");
    out.Append(FormatAngleVectorText(rotation, sizeof rotation, p.rotation));
    out.Append(") (");
    out.Append(FormatVec3Text(scale, sizeof scale, p.scale));
    out.AppendChar(')');
    return buffer;
}

void ParseVec2Text(const char* text, Vec2& v)
{
    float values[2] = {v.x, v.y};
    ScanFloats(text, values, 2);
    v = Vec2(values[0], values[1]);
}

void ParseVec3Text(const char* text, Vec3& v)
{
    float values[3] = {v.x, v.y, v.z};
    ScanFloats(text, values, 3);
    v = Vec3(values[0], values[1], values[2]);
}

float ParseAngleText(const char* text)
{
    return TextToFloat(text) * kDegreesToRadians;
}

void ParseAngleVectorText(const char* text, Vec3& radians)
{
    // The array starts out holding radians, and the scan replaces only its first entries with
    // degrees: "90" over (0, 1.5, 0) gives about (1.571, 1.5, 0).
    float degrees[3] = {radians.x, radians.y, radians.z};
    const int read = ScanFloats(text, degrees, 3);
    // Components that were not read keep their radians rather than being scaled again.
    for (int i = 0; i < read; ++i)
        radians[i] = degrees[i] * kDegreesToRadians;
}

void ParseColorFloatText(const char* text, XColorFloat& c)
{
    float values[4] = {c.r, c.g, c.b, c.a};
    ScanFloats(text, values, 4);
    c = XColorFloat(values[0], values[1], values[2], values[3]);
}

void ParseColorDWordText(const char* text, XColorDWord& c)
{
    // Missing numbers leave the channel's old byte.
    uint32_t channels[4] = {c.Red(), c.Green(), c.Blue(), c.Alpha()};
    ScanUInts(text, channels, 4);
    // The casts wrap rather than clamp: 300 becomes 44, not 255.
    c = XColorDWord::FromBytes(static_cast<uint8_t>(channels[0]), static_cast<uint8_t>(channels[1]),
                               static_cast<uint8_t>(channels[2]), static_cast<uint8_t>(channels[3]));
}

void ParsePlacementText(const char* text, XPlacement& p)
{
    if (!text || text[0] != '(')
        return;
    Vec3 position = p.GetPosition();
    ParseVec3Text(text + 1, position);
    // Stored at once, so the new position stays even when the later groups are missing.
    p.matrix.SetTranslation(position);
    // Starting past the first parenthesis makes the search find the one that opens the second
    // group.
    const char* rotation = std::strchr(text + 1, '(');
    if (!rotation)
        return;
    ParseAngleVectorText(rotation + 1, p.rotation);
    const char* scale = std::strchr(rotation + 1, '(');
    if (!scale)
        return;
    ParseVec3Text(scale + 1, p.scale);
    // Must come after both rotation and scale are stored. With only two groups p.rotation changes
    // while the axes in the matrix stay as they were.
    p.UpdateMatrix();
}

void ParseMat4Text(const char* text, Mat4& m)
{
    float values[16];
    // Element i is row i / 4, column i % 4, so the seventh number (i = 6) belongs to m[1][2].
    for (int i = 0; i < 16; ++i)
        values[i] = m.m[i / 4][i % 4];
    ScanFloats(text, values, 16);
    for (int i = 0; i < 16; ++i)
        m.m[i / 4][i % 4] = values[i];
}
