#pragma once
// Text forms of member values: how each value type is written into a caller's buffer and parsed
// back. Numbers are written as "%g" would write them (six significant digits) and integers as
// signed decimal; they are read with atof / atoi / sscanf "%g" rules. Every conversion uses the
// "C" locale whatever the process locale is, so a text written on one machine reads the same on
// another. Parsing never fails: a single number that does not parse is 0, and a text of several
// numbers stops at the first component it cannot read, leaving the rest of the value as it was.
// A null text reads as an empty one. Texts that do not fit the buffer are cut, never overrun.

#include "core/XString.h"

#include <cstddef>
#include <cstdint>
#include <type_traits>

// A bounded writer over a caller's buffer: the text is always NUL-terminated (when the buffer
// has room for the terminator) and is cut at the end of the buffer.
class XTraitTextWriter {
public:
    XTraitTextWriter(char* buffer, size_t size);

    void Append(const char* text);
    void AppendChar(char c);
    void AppendInt(int32_t value);
    void AppendUInt(uint32_t value);
    // "%g" of the value.
    void AppendG(double value);
    // The values as "%g" texts separated by single blanks.
    void AppendGs(const float* values, int count);

    char* GetBuffer() const { return m_buffer; }

private:
    char* m_buffer;
    char* m_cursor;
    char* m_last;   // the byte kept for the terminator; null for a buffer of size 0
};

// The value as signed decimal text (radix 10), into the buffer; returns the buffer.
char* IntToText(int32_t value, char* buffer, size_t size);

// atoi: leading white space, an optional sign, digits up to the first other character; no digits
// give 0. Values beyond the 32-bit range are clamped to it.
int32_t TextToInt(const char* text);
// atof, stored as float.
float TextToFloat(const char* text);
// sscanf "%g %g ...": reads up to 'count' numbers into values[0..count), each as float, stopping
// at the first that does not parse; returns how many were stored.
int ScanFloats(const char* text, float* values, int count);
// sscanf "%u %u ...": the same for unsigned integers (an optional sign is accepted, as "%u" does).
int ScanUInts(const char* text, uint32_t* values, int count);

// Degree conversions of angle texts; exactly these constants, in single precision.
constexpr float kRadiansToDegrees = 57.2957763671875f;
constexpr float kDegreesToRadians = 0.01745329238474369f;

template <class T>
struct TTextTraits;

template <>
struct TTextTraits<int32_t> {
    static void Format(int32_t value, XTraitTextWriter& out) { out.AppendInt(value); }
    static void Parse(int32_t& value, const char* text) { value = TextToInt(text); }
};

// Unsigned values travel through text as the same 32 bits in signed decimal.
template <>
struct TTextTraits<uint32_t> {
    static void Format(uint32_t value, XTraitTextWriter& out) { out.AppendInt(static_cast<int32_t>(value)); }
    static void Parse(uint32_t& value, const char* text) { value = static_cast<uint32_t>(TextToInt(text)); }
};

template <>
struct TTextTraits<float> {
    static void Format(float value, XTraitTextWriter& out) { out.AppendG(value); }
    static void Parse(float& value, const char* text) { value = TextToFloat(text); }
};

// An angle held in radians and written in degrees.
struct XAngleTextTraits {
    static void Format(float value, XTraitTextWriter& out) { out.AppendG(value * kRadiansToDegrees); }
    static void Parse(float& value, const char* text) { value = TextToFloat(text) * kDegreesToRadians; }
};

// Exactly "true" is true; every other text, "True" and "1" among them, is false.
template <>
struct TTextTraits<bool> {
    static void Format(bool value, XTraitTextWriter& out) { out.Append(value ? "true" : "false"); }
    static void Parse(bool& value, const char* text);
};

template <>
struct TTextTraits<XString> {
    static void Format(const XString& value, XTraitTextWriter& out) { out.Append(value.GetText()); }
    static void Parse(XString& value, const char* text) { value.Assign(text); }
};

// An enumeration's own text is its value in signed decimal; names come from its attribute.
template <class E>
    requires std::is_enum_v<E>
struct TTextTraits<E> {
    static void Format(E value, XTraitTextWriter& out) { out.AppendInt(static_cast<int32_t>(value)); }
    static void Parse(E& value, const char* text) { value = static_cast<E>(TextToInt(text)); }
};
