#pragma once
// Text forms of member values: TTextTraits<T> (and the angle forms) write a value into a
// caller's buffer, cut to its size, and parse it back. Numbers use the "C" locale whatever the
// process locale is (core/XNumberText.h). Parsing never fails and never reports: a single number
// that does not parse becomes 0, a text of several numbers leaves the components it does not
// reach as they were, and a null text reads as an empty one.

#include "core/XMathText.h"
#include "core/XNumberText.h"
#include "core/XString.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

template <class T>
struct TTextTraits;

template <>
struct TTextTraits<int32_t> {
    static void Format(int32_t value, char* buffer, size_t size) { XTextWriter(buffer, size).AppendInt(value); }
    static void Parse(int32_t& value, const char* text) { value = TextToInt(text); }
};

// Unsigned values travel through text as the same 32 bits in signed decimal.
template <>
struct TTextTraits<uint32_t> {
    static void Format(uint32_t value, char* buffer, size_t size)
    {
        XTextWriter(buffer, size).AppendInt(static_cast<int32_t>(value));
    }
    static void Parse(uint32_t& value, const char* text) { value = static_cast<uint32_t>(TextToInt(text)); }
};

template <>
struct TTextTraits<float> {
    static void Format(float value, char* buffer, size_t size) { XTextWriter(buffer, size).AppendG(value); }
    static void Parse(float& value, const char* text) { value = TextToFloat(text); }
};

// An angle held in radians and written in degrees.
struct XAngleTextTraits {
    static void Format(float value, char* buffer, size_t size) { FormatAngleText(buffer, size, value); }
    static void Parse(float& value, const char* text) { value = ParseAngleText(text); }
};

// Exactly "true" is true; every other text, "True" and "1" among them, is false.
template <>
struct TTextTraits<bool> {
    static void Format(bool value, char* buffer, size_t size)
    {
        XTextWriter(buffer, size).Append(value ? "true" : "false");
    }
    static void Parse(bool& value, const char* text);
};

template <>
struct TTextTraits<XString> {
    static void Format(const XString& value, char* buffer, size_t size)
    {
        XTextWriter(buffer, size).Append(value.GetText());
    }
    static void Parse(XString& value, const char* text) { value.Assign(text); }
};

// An enumeration's own text is its value in signed decimal; names come from its attribute.
template <class E>
    requires std::is_enum_v<E>
struct TTextTraits<E> {
    static void Format(E value, char* buffer, size_t size)
    {
        XTextWriter(buffer, size).AppendInt(static_cast<int32_t>(value));
    }
    static void Parse(E& value, const char* text) { value = static_cast<E>(TextToInt(text)); }
};

// The math value types (core/XMathText.h): components separated by blanks.
template <>
struct TTextTraits<Vec2> {
    static void Format(const Vec2& value, char* buffer, size_t size) { FormatVec2Text(buffer, size, value); }
    static void Parse(Vec2& value, const char* text) { ParseVec2Text(text, value); }
};

template <>
struct TTextTraits<Vec3> {
    static void Format(const Vec3& value, char* buffer, size_t size) { FormatVec3Text(buffer, size, value); }
    static void Parse(Vec3& value, const char* text) { ParseVec3Text(text, value); }
};

// Three angles held in radians and written in degrees.
struct XAngleTextVectorTraits {
    static void Format(const Vec3& value, char* buffer, size_t size) { FormatAngleVectorText(buffer, size, value); }
    static void Parse(Vec3& value, const char* text) { ParseAngleVectorText(text, value); }
};

// Red, green, blue and alpha, each 0 to 255.
template <>
struct TTextTraits<XColorDWord> {
    static void Format(XColorDWord value, char* buffer, size_t size) { FormatColorDWordText(buffer, size, value); }
    static void Parse(XColorDWord& value, const char* text) { ParseColorDWordText(text, value); }
};

template <>
struct TTextTraits<XColorFloat> {
    static void Format(const XColorFloat& value, char* buffer, size_t size)
    {
        FormatColorFloatText(buffer, size, value);
    }
    static void Parse(XColorFloat& value, const char* text) { ParseColorFloatText(text, value); }
};

// "(position) (rotation in degrees) (scale)"; a text that stops early leaves the later groups
// and the matrix's axes as they were.
template <>
struct TTextTraits<XPlacement> {
    static void Format(const XPlacement& value, char* buffer, size_t size)
    {
        FormatPlacementText(buffer, size, value);
    }
    static void Parse(XPlacement& value, const char* text) { ParsePlacementText(text, value); }
};

// Matrices are only read from text (sixteen numbers, row by row); no member writes one.
template <>
struct TTextTraits<Mat4> {
    static void Format(const Mat4&, char* buffer, size_t size) { XTextWriter(buffer, size); }
    static void Parse(Mat4& value, const char* text) { ParseMat4Text(text, value); }
};
